#pragma once

#include <wx/string.h>

#include "routing/route_compiler.h"

// A route as the compiler keeps it: source channel, streams and destinations as typed in the
// grid, no notes.
inline RouteRecord route(int source, const wxString& streams, const wxString& destinations = "2",
                         bool enabled = true)
{
    RouteRecord record;
    record.enabled = enabled;
    record.sourceChannel = source;
    record.sourceStreams = streams;
    record.destinationChannels = destinations;
    return record;
}
