#pragma once

#include <wx/html/htmprint.h>

// The main window's printing object: the toolkit's easy HTML printing under the report's
// document name, keeping the page set-up between uses, with the report's page header and footer.
class ReportPrinting : public wxHtmlEasyPrinting {
public:
    explicit ReportPrinting(wxWindow* parent);

    // Puts the header for a router with this serial number (none when empty) and the footer with
    // the page numbers on every page.
    void setPageTexts(const wxString& serial);
    const wxString& getHeader() const { return header_; }
    const wxString& getFooter() const { return footer_; }

private:
    wxString header_;
    wxString footer_;
};
