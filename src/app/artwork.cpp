/*
 * Paints the program's own pictures and its icon with wxDC calls instead of loading image data.
 * Each one starts as a 32 x 32 bitmap filled with the mask colour; small helpers draw shapes over
 * it at fixed positions, and the mask made afterwards turns the untouched background transparent.
 * The helpers set the pens and brushes they need themselves, so none relies on what was drawn
 * before it.
 */
#include "app/artwork.h"

#include <wx/dcmemory.h>
#include <wx/iconbndl.h>

namespace {

// No shape may use exactly this colour, or the mask would make its pixels transparent as well.
const wxColour kMaskColour(192, 192, 192);
const wxColour kInk(40, 56, 88);
const wxColour kAccent(32, 120, 200);
const wxColour kPaper(250, 250, 245);
const wxColour kWarning(236, 176, 32);

// The router as a small box with six channel sockets, shared by the device pictures.
void drawRouter(wxDC& dc, int x, int y, int w, int h)
{
    dc.SetPen(wxPen(kInk, 1));
    dc.SetBrush(wxBrush(wxColour(90, 100, 120)));
    dc.DrawRoundedRectangle(x, y, w, h, 2);
    dc.SetBrush(wxBrush(wxColour(120, 220, 120)));
    // For w = 28 the step is 4: the sockets are 2 wide and start at x + 3, x + 7 and so on up to x
    // + 23, inside the box.
    const int step = (w - 4) / 6;
    for (int i = 0; i < 6; ++i)
        dc.DrawRectangle(x + 3 + i * step, y + h - 5, step - 2, 3);
}

// Both directions span x to x + 14 and y to y + 13. Since y grows downwards, the up arrow has its
// tip at y.
void drawArrow(wxDC& dc, int x, int y, bool down)
{
    dc.SetPen(wxPen(kAccent, 1));
    dc.SetBrush(wxBrush(kAccent));
    const wxPoint shaft[] = {{x + 4, y}, {x + 10, y}, {x + 10, y + 7}, {x + 4, y + 7}};
    const wxPoint head[] = {{x, y + 7}, {x + 14, y + 7}, {x + 7, y + 13}};
    const wxPoint upHead[] = {{x, y + 6}, {x + 14, y + 6}, {x + 7, y}};
    const wxPoint upShaft[] = {{x + 4, y + 6}, {x + 10, y + 6}, {x + 10, y + 13}, {x + 4, y + 13}};
    if (down) {
        dc.DrawPolygon(4, shaft);
        dc.DrawPolygon(3, head);
    } else {
        dc.DrawPolygon(4, upShaft);
        dc.DrawPolygon(3, upHead);
    }
}

void drawDocument(wxDC& dc, int x, int y)
{
    dc.SetPen(wxPen(kInk, 1));
    dc.SetBrush(wxBrush(kPaper));
    dc.DrawRectangle(x, y, 11, 14);
    for (int line = 0; line < 4; ++line)
        dc.DrawLine(x + 2, y + 3 + line * 3, x + 9, y + 3 + line * 3);
}

void drawRoutes(wxDC& dc)
{
    dc.SetPen(wxPen(kInk, 1));
    dc.SetBrush(wxBrush(kPaper));
    dc.DrawRectangle(3, 4, 26, 24);
    for (int row = 1; row < 4; ++row)
        dc.DrawLine(3, 4 + row * 6, 29, 4 + row * 6);
    dc.DrawLine(10, 4, 10, 28);
    dc.SetPen(wxPen(kAccent, 2));
    dc.DrawLine(13, 13, 26, 13);
    dc.DrawLine(13, 19, 22, 25);
    dc.DrawLine(13, 19, 26, 19);
}

void drawAlert(wxDC& dc)
{
    dc.SetPen(wxPen(wxColour(120, 80, 0), 1));
    dc.SetBrush(wxBrush(kWarning));
    const wxPoint triangle[] = {{16, 2}, {30, 28}, {2, 28}};
    dc.DrawPolygon(3, triangle);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(15, 10, 3, 11);
    dc.DrawRectangle(15, 23, 3, 3);
}

void drawIcon(wxDC& dc, int size)
{
    // The shapes below are laid out on a 32-unit grid; a size of 16 would give a factor of 0.5.
    const double s = size / 32.0;
    dc.SetUserScale(s, s);
    drawRouter(dc, 2, 14, 28, 14);
    dc.SetPen(wxPen(kAccent, 2));
    dc.DrawLine(6, 12, 16, 4);
    dc.DrawLine(26, 12, 16, 4);
    dc.DrawLine(16, 4, 16, 12);
    dc.SetUserScale(1, 1);
}

} // namespace

wxBitmap artworkBitmap(Artwork picture, int size)
{
    wxBitmap bitmap(32, 32, 24);
    {
        // The inner scope ends the DC and so releases the bitmap, which must not be selected into
        // a DC while the mask is made from it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kMaskColour));
        dc.Clear();
        switch (picture) {
        case Artwork::DeviceRead:
            drawRouter(dc, 2, 18, 28, 12);
            drawArrow(dc, 3, 2, false);
            drawDocument(dc, 18, 2);
            break;
        case Artwork::DeviceWrite:
            drawRouter(dc, 2, 18, 28, 12);
            drawDocument(dc, 3, 2);
            drawArrow(dc, 16, 3, true);
            break;
        case Artwork::Routes:
            drawRoutes(dc);
            break;
        case Artwork::Alert:
            drawAlert(dc);
            break;
        }
    }
    // The bitmap takes ownership of the mask.
    bitmap.SetMask(new wxMask(bitmap, kMaskColour));
    if (size != 32) {
        wxImage image = bitmap.ConvertToImage();
        return wxBitmap(image.Rescale(size, size, wxIMAGE_QUALITY_HIGH));
    }
    return bitmap;
}

wxIcon applicationIcon()
{
    wxBitmap bitmap(32, 32, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kMaskColour));
        dc.Clear();
        drawIcon(dc, 32);
    }
    bitmap.SetMask(new wxMask(bitmap, kMaskColour));
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}
