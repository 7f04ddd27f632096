#include "app/config_tool_app.h"

wxIMPLEMENT_APP(ConfigToolApp);
