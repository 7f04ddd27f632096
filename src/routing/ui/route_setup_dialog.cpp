/*
 * Lets the user edit routes in a grid that serves as a working copy. The constructor fills it from
 * the compiler, the Add and Delete handlers work on its rows, and Verify reads them into a
 * separate compiler. Only OK reads them back into compiler_ and then writes the pool, so Cancel
 * leaves the pool as it was. The handlers call commitCellEdit() before they read or change rows,
 * because text in an open cell editor is not yet in the grid.
 */
#include "routing/ui/route_setup_dialog.h"

#include <algorithm>
#include <functional>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "ui/verbose_error_dialog.h"
#include "routing/ui/add_dialog.h"
#include "routing/route_compiler.h"
#include "routing/ui/route_grid.h"

namespace {
constexpr int kBorder = 5;
const wxSize kGridSize(610, 300);

// The parent window owns the button and the sizer only places it, so callers must not delete the
// returned pointer. The order of the calls sets the order from left to right.
wxButton* addButton(wxWindow* parent, wxSizer* row, int id, const wxString& label, const wxString& tip)
{
    auto* button = new wxButton(parent, id, label);
    if (!tip.empty())
        button->SetToolTip(tip);
    row->Add(button, 0, wxALL, kBorder);
    return button;
}
} // namespace

wxBEGIN_EVENT_TABLE(RouteSetupDialog, wxDialog)
    EVT_BUTTON(ID_ROUTE_ADD, RouteSetupDialog::onAdd)
    EVT_BUTTON(ID_ROUTE_DELETE, RouteSetupDialog::onDelete)
    EVT_BUTTON(ID_ROUTE_VERIFY, RouteSetupDialog::onVerify)
    EVT_BUTTON(wxID_OK, RouteSetupDialog::onOK)
wxEND_EVENT_TABLE()

RouteSetupDialog::RouteSetupDialog(wxWindow* parent, RouteCompiler* compiler, const wxString& title,
                                   const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, wxID_ANY, title, position, size, style), compiler_(compiler)
{
    // wxWANTS_CHARS lets the grid receive keys such as Tab and Enter, which the dialog would
    // otherwise take for moving between controls.
    grid_ = new wxGrid(this, ID_ROUTE_GRID, wxDefaultPosition, kGridSize, wxWANTS_CHARS);
    writeRoutesToGrid(*compiler_, grid_);
    // Wide enough for every column beside a vertical scroll bar, so that no row needs scrolling
    // sideways.
    int width = grid_->GetRowLabelSize() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid_);
    for (int col = 0; col < grid_->GetNumberCols(); ++col)
        width += grid_->GetColSize(col);
    grid_->SetMinSize(wxSize(std::max(kGridSize.GetWidth(), width), kGridSize.GetHeight()));
    // Notes takes the width the other columns leave, so that no empty strip shows beside it.
    notesMinWidth_ = grid_->GetColSize(RouteColumn::notes);
    // Bound after notesMinWidth_ is set, because the handler relies on it. The inner grid window
    // is watched since its client width leaves out the row labels and the scroll bar.
    grid_->GetGridWindow()->Bind(wxEVT_SIZE, &RouteSetupDialog::onGridWindowSize, this);

    auto* buttons = new wxFlexGridSizer(1, 0, 0, 0);
    addButton(this, buttons, ID_ROUTE_ADD, "&Add", "Add another route");
    addButton(this, buttons, ID_ROUTE_DELETE, "&Delete", "Delete route at cursor");
    addButton(this, buttons, ID_ROUTE_VERIFY, "&Verify", wxEmptyString);
    buttons->AddStretchSpacer();
    // Column 3 is the spacer, as Add, Delete and Verify take columns 0 to 2; a button placed
    // before the spacer shifts this index.
    buttons->AddGrowableCol(3);
    addButton(this, buttons, wxID_OK, "&OK", "Save changes finish route configuration")->SetDefault();
    addButton(this, buttons, wxID_CANCEL, "&Cancel", "Forget changes and finish route configuraiton");

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(grid_, 1, wxALL | wxEXPAND, kBorder);
    layout->Add(buttons, 0, wxALL | wxEXPAND, kBorder);
    SetSizerAndFit(layout);
    Centre();
}

void RouteSetupDialog::onGridWindowSize(wxSizeEvent& event)
{
    event.Skip();
    fillNotesColumn();
}

void RouteSetupDialog::fillNotesColumn()
{
    int others = 0;
    for (int col = 0; col < RouteColumn::notes; ++col)
        others += grid_->GetColSize(col);
    // With the other columns at 400 and a minimum of 150, a client width of 600 gives Notes 200,
    // while 500 gives 150 rather than 100 and the grid scrolls sideways.
    const int width = std::max(notesMinWidth_, grid_->GetGridWindow()->GetClientSize().GetWidth() - others);
    if (width != grid_->GetColSize(RouteColumn::notes))
        grid_->SetColSize(RouteColumn::notes, width);
}

// Ends the edit of a cell so that the grid holds what the user typed.
void RouteSetupDialog::commitCellEdit()
{
    if (grid_->IsCellEditControlEnabled())
        grid_->DisableCellEditControl();
}

void RouteSetupDialog::onAdd(wxCommandEvent&)
{
    if (grid_->GetNumberRows() >= kMaxRoutes) {
        wxMessageBox("Route table is full.", "Route Table Is Full", wxOK | wxICON_WARNING, this);
        return;
    }
    commitCellEdit();
    const int cursor = grid_->GetGridCursorRow();
    AddDialog dialog(this, "Add Routes");
    if (dialog.ShowModal() != wxID_OK)
        return;
    // An empty grid has no cursor row to count from, so the new rows start at 0. With the cursor
    // on row 2, Before gives position 2 and the other choice gives 3.
    int position = 0;
    if (grid_->GetNumberRows() > 0)
        position = dialog.isBefore() ? cursor : cursor + 1;
    insertGridRows(*compiler_, grid_, position, dialog.getCount());
}

void RouteSetupDialog::onDelete(wxCommandEvent&)
{
    wxArrayInt rows = grid_->GetSelectedRows();
    if (rows.empty()) {
        wxMessageBox("No routes selected for deletion", "Delete Error", wxOK | wxICON_WARNING, this);
        return;
    }
    if (wxMessageBox("Are you sure you want to delete the selected routes ?", "Confirm Route Deletion",
                     wxYES_NO | wxICON_QUESTION | wxCENTRE, this) != wxYES)
        return;
    commitCellEdit();
    // From the highest row down, so that no deletion moves a row still to be deleted.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // The -1 is less than any row, so each call deletes just the one row; a selection of 1, 3 and
    // 4 goes as 4, 3, 1.
    for (const int row : rows)
        deleteGridRows(*compiler_, grid_, row, -1);
}

void RouteSetupDialog::onVerify(wxCommandEvent&)
{
    commitCellEdit();
    // A compiler of its own: verifying changes neither the pool nor the routes OK would store.
    RouteCompiler verifier(compiler_->getPool());
    if (!verifier.readRoutesFromGrid(readGridRows(grid_), true)) {
        showErrors(verifier, "Syntax Errors Found",
                   wxString::Format("%d syntax errors found.\n", verifier.getErrorCount()), true);
        return;
    }
    // Reached only when the rows had no syntax errors, so the errors shown below come from
    // compiling the routes.
    if (verifier.compile(nullptr)) {
        wxMessageBox("Routing table is valid", "All Routes Verified", wxOK | wxICON_INFORMATION | wxCENTRE, this);
        return;
    }
    showErrors(verifier, "Route Errors Found",
               wxString::Format("%d errors found in route table.\n", verifier.getErrorCount()), true);
}

void RouteSetupDialog::onOK(wxCommandEvent&)
{
    commitCellEdit();
    // The pool is written only after the whole grid has been read without error; otherwise the
    // dialog stays open with the user's text in place. OK does not compile the routes, so it tests
    // their syntax alone.
    if (compiler_->readRoutesFromGrid(readGridRows(grid_), true)) {
        compiler_->writeRoutesToPool();
        AcceptAndClose();
        return;
    }
    showErrors(*compiler_, "Syntax Errors Found",
               wxString::Format("%d syntax errors found.\n", compiler_->getErrorCount()) +
                   "These errors must be fixed before continuing.",
               false);
}

void RouteSetupDialog::showErrors(const RouteCompiler& compiler, const wxString& title, const wxString& message,
                                  bool detailsShown)
{
    VerboseErrorDialog dialog(this, wxID_ANY, title, message, wxOK);
    dialog.addErrorDetails(compiler);
    dialog.showDetails(detailsShown);
    dialog.ShowModal();
}
