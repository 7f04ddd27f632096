/*
 * Lays out a notebook of four read-only text pages and fills them from the three streams while the
 * window is being built. addPage() makes each page and returns its text control, fill() then reads
 * one stream to its end into it, and the first page gets the three lengths. The place of a control
 * in pages_ is what links titles, contents and pageText().
 */
#include "device/ui/preview_config_dialog.h"

#include <iterator>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "common/line_reader.h"

PreviewConfigDialog::PreviewConfigDialog(wxWindow* parent, wxInputStream& routerConfig, wxInputStream& driverScript,
                                         wxInputStream& metaConfig, long style)
    : wxDialog(parent, wxID_ANY, "Configuration Preview", wxDefaultPosition, wxDefaultSize, style)
{
    auto* sizer = new wxFlexGridSizer(1);
    sizer->AddGrowableCol(0);
    sizer->AddGrowableRow(0);

    notebook_ = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxSize(200, 160));
    const char* const titles[] = {"Stats", "Meta-Config", "Router Config", "Driver Script"};
    // The titles' order fixes the indexes used below; it differs from the order of the
    // constructor's streams.
    for (size_t page = 0; page < std::size(titles); ++page)
        pages_[page] = addPage(titles[page]);
    sizer->Add(notebook_, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // wxDialog itself handles wxID_OK and wxID_CANCEL by ending the modal loop with that
    // identifier, so neither button needs a handler here.
    buttons->Add(new wxButton(this, wxID_OK, "&Continue"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "C&ancel"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTRE);
    SetSizer(sizer);

    fill(pages_[2], routerConfig);
    fill(pages_[3], driverScript);
    fill(pages_[1], metaConfig);
    // The lengths come from the streams and not from the text shown, which can be shorter when a
    // file holds NUL bytes. The casts match the arguments to %d.
    pages_[0]->AppendText(wxString::Format("Meta-config length : %d bytes\n", static_cast<int>(metaConfig.GetSize())));
    pages_[0]->AppendText(wxString::Format("Router config length : %d bytes\n", static_cast<int>(routerConfig.GetSize())));
    pages_[0]->AppendText(
        wxString::Format("Driver exec script length : %d bytes\n", static_cast<int>(driverScript.GetSize())));

    SetSize(440, 400);
    CentreOnScreen();
}

wxTextCtrl* PreviewConfigDialog::addPage(const wxString& title)
{
    auto* page = new wxPanel(notebook_);
    auto* grid = new wxFlexGridSizer(1);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    // All four text controls share one identifier, so they are told apart by their pointers in
    // pages_.
    auto* text = new wxTextCtrl(page, ID_PAGE_TEXT, "", wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    text->SetMinSize(wxSize(80, 40));
    grid->Add(text, 1, wxEXPAND);
    page->SetSizer(grid);
    notebook_->AddPage(page, title);
    return text;
}

void PreviewConfigDialog::fill(wxTextCtrl* text, wxInputStream& input)
{
    char chunk[255];
    for (;;) {
        input.Read(chunk, sizeof chunk);
        // A read may return less than asked, so only a count of zero ends the loop: 600 bytes
        // arrive, for instance, as 255, 255 and 90, then 0.
        const size_t got = input.LastRead();
        if (got == 0)
            break;
        // A chunk shows up to its first NUL byte, like a C string.
        size_t shown = 0;
        while (shown < got && chunk[shown] != '\0')
            ++shown;
        text->AppendText(bytesToText(chunk, shown));
    }
}

wxString PreviewConfigDialog::pageText(size_t page) const
{
    // An index past the last page gives an empty string.
    return page < 4 ? pages_[page]->GetValue() : wxString();
}
