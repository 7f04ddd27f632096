/*
 * Defines the engineering switch, initially off, and the router's file names.
 */
#include "common/app_globals.h"

bool engineeringMode = false;

const wxString kMetaConfigDeviceName = "\\mconfig.mtb";
const wxString kRouterConfigDeviceName = "\\vqn4.cfg";
const wxString kDriverScriptDeviceName = "\\vqn4.bat";
