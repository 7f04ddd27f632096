#pragma once

#include <optional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "routing/route_compiler.h"

// The route table of a configuration edited one route at a time, with the checks of the route
// setup window, and two route tables compared route by route.

// The cells a route shows in the route setup grid.
RouteGridRow routeGridRow(const RouteRecord& route);

// What an edit of the stored route table came to.
struct RouteTableEdit {
    bool done = false;
    wxString label; // the label of the route added or deleted
    // When refused: the caption and text of the box the route setup window shows, and the
    // messages its details list.
    wxString caption;
    wxString message;
    wxArrayString messages;
};

// Appends a route typed as one row of the grid and stores the table, as OK in the route setup
// window does: every row must pass the syntax check ("Syntax Errors Found"). A route that
// Verify would find in error is refused as well ("Route Errors Found", its message), so an edit
// never adds a route that Save and Write refuse; messages of other routes do not stop it.
RouteTableEdit addRoute(ConfigurationPool& pool, const RouteGridRow& row);

// Deletes the route of a label ("A".."Z", "AA".."AZ") and stores the table; the routes after it
// take the labels of their new positions.
RouteTableEdit deleteRoute(ConfigurationPool& pool, const wxString& label);

// A route that only one table has, or that differs between them. The labels are those of each
// table; a side without a route is empty.
struct RouteDifference {
    wxString firstLabel;
    wxString secondLabel;
    std::optional<RouteRecord> first;
    std::optional<RouteRecord> second;
};

// The differences between two route tables, route by route: the routes both have in the same
// order are matched first (a longest common subsequence), so a route inserted or deleted shows as
// that one route and not as every route after it. Between two matched routes, a route of each
// table is paired as one changed route, the rest as routes of one table only.
std::vector<RouteDifference> compareRoutes(const std::vector<RouteRecord>& first,
                                           const std::vector<RouteRecord>& second);

bool operator==(const RouteRecord& a, const RouteRecord& b);
inline bool operator!=(const RouteRecord& a, const RouteRecord& b)
{
    return !(a == b);
}
