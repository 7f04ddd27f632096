/*
 * Presses the route dialog's buttons from code and checks what the grid, the configuration pool
 * and the compiler's routes hold afterwards. The fixture puts three routes into the pool, has the
 * compiler read them and shows the dialog on top. A press is a synthetic event that is handled
 * before press() returns, so a dialog or message box it opens must be expected around that same
 * call with wxTEST_DIALOG. Edits stay in the grid until OK stores them, which is why grid and pool
 * are checked separately.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "config/config_schema.h"
#include "ui/verbose_error_dialog.h"
#include "routing/route_compiler.h"
#include "routing/ui/add_dialog.h"
#include "routing/ui/route_grid.h"
#include "routing/ui/route_setup_dialog.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"

namespace {

// Sends the event straight through the button's handlers, so the work is done, nested dialogs
// included, when this returns. A failed assertion leaves only this function: the calling test goes
// on with the failure recorded.
void press(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_TRUE(wxDynamicCast(button, wxButton)) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    // Handlers that ask the event for its source get the real button, as with a click.
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// What an error dialog showed: its title, message, detail lines and whether they were unfolded.
struct ShownErrors {
    wxString title;
    wxString message;
    wxString details;
    bool detailsShown = false;
};

// The expectation keeps a reference to shown, so the caller's struct must outlive the
// wxTEST_DIALOG call. Title, details and the unfolded state are overwritten at each showing, so
// one struct can serve several presses.
ExpectDialog<VerboseErrorDialog> recordErrors(ShownErrors& shown)
{
    return ExpectDialog<VerboseErrorDialog>([&shown](VerboseErrorDialog* dialog) {
        shown.title = dialog->GetTitle();
        // Only direct children are looked at, and the last static text among them supplies the
        // message.
        for (wxWindow* child : dialog->GetChildren()) {
            // Not wxDynamicCast: it static-casts before it checks, undefined for other controls.
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                shown.message = text->GetLabel();
        }
        shown.details = wxDynamicCast(dialog->FindWindow(ID_VERBOSE_DETAILS), wxTextCtrl)->GetValue();
        shown.detailsShown = dialog->areDetailsShown();
        return int(wxID_OK);
    });
}

// Answers the add dialog with a count text and a position, through its own OK button so that
// its validator runs; OK if that closed it.
ExpectDialog<AddDialog> addRoutes(const wxString& count, bool before)
{
    return ExpectDialog<AddDialog>([count, before](AddDialog* dialog) {
        // The expectation stands in for the modal run, so the dialog must be shown by hand.
        // Without this, IsShown() below would be false even if the validator had refused the
        // count.
        dialog->Show();
        wxDynamicCast(dialog->FindWindow(ID_ADD_COUNT), wxTextCtrl)->ChangeValue(count);
        // Entry 0 of the radio box is before the cursor, entry 1 after it.
        wxDynamicCast(dialog->FindWindow(ID_ADD_POSITION), wxRadioBox)->SetSelection(before ? 0 : 1);
        press(dialog, wxID_OK);
        return dialog->IsShown() ? int(wxID_CANCEL) : int(wxID_OK);
    });
}

// The dialog shown (without its own modal loop) over a default configuration (six enabled
// channels carrying stream 0) with three valid routes whose notes name their original rows.
class RouteSetupDialogTest : public testing::Test {
protected:
    // The routes are set after the reset to defaults, so that the reset cannot undo them, and the
    // compiler reads them before the dialog is built, whose grid shows the compiler's routes.
    RouteSetupDialogTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
        setPoolInt(pool, ConfigKey::RouteCount, 3);
        // A stored route has five fields in the order of setRow()'s arguments: enabled, source
        // channel, source streams, destination channels, notes. Route2 is thus disabled and leads
        // from channel 2, stream 0, to channel 4.
        setPoolText(pool, "Route0", "1;1;0;2;r0");
        setPoolText(pool, "Route1", "1;1;0;3;r1");
        setPoolText(pool, "Route2", "0;2;0;4;r2");
        compiler.readRoutesFromPool();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
        dialog = new RouteSetupDialog(parent, &compiler, "Route Setup");
        grid = dialog->getGrid();
        dialog->Show();
    }
    // The dialog is a child of the frame and goes with it, so it is not deleted separately.
    ~RouteSetupDialogTest() override { parent->Destroy(); }

    // One entry per row from the top. Since the notes name the original rows, comparing this list
    // checks order, insertion and deletion at once; a newly added row appears as an empty string.
    std::vector<wxString> notesColumn() const
    {
        std::vector<wxString> notes;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            notes.push_back(grid->GetCellValue(row, RouteColumn::notes));
        return notes;
    }

    // Reads the pool, not the grid or the compiler, and just as many routes as the stored count
    // says. Text left under a higher index would not show here.
    std::vector<wxString> storedRoutes() const
    {
        std::vector<wxString> routes;
        for (int i = 0; i < poolInt(pool, ConfigKey::RouteCount); ++i)
            routes.push_back(poolText(pool, routeKey(i)));
        return routes;
    }

    // Writes cells directly into the grid, without the editors; the pool is not touched until OK.
    // An empty enabled cell is stored as 0.
    void setRow(int row, const wxString& enabled, const wxString& channel, const wxString& streams,
                const wxString& destinations, const wxString& notes)
    {
        grid->SetCellValue(row, RouteColumn::enabled, enabled);
        grid->SetCellValue(row, RouteColumn::sourceChannel, channel);
        grid->SetCellValue(row, RouteColumn::sourceStreams, streams);
        grid->SetCellValue(row, RouteColumn::destinationChannels, destinations);
        grid->SetCellValue(row, RouteColumn::notes, notes);
    }

    // Must stay ahead of the compiler, which is constructed from it: members are initialised in
    // the order of their declaration.
    ConfigurationPool pool;
    RouteCompiler compiler{pool};
    wxFrame* parent = nullptr;
    RouteSetupDialog* dialog = nullptr;
    wxGrid* grid = nullptr;
    // The same text as the constructor stores, for tests in which the pool must stay as it was.
    const std::vector<wxString> original = {"1;1;0;2;r0", "1;1;0;3;r1", "0;2;0;4;r2"};
};

// The columns fill the grid's cell area: Notes takes what the other four leave (never less than
// its own width), so no empty strip shows at the right, with few rows or many.
TEST_F(RouteSetupDialogTest, NotesColumnFillsTheGridsWidth)
{
    for (int rows : {3, 40}) {
        SCOPED_TRACE(rows);
        // The first pass keeps the fixture's 3 rows; the second appends 40 - 3 = 37.
        if (rows > grid->GetNumberRows())
            appendGridRows(compiler, grid, rows - grid->GetNumberRows());
        // More rows can bring in a vertical scroll bar, which narrows the cell area; the size
        // event makes the dialog lay itself out again.
        dialog->SendSizeEvent();
        ASSERT_TRUE(runEventLoopUntil([this] { return dialog->IsShownOnScreen(); }, 5000));
        // Adds up the current widths at each call, because the wait below polls it while size
        // events are still changing them.
        const auto columns = [this] {
            int width = 0;
            for (int col = 0; col < grid->GetNumberCols(); ++col)
                width += grid->GetColSize(col);
            return width;
        };
        // The columns follow the grid's width once the size events have gone round.
        runEventLoopUntil([&] { return columns() == grid->GetGridWindow()->GetClientSize().GetWidth(); }, 2000);
        // The wait's result is not looked at: if it timed out, this comparison fails instead and
        // prints both widths.
        EXPECT_EQ(columns(), grid->GetGridWindow()->GetClientSize().GetWidth());
        EXPECT_GE(grid->GetColSize(RouteColumn::notes), 210);
    }
}

TEST_F(RouteSetupDialogTest, ShowsTheRoutesUnderTheButtons)
{
    EXPECT_EQ(dialog->GetTitle(), "Route Setup");
    EXPECT_EQ(dialog->FindWindow(ID_ROUTE_GRID), grid);
    EXPECT_EQ(notesColumn(), (std::vector<wxString>{"r0", "r1", "r2"}));
    EXPECT_EQ(grid->GetCellValue(2, RouteColumn::enabled), "0");
    // Rows are labelled with letters from A, so index 2 is C.
    EXPECT_EQ(grid->GetRowLabelValue(2), "C");

    // Listed from left to right as on screen; the position check in the loop depends on this
    // order.
    const struct {
        int id;
        const char* label;
        const char* tip;
    } buttons[] = {
        {ID_ROUTE_ADD, "&Add", "Add another route"},
        {ID_ROUTE_DELETE, "&Delete", "Delete route at cursor"},
        {ID_ROUTE_VERIFY, "&Verify", ""},
        {wxID_OK, "&OK", "Save changes finish route configuration"},
        {wxID_CANCEL, "&Cancel", "Forget changes and finish route configuraiton"},
    };
    // The x of the button before, so that each one must start further right than its neighbour.
    int left = 0;
    for (const auto& row : buttons) {
        SCOPED_TRACE(row.label);
        wxWindow* button = dialog->FindWindow(row.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabel(), row.label);
        EXPECT_EQ(button->GetToolTipText(), row.tip);
        EXPECT_GT(button->GetPosition().x, left);
        EXPECT_GT(button->GetPosition().y, grid->GetRect().GetBottom());
        left = button->GetPosition().x;
    }
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(wxID_OK));
    // Adds up the width needed to show everything: row labels, a vertical scroll bar, the columns
    // before Notes, and then the least width of Notes. Its current width would be no use here, as
    // it has already been stretched to fit the grid.
    int columns = grid->GetRowLabelSize() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid);
    for (int col = 0; col < RouteColumn::notes; ++col)
        columns += grid->GetColSize(col);
    columns += 210; // Notes at its narrowest: it widens to fill the grid
    EXPECT_GE(grid->GetSize().GetWidth(), std::max(610, columns)); // no scrolling sideways
    EXPECT_GE(grid->GetSize().GetHeight(), 300);
    // The opening size is also the smallest: the dialog can be enlarged but not shrunk below it.
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
}

// ---------------------------------------------------------------------------------------------
// OK and Cancel

TEST_F(RouteSetupDialogTest, OkOnAnUntouchedNewRowGivesThreeSyntaxErrorsAndStaysOpen)
{
    // A new row is not yet a route: channel, streams and destinations each fail to parse. That
    // makes three errors, all for the fourth row, D.
    appendGridRows(compiler, grid, 1);
    ShownErrors shown;
    wxTEST_DIALOG(press(dialog, wxID_OK), recordErrors(shown));
    EXPECT_EQ(shown.title, "Syntax Errors Found");
    EXPECT_EQ(shown.message, "3 syntax errors found.\nThese errors must be fixed before continuing.");
    EXPECT_EQ(shown.details, "Route D: Source channel is not a valid number\n"
                             "Route D: Source stream specification badly formatted\n"
                             "Route D: Destination channel specification badly formatted\n");
    // After OK the details start folded; Verify opens the same kind of dialog with them unfolded.
    EXPECT_FALSE(shown.detailsShown);
    EXPECT_TRUE(dialog->IsShown());
    // One bad row stops the save: neither the count nor any route text in the pool has changed.
    EXPECT_EQ(storedRoutes(), original);
}

TEST_F(RouteSetupDialogTest, OkStoresTheGridIncludingTheCellBeingEdited)
{
    setRow(0, "", "2", "0-3", "1,3", "a;b");
    grid->SetGridCursor(1, RouteColumn::notes);
    // While the editor is open, its text is in the control and not yet in the grid's table. OK has
    // to commit it before reading the rows, or "typed" would be lost.
    grid->EnableCellEditControl();
    wxGridCellEditor* editor = grid->GetCellEditor(1, RouteColumn::notes);
    wxDynamicCast(editor->GetControl(), wxTextCtrl)->ChangeValue("typed");
    // GetCellEditor() hands out a counted reference that the caller must release; the grid keeps
    // its own.
    editor->DecRef();

    press(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown()); // closed the way a modal run ends with OK
    // Semicolons separate the fields, so the one in the note "a;b" is stored as the sequence
    // ^#&_@@&_#^ and the route still has five fields. The other two rows follow unchanged apart
    // from the typed note.
    EXPECT_EQ(storedRoutes(), (std::vector<wxString>{"0;2;0-3;1,3;a^#&_@@&_#^b", "1;1;0;3;typed", "0;2;0;4;r2"}));
}

TEST_F(RouteSetupDialogTest, OkWithAnEmptyTableClearsTheStoredRoutes)
{
    // The arguments are the first and the last row, not a row and a count: 0 to 2 removes all
    // three.
    deleteGridRows(compiler, grid, 0, 2);
    press(dialog, wxID_OK);
    EXPECT_EQ(poolInt(pool, ConfigKey::RouteCount), 0);
    // Lowering the count alone would leave the old text in the pool, so the item itself is checked
    // too.
    EXPECT_EQ(poolText(pool, "Route0"), "");
}

// ---------------------------------------------------------------------------------------------
// Add

TEST_F(RouteSetupDialogTest, AddDialogStartsWithOneAfterTheCursor)
{
    wxTEST_DIALOG(press(dialog, ID_ROUTE_ADD), ExpectDialog<AddDialog>([](AddDialog* add) {
                      EXPECT_EQ(add->GetTitle(), "Add Routes");
                      EXPECT_EQ(wxDynamicCast(add->FindWindow(ID_ADD_COUNT), wxTextCtrl)->GetValue(), "1");
                      auto* position = wxDynamicCast(add->FindWindow(ID_ADD_POSITION), wxRadioBox);
                      EXPECT_EQ(position->GetLabel(), "Position");
                      EXPECT_EQ(position->GetString(0), "Before cursor"); // without the mnemonic
                      EXPECT_EQ(position->GetString(1), "After cursor");
                      // The getters give the defaults before anything is typed or confirmed.
                      EXPECT_EQ(add->getCount(), 1);
                      EXPECT_FALSE(add->isBefore());
                      // A cancelled add must leave the grid alone, which the row count after the
                      // call confirms.
                      return int(wxID_CANCEL);
                  }));
    EXPECT_EQ(grid->GetNumberRows(), 3);
}

TEST_F(RouteSetupDialogTest, AddInsertsAfterOrBeforeTheCursorRow)
{
    // With the cursor on row 1, two rows after it land between r1 and r2, and one before it lands
    // between r0 and r1. A count of 0 or an empty text is accepted and adds nothing.
    const struct {
        const char* count;
        bool before;
        std::vector<wxString> notes;
    } cases[] = {
        {"2", false, {"r0", "r1", "", "", "r2"}},
        {"1", true, {"r0", "", "r1", "r2"}},
        {"0", false, {"r0", "r1", "r2"}},
        {"", false, {"r0", "r1", "r2"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.count);
        // Refills the grid from the compiler's routes, which adding rows does not change, so each
        // case starts from the same three rows.
        writeRoutesToGrid(compiler, grid);
        grid->SetGridCursor(1, RouteColumn::sourceStreams);
        wxTEST_DIALOG(press(dialog, ID_ROUTE_ADD), addRoutes(row.count, row.before));
        EXPECT_EQ(notesColumn(), row.notes);
    }
}

TEST_F(RouteSetupDialogTest, TenAfterRowBTurnsOldRowCIntoM)
{
    grid->SetGridCursor(1, RouteColumn::enabled);
    wxTEST_DIALOG(press(dialog, ID_ROUTE_ADD), addRoutes("10", false));
    // 3 + 10 = 13 rows. The old row C moves from index 2 to 2 + 10 = 12, and the thirteenth letter
    // is M. Asserted, because the cells read next would not exist in a shorter grid.
    ASSERT_EQ(grid->GetNumberRows(), 13);
    EXPECT_EQ(grid->GetCellValue(12, RouteColumn::notes), "r2");
    EXPECT_EQ(grid->GetRowLabelValue(12), "M");
    // Index 2 now holds the first new row, whose source channel reads "select" until one is
    // chosen.
    EXPECT_EQ(grid->GetCellValue(2, RouteColumn::sourceChannel), "select");
}

TEST_F(RouteSetupDialogTest, AddingToAnEmptyGridStartsAtTheTop)
{
    deleteGridRows(compiler, grid, 0, 2);
    // Without rows there is no cursor row to add after; the new rows must then begin at index 0.
    wxTEST_DIALOG(press(dialog, ID_ROUTE_ADD), addRoutes("2", false));
    EXPECT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetRowLabelValue(0), "A");
}

TEST_F(RouteSetupDialogTest, AddCutsToFitAndRefusesAFullTable)
{
    appendGridRows(compiler, grid, 47); // 50 rows
    grid->SetGridCursor(0, RouteColumn::enabled);
    // Five are asked for, but the table holds at most 52 rows, so 52 - 50 = 2 are added without a
    // complaint.
    wxTEST_DIALOG(press(dialog, ID_ROUTE_ADD), addRoutes("5", true));
    EXPECT_EQ(grid->GetNumberRows(), 52);
    // Both new rows went in before row 0, which pushes r0 to index 2.
    EXPECT_EQ(grid->GetCellValue(2, RouteColumn::notes), "r0");

    // Only the message is expected: a full table is refused before the add dialog opens.
    wxTEST_DIALOG(press(dialog, ID_ROUTE_ADD), ExpectMessage("Route table is full.", "Route Table Is Full", wxOK));
    EXPECT_EQ(grid->GetNumberRows(), 52);
}

TEST_F(RouteSetupDialogTest, NonNumericCountKeepsTheAddDialogOpen)
{
    bool stillOpen = false;
    // Two expectations in the order of opening: the add dialog, then the validator's message,
    // which appears inside the nested press() while the add dialog is still being answered.
    wxTEST_DIALOG(press(dialog, ID_ROUTE_ADD), ExpectDialog<AddDialog>([&](AddDialog* add) {
                      add->Show();
                      wxDynamicCast(add->FindWindow(ID_ADD_COUNT), wxTextCtrl)->ChangeValue("x");
                      press(add, wxID_OK);
                      // Noted while the dialog is at hand; the check follows once the whole call
                      // is over.
                      stillOpen = add->IsShown();
                      return int(wxID_CANCEL);
                  }),
                  ExpectMessage("'x' contains invalid character(s)", "Validation conflict", wxOK));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(grid->GetNumberRows(), 3);
}

// ---------------------------------------------------------------------------------------------
// Delete

TEST_F(RouteSetupDialogTest, DeletesTheSelectedRowsInEitherSelectionOrder)
{
    // Deleting a row shifts those below it: once row 0 is gone, the old row 2 is row 1. Working
    // through the selection in the order it was made could remove the wrong row, so both orders
    // must leave just r1.
    for (const std::vector<int>& order : {std::vector<int>{0, 2}, std::vector<int>{2, 0}}) {
        SCOPED_TRACE(order[0]);
        // Brings the deleted rows back for the second pass; the compiler still has all three
        // routes.
        writeRoutesToGrid(compiler, grid);
        grid->ClearSelection();
        for (int row : order)
            grid->SelectRow(row, true);
        wxTEST_DIALOG(press(dialog, ID_ROUTE_DELETE),
                      ExpectMessage("Are you sure you want to delete the selected routes ?", "Confirm Route Deletion",
                                    wxYES));
        EXPECT_EQ(notesColumn(), std::vector<wxString>{"r1"});
        // Labels follow position, so r1, formerly B, is now A.
        EXPECT_EQ(grid->GetRowLabelValue(0), "A");
    }
}

TEST_F(RouteSetupDialogTest, DeleteNeedsWholeRowsAndConfirmation)
{
    grid->SelectBlock(0, 0, 1, 1); // cells, not rows
    wxTEST_DIALOG(press(dialog, ID_ROUTE_DELETE),
                  ExpectMessage("No routes selected for deletion", "Delete Error", wxOK));
    // Without a second argument SelectRow() replaces the cell block selected above, so this time a
    // whole row is selected and the question is asked. Answering No must keep it.
    grid->SelectRow(1);
    wxTEST_DIALOG(press(dialog, ID_ROUTE_DELETE),
                  ExpectMessage("Are you sure you want to delete the selected routes ?", "Confirm Route Deletion",
                                wxNO));
    EXPECT_EQ(notesColumn(), (std::vector<wxString>{"r0", "r1", "r2"}));
}

// ---------------------------------------------------------------------------------------------
// Verify

TEST_F(RouteSetupDialogTest, VerifyReportsRouteErrorsWithDetailsOpen)
{
    // channelKey() counts from 0, so index 3 is the channel the grid calls 4.
    setPoolInt(pool, channelKey(ConfigKey::Enable, 3), 0);
    setRow(0, "1", "4", "0", "2", "from a disabled channel");
    ShownErrors shown;
    wxTEST_DIALOG(press(dialog, ID_ROUTE_VERIFY), recordErrors(shown));
    EXPECT_EQ(shown.title, "Route Errors Found");
    EXPECT_EQ(shown.message, "1 errors found in route table.\n");
    // Route C leads to channel 4 as well, but it is disabled and so gives no error.
    EXPECT_EQ(shown.details, "Route A : Source channel is not enabled\n");
    EXPECT_TRUE(shown.detailsShown);

    // Index 2 is channel 3, the destination of route B. Now A and B both have errors and C is
    // disabled, so no usable route is left; that counts as a third error, without a route letter.
    setPoolInt(pool, channelKey(ConfigKey::Enable, 2), 0);
    wxTEST_DIALOG(press(dialog, ID_ROUTE_VERIFY), recordErrors(shown));
    EXPECT_EQ(shown.message, "3 errors found in route table.\n");
    EXPECT_EQ(shown.details, "Route A : Source channel is not enabled\n"
                             "Route B : Destination channel (3) is not enabled\n"
                             "No valid routes available\n");
}

TEST_F(RouteSetupDialogTest, VerifyReportsSyntaxErrorsWithDetailsOpen)
{
    // A space between two streams is neither a list such as "1,3" nor a range such as "0-3".
    setRow(2, "1", "2", "1 2", "3", "");
    ShownErrors shown;
    wxTEST_DIALOG(press(dialog, ID_ROUTE_VERIFY), recordErrors(shown));
    EXPECT_EQ(shown.title, "Syntax Errors Found");
    // Unlike after OK, no second line says that the errors must be fixed before continuing.
    EXPECT_EQ(shown.message, "1 syntax errors found.\n");
    EXPECT_EQ(shown.details, "Route C: Source stream specification badly formatted\n");
    EXPECT_TRUE(shown.detailsShown);
}

TEST_F(RouteSetupDialogTest, VerifyChangesNeitherThePoolNorTheDialogsRoutes)
{
    // The edited row is valid, so Verify reports success although the grid differs from the pool.
    setRow(0, "1", "3", "0", "1-2", "changed");
    wxTEST_DIALOG(press(dialog, ID_ROUTE_VERIFY),
                  ExpectMessage("Routing table is valid", "All Routes Verified", wxOK));
    EXPECT_EQ(storedRoutes(), original);
    ASSERT_EQ(compiler.getRoutes().size(), 3u);
    // Verify checks the grid's content but must not leave it in the compiler, which would
    // otherwise hold the note "changed" here.
    EXPECT_EQ(compiler.getRoutes()[0].notes, "r0");
    EXPECT_TRUE(dialog->IsShown());
}

} // namespace
