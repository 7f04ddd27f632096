#pragma once

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/stream.h>

#include "config/config_pool.h"

// The three files a configuration write sends, generated from the pool in the order the Write
// command makes them: the router configuration file (header and port map, then the compiled
// route map), the driver execution script, then the configuration checksum stored in "CheckSum"
// and the meta-configuration. The two dated files carry `now`.
//
// False when the route table does not compile: its messages are then in *routeErrors (when given)
// and nothing but part of the router configuration has been written.
bool writeConfigurationFiles(ConfigurationPool& pool, wxOutputStream& routerConfig, wxOutputStream& driverScript,
                             wxOutputStream& metaConfig, wxArrayString* routeErrors = nullptr,
                             const wxDateTime& now = wxDateTime::Now());

// What Save and Write say when the route table does not compile.
extern const wxString kRouteTableInvalidCaption;
extern const wxString kRouteTableInvalidText;
