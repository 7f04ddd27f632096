#include "output/ui/report_printing.h"

#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/paper.h>

#include "output/report_html.h"

namespace
{

// A printout that lays the report out as printing would and only records whether it is wider
// than the page (where printing itself would warn and cut it).
class FitMeasure : public wxHtmlPrintout
{
public:
    using wxHtmlPrintout::wxHtmlPrintout;
    bool fits() const { return fits_; }

private:
    bool CheckFit(const wxSize& pageArea, const wxSize& documentArea) const override
    {
        fits_ = documentArea.GetWidth() <= pageArea.GetWidth();
        return true;
    }

    mutable bool fits_ = false;
};

constexpr double kMillimetresPerInch = 25.4;

} // namespace

ReportPrinting::ReportPrinting(wxWindow* parent)
    : wxHtmlEasyPrinting("VQN4 Stream Router Configuration", parent)
{
}

void ReportPrinting::setPageTexts(const wxString& serial)
{
    header_ = reportPageHeader(serial);
    footer_ = kReportPageFooter;
    SetHeader(header_, wxPAGE_ALL);
    SetFooter(footer_, wxPAGE_ALL);
}

void ReportPrinting::fitToPage(const wxString& report)
{
    for (fontPoints_ = kLargestFontPoints; fontPoints_ > kSmallestFontPoints; --fontPoints_) {
        if (fitsAt(fontPoints_, report))
            return;
    }
}

wxSize ReportPrinting::getPaperSizeMM()
{
    const wxPrintData& data = *GetPrintData();
    const wxPrintPaperType* paper = wxThePrintPaperDatabase->FindPaperType(data.GetPaperId());
    if (!paper)
        paper = wxThePrintPaperDatabase->FindPaperType(wxPAPER_A4);
    wxSize size = paper ? paper->GetSizeMM() : wxSize(210, 297);
    if (data.GetOrientation() == wxLANDSCAPE)
        size = wxSize(size.GetHeight(), size.GetWidth());
    return size;
}

void ReportPrinting::configurePrintout(wxHtmlPrintout& printout)
{
    printout.SetStandardFonts(fontPoints_);
    printout.SetHeader(header_, wxPAGE_ALL);
    printout.SetFooter(footer_, wxPAGE_ALL);
    printout.SetMargins(*GetPageSetupData());
}

wxHtmlPrintout* ReportPrinting::CreatePrintout()
{
    auto* printout = new wxHtmlPrintout(GetName());
    configurePrintout(*printout);
    return printout;
}

// Lays the report out on a page of the set-up's paper at the screen's resolution: the printing
// facility scales text and table widths alike, so what fits here fits on paper.
bool ReportPrinting::fitsAt(int points, const wxString& report)
{
    const int kept = fontPoints_;
    fontPoints_ = points;
    FitMeasure measure(GetName());
    configurePrintout(measure);
    fontPoints_ = kept;

    wxMemoryDC dc;
    const int ppi = dc.GetPPI().GetHeight() > 0 ? dc.GetPPI().GetHeight() : 96;
    const wxSize paperMM = getPaperSizeMM();
    const wxSize pagePixels(static_cast<int>(paperMM.GetWidth() * ppi / kMillimetresPerInch),
                            static_cast<int>(paperMM.GetHeight() * ppi / kMillimetresPerInch));
    wxBitmap page(pagePixels);
    dc.SelectObject(page);
    measure.SetDC(&dc);
    measure.SetPPIScreen(ppi, ppi);
    measure.SetPPIPrinter(ppi, ppi);
    measure.SetPageSizeMM(paperMM.GetWidth(), paperMM.GetHeight());
    measure.SetPageSizePixels(pagePixels.GetWidth(), pagePixels.GetHeight());
    measure.SetPaperRectPixels(wxRect(pagePixels));
    measure.SetHtmlText(report);
    measure.OnPreparePrinting();
    dc.SelectObject(wxNullBitmap);
    return measure.fits();
}
