#pragma once

#include <wx/datetime.h>
#include <wx/stream.h>

#include "config/config_pool.h"

// Writes the start of the router configuration file ("\vqn4.cfg") for the configuration in the
// pool: the comment header dated now, the "[PortMap]" section with one line per enabled channel
// slot below "ChannelCount", and the "[RouteMap]" section header. RouteCompiler::compile then
// appends the route lines to the same stream. Every line ends with CR LF. True when the stream
// took every byte.
bool writeRouterConfiguration(const ConfigurationPool& pool, wxOutputStream& output,
                              const wxDateTime& now = wxDateTime::Now());
