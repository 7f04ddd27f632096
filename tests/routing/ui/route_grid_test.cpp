/*
 * Drives the route grid through a real wxGrid in a shown frame: setup, filling from compiled
 * routes, inserting, appending, deleting and editing cells. Rows are tracked by their notes:
 * fillRows writes "r0", "r1" and so on, so notesColumn shows where the old rows went and an empty
 * note marks a new one. The compiler and its pool are shared with the grid functions, which take
 * the route limit, the channel choices and the stored length into account.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "config/config_schema.h"
#include "routing/route_compiler.h"
#include "routing/ui/route_grid.h"
#include "support/wx_print.h"

namespace {

// A grid in a frame over a default configuration (six enabled channels).
class RouteGridTest : public testing::Test {
protected:
    RouteGridTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
        frame = new wxFrame(nullptr, wxID_ANY, "grid");
        grid = new wxGrid(frame, wxID_ANY);
        frame->Show();
    }
    // The grid is a child of the frame and goes with it, so it isn't deleted separately.
    ~RouteGridTest() override { frame->Destroy(); }

    // A grid of count rows whose notes name their original position ("r0", "r1", ...).
    void fillRows(int count)
    {
        // Setup leaves the grid with no rows, which lets a test call fillRows again for its next
        // case.
        setupGrid(compiler, grid);
        appendGridRows(compiler, grid, count);
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            grid->SetCellValue(row, RouteColumn::notes, wxString::Format("r%d", row));
    }

    std::vector<wxString> notesColumn() const
    {
        std::vector<wxString> notes;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            notes.push_back(grid->GetCellValue(row, RouteColumn::notes));
        return notes;
    }

    // Row labels follow positions; new rows ask for a channel.
    void expectLabelsAndNewRows()
    {
        // Tells new rows by their empty notes, so it relies on fillRows having named the old ones.
        // After a deletion no row is new, and just the labels are checked.
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(grid->GetRowLabelValue(row), RouteCompiler::routeLabel(row));
            if (grid->GetCellValue(row, RouteColumn::notes).empty()) {
                EXPECT_EQ(grid->GetCellValue(row, RouteColumn::sourceChannel), "select");
                EXPECT_EQ(grid->GetCellValue(row, RouteColumn::enabled), "");
                EXPECT_EQ(grid->GetCellValue(row, RouteColumn::sourceStreams), "");
            }
        }
    }

    // Opens the editor of a cell and returns its control.
    wxControl* startEditing(int row, int col)
    {
        // The edit control opens on the cursor's cell, so the cursor has to move first.
        grid->SetGridCursor(row, col);
        grid->EnableCellEditControl();
        wxGridCellEditor* editor = grid->GetCellEditor(row, col);
        wxControl* control = editor->GetControl();
        // GetCellEditor hands out a counted reference that the caller must release. The control
        // outlives this release because the grid keeps its own reference to the editor. Callers
        // end the edit with DisableCellEditControl.
        editor->DecRef();
        return control;
    }

    ConfigurationPool pool;
    // Built from pool, so pool must be declared before it. The pool gets its items later, in the
    // fixture's constructor body.
    RouteCompiler compiler{pool};
    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
};

TEST_F(RouteGridTest, SetupGivesFiveLabelledFixedColumns)
{
    setupGrid(compiler, grid);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    ASSERT_EQ(grid->GetNumberCols(), 5);
    const struct {
        const char* label;
        int width;
    } columns[] = {{"Enabled", 56},
                   {"Source\nChannel", 54},
                   {"Source\nStream(s)", 132},
                   {"Destination\nChannel(s)", 132},
                   {"Notes", 210}};
    for (int col = 0; col < 5; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(grid->GetColLabelValue(col), columns[col].label);
        // Wider where this display's font needs room for the whole label.
        EXPECT_GE(grid->GetColSize(col), columns[col].width);
        // Measures with the label window's own font. For a two-line label the width is that of its
        // longer line.
        wxClientDC dc(grid->GetGridColLabelWindow());
        dc.SetFont(grid->GetLabelFont());
        EXPECT_LE(dc.GetMultiLineTextExtent(columns[col].label).GetWidth(), grid->GetColSize(col));
        EXPECT_FALSE(grid->CanDragColSize(col));
    }
    EXPECT_EQ(grid->GetRowLabelSize(), 24);
    EXPECT_FALSE(grid->CanDragRowSize(0));
    int horizontal = 0;
    int vertical = 0;
    grid->GetColLabelAlignment(&horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_CENTRE);
    EXPECT_EQ(vertical, wxALIGN_BOTTOM);
    EXPECT_EQ(grid->GetGridLineColour(), *wxLIGHT_GREY);
    EXPECT_GE(grid->GetColLabelSize(), 2 * grid->GetCharHeight()); // two-line labels fit
}

TEST_F(RouteGridTest, EnabledIsACheckBoxAndTheChannelAChoiceUpToTheChannelCount)
{
    // Four differs from the default six, so the choices must come from the setting. It is set
    // before the grid is filled.
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    fillRows(1);

    wxGridCellEditor* enabledEditor = grid->GetCellEditor(0, RouteColumn::enabled);
    EXPECT_NE(dynamic_cast<wxGridCellBoolEditor*>(enabledEditor), nullptr);
    // Released after the cast, as the getter added a reference.
    enabledEditor->DecRef();
    wxGridCellRenderer* enabledRenderer = grid->GetCellRenderer(0, RouteColumn::enabled);
    EXPECT_NE(dynamic_cast<wxGridCellBoolRenderer*>(enabledRenderer), nullptr);
    enabledRenderer->DecRef();

    auto* channels = wxDynamicCast(startEditing(0, RouteColumn::sourceChannel), wxComboBox);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->GetStrings(), wxArrayString(4, std::vector<wxString>{"1", "2", "3", "4"}.data()));
    EXPECT_TRUE(channels->HasFlag(wxCB_READONLY)); // no free text
    grid->DisableCellEditControl();
}

TEST_F(RouteGridTest, RoutesAreWrittenRowByRowReplacingWhatWasThere)
{
    // Starts with more rows than there are routes, so leftovers would show in the row count.
    fillRows(5);
    RouteRecord first;
    first.enabled = true;
    first.sourceChannel = 2;
    first.sourceStreams = "1-3,7";
    first.destinationChannels = "4,5";
    first.notes = "a;b";
    // Its enabled flag is left at the default, which is expected in the grid as "0".
    RouteRecord second;
    second.sourceChannel = 6;
    second.sourceStreams = "0";
    second.destinationChannels = "1";
    compiler.setRoutes({first, second});

    writeRoutesToGrid(compiler, grid);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    const std::vector<RouteGridRow> rows = readGridRows(grid);
    // Notes come back as typed, with a plain ";": the longer stored form doesn't reach the grid.
    const std::vector<std::vector<wxString>> expected = {{"1", "2", "1-3,7", "4,5", "a;b"}, {"0", "6", "0", "1", ""}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[row].enabled, expected[row][0]);
        EXPECT_EQ(rows[row].sourceChannel, expected[row][1]);
        EXPECT_EQ(rows[row].sourceStreams, expected[row][2]);
        EXPECT_EQ(rows[row].destinationChannels, expected[row][3]);
        EXPECT_EQ(rows[row].notes, expected[row][4]);
        EXPECT_EQ(grid->GetRowLabelValue(row), RouteCompiler::routeLabel(row));
    }
}

TEST_F(RouteGridTest, InsertingPutsNewRowsAtThePositionWithinTheLimit)
{
    // The limit is 52 rows: inserting 5 into 50 leaves room for 2. A position past the end lands
    // after the last row, a negative one at the top, and a count of zero or less adds nothing.
    const struct {
        const char* what;
        int rows;
        int position;
        int count;
        int insertedAt; // where the new rows land
        int inserted;
    } cases[] = {
        {"after B of three", 3, 2, 10, 2, 10},
        {"before A", 3, 0, 2, 0, 2},
        {"empty grid", 0, 0, 3, 0, 3},
        {"beyond the end appends", 3, 7, 2, 3, 2},
        {"cut to fit", 50, 10, 5, 10, 2},
        {"full", 52, 4, 1, 4, 0},
        {"nothing", 3, 1, 0, 1, 0},
        {"negative count", 3, 1, -4, 1, 0},
        {"negative position", 3, -1, 1, 0, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        fillRows(row.rows);
        std::vector<wxString> expected = notesColumn();
        // The expected column is the old notes with empty ones put in where the new rows should
        // land. With nothing inserted it stays unchanged.
        expected.insert(expected.begin() + row.insertedAt, row.inserted, wxString());

        insertGridRows(compiler, grid, row.position, row.count);
        EXPECT_EQ(notesColumn(), expected);
        expectLabelsAndNewRows();
    }
}

TEST_F(RouteGridTest, OldRowCBecomesMAfterTenAreInsertedAfterB)
{
    fillRows(3);
    // Position 2 is just before C, so "r2" moves from row 2 to 2 + 10 = 12, and counting from A =
    // 0 that is M.
    insertGridRows(compiler, grid, 2, 10);
    EXPECT_EQ(grid->GetCellValue(12, RouteColumn::notes), "r2");
    EXPECT_EQ(grid->GetRowLabelValue(12), "M");
}

TEST_F(RouteGridTest, AppendingStopsAtTheRouteLimit)
{
    fillRows(kMaxRoutes - 1);
    appendGridRows(compiler, grid, 3);
    EXPECT_EQ(grid->GetNumberRows(), kMaxRoutes);
    // Row 51 is the last: A to Z label rows 0 to 25, and AA to AZ rows 26 to 51.
    EXPECT_EQ(grid->GetRowLabelValue(kMaxRoutes - 1), "AZ");
    expectLabelsAndNewRows();
}

TEST_F(RouteGridTest, DeletingRelabelsTheRowsAfter)
{
    // A last of -1 deletes the first row alone, and a last beyond the table is cut to its end. A
    // first outside the table deletes nothing.
    const struct {
        int first;
        int last;
        std::vector<wxString> left;
    } cases[] = {
        {1, -1, {"r0", "r2", "r3", "r4"}},
        {1, 3, {"r0", "r4"}},
        {3, 9, {"r0", "r1", "r2"}},
        {0, 0, {"r1", "r2", "r3", "r4"}},
        {5, -1, {"r0", "r1", "r2", "r3", "r4"}},
        {-1, 2, {"r0", "r1", "r2", "r3", "r4"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.first << ".." << row.last);
        fillRows(5);
        deleteGridRows(compiler, grid, row.first, row.last);
        EXPECT_EQ(notesColumn(), row.left);
        expectLabelsAndNewRows();
    }
}

// The notes editor leaves only the room the route item has after the row's other cells; what a
// row already holds is never cut.
TEST_F(RouteGridTest, NotesEditorTakesNoMoreThanTheStoredRouteHasRoomFor)
{
    // Row 0 is reused for the length cases, and row 1 is kept for the notes that are already too
    // long.
    fillRows(2);
    const wxString longNotes(L'z', 300);
    // The room is counted in typed characters out of 255 stored ones. With "a;b" it is 255 - 12 -
    // 9 = 234: 233 characters stored as they are, plus ten for the ";", plus the 12 of the other
    // fields, make 255.
    const struct {
        const char* streams;
        const char* notes;
        std::size_t room;
    } cases[] = {
        {"0-255", "", 255 - 12},       // "1;1;0-255;2;" takes 12
        {"0-255", "a;b", 255 - 12 - 9}, // the ";" already there is stored as ten characters
        {"0-250,251,252,253,254,255", "", 255 - 32},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.streams);
        // The room for notes depends on these cells, so they are filled before the notes editor
        // opens.
        grid->SetCellValue(0, RouteColumn::sourceChannel, "1");
        grid->SetCellValue(0, RouteColumn::sourceStreams, row.streams);
        grid->SetCellValue(0, RouteColumn::destinationChannels, "2");
        grid->SetCellValue(0, RouteColumn::notes, row.notes);
        auto* notes = wxDynamicCast(startEditing(0, RouteColumn::notes), wxTextCtrl);
        ASSERT_NE(notes, nullptr);
        // Pads the existing notes to exactly the room allowed, so that one more character has to
        // be refused.
        const wxString fitting = wxString(row.notes) + wxString(L'x', row.room - wxStrlen(row.notes));
        notes->SetValue(fitting);
        notes->AppendText("y");
        EXPECT_EQ(notes->GetValue(), fitting);
        // Closing the editor saves its text to the cell, which is where readGridRows picks it up
        // below.
        grid->DisableCellEditControl();

        compiler.readRoutesFromGrid(readGridRows(grid), true);
        // Exactly 255 shows that the limit is neither too loose nor tighter than needed.
        EXPECT_EQ(storedRouteText(compiler.getRoutes()[0]).length(), 255u);
    }

    // Cells filled before the limit existed (or by a file) keep every character.
    grid->SetCellValue(1, RouteColumn::sourceStreams, "0-255");
    // Set directly on the cell, so the editor's limit doesn't apply, though 300 characters are
    // more than a stored route can hold.
    grid->SetCellValue(1, RouteColumn::notes, longNotes);
    auto* notes = wxDynamicCast(startEditing(1, RouteColumn::notes), wxTextCtrl);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetValue(), longNotes);
    grid->DisableCellEditControl();
    // Opening and closing the editor without typing must not shorten the notes either.
    EXPECT_EQ(grid->GetCellValue(1, RouteColumn::notes), longNotes);
}

} // namespace
