#pragma once

#include <wx/dialog.h>
#include <wx/stream.h>

class wxNotebook;
class wxTextCtrl;

// Shows, in engineering mode, the three files a write is about to send, exactly as generated,
// with a page of their sizes; the write goes on only after "&Continue".
class PreviewConfigDialog : public wxDialog {
public:
    static constexpr int ID_NOTEBOOK = 10022;
    static constexpr int ID_PAGE_TEXT = 10023;

    // The streams are read to their end; the caller owns them.
    PreviewConfigDialog(wxWindow* parent, wxInputStream& routerConfig, wxInputStream& driverScript,
                        wxInputStream& metaConfig, long style = wxDEFAULT_DIALOG_STYLE);

    // The text of a page: 0 "Stats", 1 "Meta-Config", 2 "Router Config", 3 "Driver Script".
    wxString pageText(size_t page) const;

private:
    wxTextCtrl* addPage(const wxString& title);
    static void fill(wxTextCtrl* text, wxInputStream& input);

    wxNotebook* notebook_ = nullptr;
    wxTextCtrl* pages_[4] = {};
};
