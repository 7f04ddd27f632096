/*
 * Edits the stored route table by loading it into a RouteCompiler, changing it in memory and
 * writing the whole table back. A refused edit returns before the write, so the pool keeps its old
 * routes. Adding goes through the grid form, which puts the new row through the syntax check and
 * then the compile; deleting does neither. The comparison works on two plain route lists and needs
 * no pool.
 */
#include "routing/route_table_edit.h"

#include <algorithm>

namespace
{

// The messages of the compiler that concern the route of a label: each begins "Route " and the
// label, then a blank.
wxArrayString messagesOfRoute(const RouteCompiler& compiler, const wxString& label)
{
    wxArrayString own;
    for (const wxString& message : compiler.getErrors()) {
        // The blank after the label keeps route A from also collecting the messages of route AA.
        if (message.StartsWith("Route " + label + " "))
            own.Add(message);
    }
    return own;
}

RouteTableEdit refusal(const wxString& caption, const wxString& message, const wxArrayString& messages)
{
    // The done flag keeps its default of false, which marks the edit as refused.
    RouteTableEdit edit;
    edit.caption = caption;
    edit.message = message;
    edit.messages = messages;
    return edit;
}

} // namespace

bool operator==(const RouteRecord& a, const RouteRecord& b)
{
    // Lists are compared as text, so "0-3" and "0,1,2,3" count as different routes, as do routes
    // that differ just in their notes.
    return a.enabled == b.enabled && a.sourceChannel == b.sourceChannel &&
           a.sourceStreams == b.sourceStreams && a.destinationChannels == b.destinationChannels &&
           a.notes == b.notes;
}

RouteGridRow routeGridRow(const RouteRecord& route)
{
    return {route.enabled ? "1" : "0", wxString::Format("%d", route.sourceChannel), route.sourceStreams,
            route.destinationChannels, route.notes};
}

RouteTableEdit addRoute(ConfigurationPool& pool, const RouteGridRow& row)
{
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    // Checked before anything is appended, because the pool would store the first routes and drop
    // the new last one.
    if (compiler.getRoutes().size() >= static_cast<size_t>(kMaxRoutes))
        return refusal("Route Table Is Full", "Route table is full.", wxArrayString());

    std::vector<RouteGridRow> rows;
    for (const RouteRecord& route : compiler.getRoutes())
        rows.push_back(routeGridRow(route));
    rows.push_back(row);
    // The new row is last, so its label follows from the row count: with 26 stored routes it sits
    // at position 26 and becomes AA.
    const wxString label = RouteCompiler::routeLabel(static_cast<int>(rows.size()) - 1);
    if (!compiler.readRoutesFromGrid(rows, true)) {
        return refusal("Syntax Errors Found",
                       wxString::Format("%d syntax errors found.\n", compiler.getErrorCount()) +
                           "These errors must be fixed before continuing.",
                       compiler.getErrors());
    }
    // The result is ignored because faults in older routes must not block the new one; its own
    // messages are picked out by label. The null output means no route map is written.
    compiler.compile(nullptr);
    const wxArrayString own = messagesOfRoute(compiler, label);
    if (!own.empty()) {
        return refusal("Route Errors Found",
                       wxString::Format("%d errors found in route table.\n", static_cast<int>(own.size())),
                       own);
    }
    compiler.writeRoutesToPool();
    RouteTableEdit edit;
    edit.done = true;
    edit.label = label;
    return edit;
}

RouteTableEdit deleteRoute(ConfigurationPool& pool, const wxString& label)
{
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    std::vector<RouteRecord> routes = compiler.getRoutes();
    for (size_t i = 0; i < routes.size(); ++i) {
        // Upper-casing lets "b" find route B; an empty label matches nothing.
        if (RouteCompiler::routeLabel(static_cast<int>(i)) != label.Upper())
            continue;
        routes.erase(routes.begin() + static_cast<long>(i));
        compiler.setRoutes(routes);
        compiler.writeRoutesToPool();
        RouteTableEdit edit;
        edit.done = true;
        edit.label = RouteCompiler::routeLabel(static_cast<int>(i));
        return edit;
    }
    const wxString known =
        routes.empty() ? wxString("the table has no routes")
        : routes.size() == 1
            ? wxString("the table has route A only")
            : "the table has routes A to " + RouteCompiler::routeLabel(static_cast<int>(routes.size()) - 1);
    return refusal("No Such Route", wxString::Format("There is no route %s: %s.", label, known),
                   wxArrayString());
}

std::vector<RouteDifference> compareRoutes(const std::vector<RouteRecord>& first,
                                           const std::vector<RouteRecord>& second)
{
    // common[i][j]: the longest common subsequence of first[i..] and second[j..] (tables of at
    // most a few hundred routes even when read from hostile files).
    const size_t n = first.size();
    const size_t m = second.size();
    // The extra row and column of zeros stand for an exhausted table, so the i + 1 and j + 1
    // lookups stay in range. Both loops run backwards because a cell needs those later cells
    // first.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;)
            common[i][j] = first[i] == second[j] ? common[i + 1][j + 1] + 1
                                                 : std::max(common[i + 1][j], common[i][j + 1]);
    }
    std::vector<RouteDifference> differences;
    std::vector<size_t> onlyFirst;
    std::vector<size_t> onlySecond;
    // Pairs the unmatched routes of one gap by position. With two from the first table and one
    // from the second, the first pair becomes a changed route and the leftover a difference
    // without a second side.
    const auto flushGap = [&] {
        const size_t paired = std::max(onlyFirst.size(), onlySecond.size());
        for (size_t k = 0; k < paired; ++k) {
            RouteDifference difference;
            if (k < onlyFirst.size()) {
                difference.firstLabel = RouteCompiler::routeLabel(static_cast<int>(onlyFirst[k]));
                difference.first = first[onlyFirst[k]];
            }
            if (k < onlySecond.size()) {
                difference.secondLabel = RouteCompiler::routeLabel(static_cast<int>(onlySecond[k]));
                difference.second = second[onlySecond[k]];
            }
            differences.push_back(difference);
        }
        onlyFirst.clear();
        onlySecond.clear();
    };
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && first[i] == second[j]) {
            // The gap is closed before stepping over the match, so routes on opposite sides of it
            // are never paired.
            flushGap();
            ++i;
            ++j;
        } else if (j >= m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            // Skips the route whose loss keeps the longer match; a tie skips in the first table.
            // For P,Q against Q,P both counts are 1, so P is skipped, Q matches, and P is reported
            // once per table.
            onlyFirst.push_back(i++);
        } else {
            onlySecond.push_back(j++);
        }
    }
    // Routes after the last match have no later match to flush them.
    flushGap();
    return differences;
}
