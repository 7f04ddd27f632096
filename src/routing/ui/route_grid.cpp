#include "routing/ui/route_grid.h"

#include <algorithm>

#include <wx/grid.h>
#include <wx/textctrl.h>

#include "routing/route_table_edit.h"

namespace {

const wxString kNewRowChannel = "select";

struct ColumnSetup {
    const char* label;
    int width;
};
constexpr ColumnSetup kColumns[RouteColumn::count] = {
    {"Enabled", 56},
    {"Source\nChannel", 54},
    {"Source\nStream(s)", 132},
    {"Destination\nChannel(s)", 132},
    {"Notes", 210},
};
constexpr int kRowLabelWidth = 24;

// Edits a Notes cell with only as much room as the route item has left after the row's other
// cells, so that the notes typed fit the stored route. A ";" is stored as a ten-character marker,
// so those typed during the edit can still overflow it; the syntax check of OK and Verify reports
// that.
class NotesCellEditor : public wxGridCellTextEditor {
public:
    explicit NotesCellEditor(int storedLimit) : storedLimit_(storedLimit) {}

    wxGridCellEditor* Clone() const override { return new NotesCellEditor(storedLimit_); }

    void BeginEdit(int row, int col, wxGrid* grid) override
    {
        // The control is reused from cell to cell: the last cell's limit would keep this one's
        // text out of it, and ending the edit would then empty the cell.
        Text()->SetMaxLength(0);
        wxGridCellTextEditor::BeginEdit(row, col, grid);
        RouteRecord route;
        route.sourceChannel = wxAtoi(grid->GetCellValue(row, RouteColumn::sourceChannel));
        route.sourceStreams = grid->GetCellValue(row, RouteColumn::sourceStreams);
        route.destinationChannels = grid->GetCellValue(row, RouteColumn::destinationChannels);
        route.notes = Text()->GetValue();
        const long notesLength = static_cast<long>(route.notes.length());
        const long room = storedLimit_ - static_cast<long>(storedRouteText(route).length()) + notesLength;
        // Never below what the cell already holds (the control would cut the user's words), nor
        // 0, which means no limit at all.
        Text()->SetMaxLength(static_cast<unsigned long>(std::max({room, notesLength, 1L})));
    }

private:
    int storedLimit_;
};

// The channel choices offered for a route's source: "1" up to the configured channel count.
wxArrayString channelChoices(const RouteCompiler& compiler)
{
    const int count = std::clamp(poolInt(compiler.getPool(), ConfigKey::ChannelCount), 0, kChannelCount);
    wxArrayString choices;
    for (int channel = 1; channel <= count; ++channel)
        choices.Add(wxString::Format("%d", channel));
    return choices;
}

void setColumnEditor(wxGrid* grid, int col, wxGridCellEditor* editor)
{
    auto* attr = new wxGridCellAttr;
    attr->SetEditor(editor);
    grid->SetColAttr(col, attr);
}

void labelRows(wxGrid* grid, int first)
{
    for (int row = std::max(first, 0); row < grid->GetNumberRows(); ++row)
        grid->SetRowLabelValue(row, RouteCompiler::routeLabel(row));
}

// How many of count new rows fit below the route limit.
int fittingRows(const wxGrid* grid, int count)
{
    return std::min(count, kMaxRoutes - grid->GetNumberRows());
}

void initialiseNewRows(wxGrid* grid, int first, int count)
{
    for (int row = first; row < first + count; ++row)
        grid->SetCellValue(row, RouteColumn::sourceChannel, kNewRowChannel);
}

} // namespace

void setupGrid(RouteCompiler& compiler, wxGrid* grid)
{
    if (!grid->GetTable())
        grid->CreateGrid(0, RouteColumn::count);
    else if (grid->GetNumberRows() > 0)
        grid->DeleteRows(0, grid->GetNumberRows());

    for (int col = 0; col < RouteColumn::count; ++col) {
        grid->SetColLabelValue(col, kColumns[col].label);
        // The widths suit the usual dialog font; a larger one widens a column to its label.
        grid->AutoSizeColLabelSize(col);
        grid->SetColSize(col, std::max(kColumns[col].width, grid->GetColSize(col)));
    }
    grid->SetColLabelSize(wxGRID_AUTOSIZE); // room for the two-line labels
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_BOTTOM);
    grid->SetRowLabelSize(kRowLabelWidth);
    grid->DisableDragRowSize();
    grid->DisableDragColSize();
    grid->SetGridLineColour(*wxLIGHT_GREY);

    grid->SetColFormatBool(RouteColumn::enabled); // a check box with the on/off editor
    setColumnEditor(grid, RouteColumn::sourceChannel, new wxGridCellChoiceEditor(channelChoices(compiler), false));
    setColumnEditor(grid, RouteColumn::notes, new NotesCellEditor(storedRouteLimit(compiler.getPool())));
}

void writeRoutesToGrid(RouteCompiler& compiler, wxGrid* grid)
{
    setupGrid(compiler, grid);
    for (const RouteRecord& route : compiler.getRoutes()) {
        const int row = grid->GetNumberRows();
        appendGridRows(compiler, grid, 1);
        if (grid->GetNumberRows() == row)
            break; // the grid is full
        const RouteGridRow cells = routeGridRow(route);
        grid->SetCellValue(row, RouteColumn::enabled, cells.enabled);
        grid->SetCellValue(row, RouteColumn::sourceChannel, cells.sourceChannel);
        grid->SetCellValue(row, RouteColumn::sourceStreams, cells.sourceStreams);
        grid->SetCellValue(row, RouteColumn::destinationChannels, cells.destinationChannels);
        grid->SetCellValue(row, RouteColumn::notes, cells.notes);
    }
}

void appendGridRows(RouteCompiler& compiler, wxGrid* grid, int count)
{
    count = fittingRows(grid, count);
    if (count <= 0)
        return;
    const int first = grid->GetNumberRows();
    grid->AppendRows(count);
    initialiseNewRows(grid, first, count);
    labelRows(grid, first);
}

void insertGridRows(RouteCompiler& compiler, wxGrid* grid, int position, int count)
{
    if (position >= grid->GetNumberRows()) {
        appendGridRows(compiler, grid, count);
        return;
    }
    position = std::max(position, 0);
    count = fittingRows(grid, count);
    if (count <= 0)
        return;
    grid->InsertRows(position, count);
    initialiseNewRows(grid, position, count);
    labelRows(grid, position);
}

void deleteGridRows(RouteCompiler& compiler, wxGrid* grid, int first, int last)
{
    const int rows = grid->GetNumberRows();
    if (first < 0 || first >= rows)
        return;
    last = std::clamp(last, first, rows - 1);
    grid->DeleteRows(first, last - first + 1);
    labelRows(grid, first);
}

std::vector<RouteGridRow> readGridRows(const wxGrid* grid)
{
    std::vector<RouteGridRow> rows;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        rows.push_back({grid->GetCellValue(row, RouteColumn::enabled), grid->GetCellValue(row, RouteColumn::sourceChannel),
                        grid->GetCellValue(row, RouteColumn::sourceStreams),
                        grid->GetCellValue(row, RouteColumn::destinationChannels), grid->GetCellValue(row, RouteColumn::notes)});
    }
    return rows;
}
