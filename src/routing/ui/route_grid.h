#pragma once

#include <vector>

#include "routing/route_compiler.h"

class wxGrid;

// The route setup grid: one row per route, labelled by position ('A'..'Z', 'AA'..'AZ'), at most
// kMaxRoutes rows, five columns as RouteColumn says. These are the compiler's grid
// operations; they live beside the windows so that the compiler itself needs none. The compiler
// gives the routes and, through its pool, the channel count the Source Channel choice offers.

// The grid's column indices, as the toolkit's grid takes them.
namespace RouteColumn {
constexpr int enabled = 0;             // "1" when enabled, shown as a check box
constexpr int sourceChannel = 1;       // a channel chosen from "1".."ChannelCount"; "select" on a new row
constexpr int sourceStreams = 2;       // stream list text
constexpr int destinationChannels = 3; // channel list text
constexpr int notes = 4;               // free text
constexpr int count = 5;
} // namespace RouteColumn

// Gives the grid 0 rows and the five columns with their labels, widths and editors.
void setupGrid(RouteCompiler& compiler, wxGrid* grid);

// setupGrid, then one row per route of the compiler, in order.
void writeRoutesToGrid(RouteCompiler& compiler, wxGrid* grid);

// Appends new rows, as many of count as fit below kMaxRoutes.
void appendGridRows(RouteCompiler& compiler, wxGrid* grid, int count);

// Inserts new rows before the row at position (appends at or beyond the end), as many of count
// as fit; the rows after them get the labels of their new positions.
void insertGridRows(RouteCompiler& compiler, wxGrid* grid, int position, int count);

// Deletes rows first..last (only first when last is less), relabelling the rows after them.
void deleteGridRows(RouteCompiler& compiler, wxGrid* grid, int first, int last);

// The cell texts of every row, for RouteCompiler::readRoutesFromGrid.
std::vector<RouteGridRow> readGridRows(const wxGrid* grid);
