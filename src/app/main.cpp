#include "app/mux_config.h"

wxIMPLEMENT_APP(MUXConfig);
