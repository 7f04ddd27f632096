#pragma once

#include <wx/html/htmprint.h>

// The main window's printing object: the toolkit's easy HTML printing under the report's
// document name, keeping the page set-up between uses, with the report's page header and footer
// and a font size at which the report's tables fit the page.
class ReportPrinting : public wxHtmlEasyPrinting
{
public:
    // The font sizes tried for a report, largest first.
    static constexpr int kLargestFontPoints = 10;
    static constexpr int kSmallestFontPoints = 8;

    explicit ReportPrinting(wxWindow* parent);

    // Puts the header for a router with this serial number (none when empty) and the footer with
    // the page numbers on every page.
    void setPageTexts(const wxString& serial);
    const wxString& getHeader() const { return header_; }
    const wxString& getFooter() const { return footer_; }

    // Chooses the largest font size at which every table of the report fits the printable width
    // of the page set-up (the smallest size when none does).
    void fitToPage(const wxString& report);
    int getFontPoints() const { return fontPoints_; }

    // The paper of the page set-up in millimetres, portrait or landscape as set up; A4 when the
    // set-up names none (the narrower of the usual defaults, A4 and Letter).
    wxSize getPaperSizeMM();

    // Gives a printout the report's fonts, the page set-up's margins, the header and the footer.
    void configurePrintout(wxHtmlPrintout& printout);

protected:
    wxHtmlPrintout* CreatePrintout() override;

private:
    bool fitsAt(int points, const wxString& report);

    wxString header_;
    wxString footer_;
    int fontPoints_ = kLargestFontPoints;
};
