#pragma once

#include <wx/arrstr.h>

// The serial ports of this computer, sorted ascending in plain string order: devices the
// kernel registered with hardware behind them (phantom legacy ports left out).
wxArrayString listSystemSerialPorts();
