#pragma once

#include <wx/string.h>

// Set once from the command line at start-up ("-e" / "--engineering") and only read afterwards:
// it shows the build number, progress logs and previews of the files written.
extern bool engineeringMode;

// Names of the three files the tool keeps on the router.
extern const wxString kMetaConfigDeviceName;   // the meta-configuration, read back by Read
extern const wxString kRouterConfigDeviceName; // read by the router process
extern const wxString kDriverScriptDeviceName; // starts the channel drivers and the router
