#pragma once

#include <wx/dialog.h>

class wxGrid;
class RouteCompiler;

// Identifiers of the route setup dialog's controls.
constexpr int ID_ROUTE_GRID = 10008;
constexpr int ID_ROUTE_ADD = 10009;
constexpr int ID_ROUTE_DELETE = 10010;
constexpr int ID_ROUTE_VERIFY = 10011;

// Edits the route table in a grid: add, delete and edit routes, verify them against the channel
// settings, and keep (OK) or forget (Cancel) the changes. The grid shows the compiler's routes
// when the dialog opens; OK stores the grid into the compiler and from there into its pool, and
// only when every row is syntactically right. The compiler is not owned.
class RouteSetupDialog : public wxDialog {
public:
    RouteSetupDialog(wxWindow* parent, RouteCompiler* compiler, const wxString& title,
                     const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE);

    wxGrid* getGrid() const { return grid_; }

private:
    void onAdd(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);
    void onVerify(wxCommandEvent& event);
    void onOK(wxCommandEvent& event);
    void onGridWindowSize(wxSizeEvent& event);
    void fillNotesColumn();
    void commitCellEdit();
    void showErrors(const RouteCompiler& compiler, const wxString& title, const wxString& message,
                    bool detailsShown);

    wxGrid* grid_ = nullptr;
    RouteCompiler* compiler_;
    int notesMinWidth_ = 0;

    wxDECLARE_EVENT_TABLE();
};
