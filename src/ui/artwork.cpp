/*
 * Draws the program's pictures in code instead of loading image files. artworkBitmap() and
 * applicationIcon() both go through draw(), which clears a bitmap to the mask colour, lends a
 * painter function a Canvas on it and then makes the pixels still in that colour transparent. The
 * painters, paint() and paintIcon(), build pictures from Canvas shapes in 32 x 32 coordinates; a
 * later shape covers an earlier one, so the order of the calls matters.
 */
#include "ui/artwork.h"

#include <functional>
#include <vector>

#include <wx/dcmemory.h>

namespace {

// Background and transparency key in one: a shape painted in exactly this colour would become a
// hole, so no drawing colour may equal it.
const wxColour kMaskColour(192, 192, 192);
const wxColour kInk(36, 52, 84);
const wxColour kPaper(252, 252, 246);
const wxColour kAccent(30, 112, 196);
const wxColour kAccentLight(150, 190, 235);
const wxColour kBody(92, 104, 126);
const wxColour kLed(96, 210, 110);
const wxColour kWarning(240, 180, 40);
const wxColour kStop(206, 56, 48);

// Drawing helpers on a 32 x 32 canvas: every shape has a one-pixel ink outline, so the pictures
// read as one family and stay sharp without smoothing (smoothing would blend into the
// transparent grey and leave a halo).
class Canvas {
public:
    explicit Canvas(wxDC& dc) : dc_(dc) {}

    // Width and height include the outline: box(9, 4, 14, 9) covers columns 9 to 22 and rows 4 to
    // 12. Pen and brush are set on each call because the device context keeps those of the last
    // shape.
    void box(int x, int y, int w, int h, const wxColour& fill)
    {
        dc_.SetPen(wxPen(kInk, 1));
        dc_.SetBrush(wxBrush(fill));
        dc_.DrawRectangle(x, y, w, h);
    }
    void rounded(int x, int y, int w, int h, const wxColour& fill)
    {
        dc_.SetPen(wxPen(kInk, 1));
        dc_.SetBrush(wxBrush(fill));
        dc_.DrawRoundedRectangle(x, y, w, h, 2);
    }
    void fill(int x, int y, int w, int h, const wxColour& colour)
    {
        // Without the transparent pen, the pen left by the previous shape would draw an edge round
        // the patch.
        dc_.SetPen(*wxTRANSPARENT_PEN);
        dc_.SetBrush(wxBrush(colour));
        dc_.DrawRectangle(x, y, w, h);
    }
    void line(int x1, int y1, int x2, int y2, const wxColour& colour, int width = 1)
    {
        dc_.SetPen(wxPen(colour, width));
        dc_.DrawLine(x1, y1, x2, y2);
    }
    void polygon(std::initializer_list<wxPoint> points, const wxColour& fill, const wxColour& outline = kInk)
    {
        dc_.SetPen(wxPen(outline, 1));
        dc_.SetBrush(wxBrush(fill));
        // DrawPolygon takes a count and a pointer, and closes the shape itself, so callers need
        // not repeat the first point.
        const std::vector<wxPoint> list(points);
        dc_.DrawPolygon(static_cast<int>(list.size()), list.data());
    }

    // A sheet of text with a folded corner.
    void document(int x, int y, int w, int h)
    {
        polygon({{x, y}, {x + w - 5, y}, {x + w, y + 5}, {x + w, y + h}, {x, y + h}}, kPaper);
        line(x + w - 5, y, x + w - 5, y + 5, kInk);
        line(x + w - 5, y + 5, x + w, y + 5, kInk);
        // The text starts below the fold and stops short of the bottom edge: with y = 3 and h = 26
        // its lines fall on rows 11, 14, 17, 20, 23 and 26.
        for (int row = y + 8; row < y + h - 2; row += 3)
            line(x + 3, row, x + w - 3, row, kAccentLight);
    }
    // The router: a box with six channel lights.
    void router(int x, int y, int w, int h)
    {
        rounded(x, y, w, h, kBody);
        // Integer division: a width of 28 gives a step of 4, so lights 2 pixels wide start at x +
        // 3, x + 7 and so on up to x + 23. Below a width of 22 the lights would have no width
        // left.
        const int step = (w - 4) / 6;
        for (int i = 0; i < 6; ++i)
            fill(x + 3 + i * step, y + h - 5, step - 2, 3, kLed);
    }
    // A thick arrow, 13 wide and 14 high, pointing down or up.
    void arrow(int x, int y, bool down)
    {
        if (down)
            polygon({{x + 4, y}, {x + 9, y}, {x + 9, y + 7}, {x + 13, y + 7}, {x + 6, y + 14}, {x, y + 7}, {x + 4, y + 7}},
                    kAccent);
        else
            polygon({{x + 6, y}, {x + 13, y + 7}, {x + 9, y + 7}, {x + 9, y + 14}, {x + 4, y + 14}, {x + 4, y + 7},
                     {x, y + 7}},
                    kAccent);
    }

private:
    wxDC& dc_;
};

void paint(Canvas& c, Artwork picture)
{
    // With no default case, the compiler can warn about a new Artwork value that lacks a picture;
    // such a value would come out fully transparent.
    switch (picture) {
    case Artwork::newConfiguration:
        c.document(6, 3, 20, 26);
        c.polygon({{22, 17}, {24, 21}, {28, 21}, {25, 24}, {26, 28}, {22, 26}, {18, 28}, {19, 24}, {16, 21}, {20, 21}},
                  kWarning);
        break;
    case Artwork::open:
        c.document(10, 3, 16, 18);
        c.polygon({{2, 10}, {10, 10}, {12, 13}, {26, 13}, {26, 28}, {2, 28}}, kAccentLight);
        c.polygon({{2, 28}, {6, 17}, {30, 17}, {26, 28}}, kAccent);
        break;
    case Artwork::save:
        c.rounded(4, 4, 24, 24, kAccent);
        c.box(9, 4, 14, 9, kPaper);
        c.fill(18, 6, 3, 5, kInk);
        c.box(8, 17, 16, 11, kPaper);
        c.line(11, 21, 21, 21, kAccentLight);
        c.line(11, 24, 21, 24, kAccentLight);
        break;
    case Artwork::deviceRead:
        c.router(2, 18, 28, 12);
        c.arrow(3, 2, false);
        c.document(18, 1, 12, 15);
        break;
    case Artwork::deviceWrite:
        c.router(2, 18, 28, 12);
        c.document(2, 1, 12, 15);
        c.arrow(17, 2, true);
        break;
    case Artwork::routes:
        c.box(3, 4, 26, 24, kPaper);
        c.fill(4, 5, 24, 5, kAccentLight);
        for (int row = 10; row < 28; row += 6)
            c.line(3, row, 28, row, kInk);
        c.line(10, 4, 10, 27, kInk);
        c.line(13, 13, 25, 13, kAccent, 2);
        c.line(13, 19, 19, 19, kAccent, 2);
        c.line(19, 19, 25, 25, kAccent, 2);
        break;
    case Artwork::print:
        // The sheet goes first so that the body hides its lower end; the page drawn afterwards
        // overlaps the body instead.
        c.document(9, 2, 14, 12);
        c.rounded(3, 12, 26, 12, kBody);
        c.fill(24, 15, 3, 2, kLed);
        c.box(8, 20, 16, 10, kPaper);
        c.line(11, 24, 21, 24, kAccentLight);
        c.line(11, 27, 21, 27, kAccentLight);
        break;
    case Artwork::exit:
        c.box(4, 3, 14, 26, kBody);
        c.polygon({{4, 3}, {12, 6}, {12, 31}, {4, 29}}, kAccentLight);
        c.fill(10, 17, 2, 2, kInk);
        c.polygon({{17, 13}, {23, 13}, {23, 9}, {30, 16}, {23, 23}, {23, 19}, {17, 19}}, kStop);
        break;
    case Artwork::alert:
        c.polygon({{16, 2}, {30, 28}, {2, 28}}, kWarning);
        c.fill(15, 10, 3, 11, *wxBLACK);
        c.fill(15, 23, 3, 3, *wxBLACK);
        break;
    }
}

wxBitmap draw(const std::function<void(Canvas&)>& painter, int size)
{
    wxBitmap bitmap(size, size, 24);
    {
        // The inner block ends this DC before the mask is made: a bitmap must not be used
        // elsewhere while it is selected into a memory DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kMaskColour));
        dc.Clear();
        dc.SetUserScale(size / 32.0, size / 32.0);
        Canvas canvas(dc);
        painter(canvas);
    }
    // The bitmap takes ownership of the mask.
    bitmap.SetMask(new wxMask(bitmap, kMaskColour));
    return bitmap;
}

// The router with the streams it forwards fanning out above it; the same design as the
// scalable desktop icon.
void paintIcon(Canvas& c)
{
    c.router(2, 18, 28, 12);
    c.line(16, 5, 6, 15, kAccent, 2);
    c.line(16, 5, 16, 15, kAccent, 2);
    c.line(16, 5, 26, 15, kAccent, 2);
    // Drawn last, to cover the point where the three lines meet.
    c.rounded(12, 2, 8, 6, kAccentLight);
}

} // namespace

wxBitmap artworkBitmap(Artwork picture)
{
    return draw([picture](Canvas& c) { paint(c, picture); }, 32);
}

wxIcon applicationIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(draw(paintIcon, 32));
    return icon;
}
