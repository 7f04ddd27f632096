#pragma once

#include <wx/datetime.h>
#include <wx/stream.h>

#include "config/config_pool.h"

// Writes the driver execution script ("\vqn4.bat") for the configuration in the pool: the
// comment header dated now, one driver start per enabled channel slot below "ChannelCount"
// ("tc-slip" for SLIP channels, "tc-pad" for the others), then the start of the router process.
// Every line ends with CR LF. True when the stream took every byte.
bool writeDriverScript(const ConfigurationPool& pool, wxOutputStream& output,
                       const wxDateTime& now = wxDateTime::Now());

// The "tc-pad" timer argument of a channel slot (0..5): its character timer, given in
// character times, as a count of 833-microsecond ticks, plus one, at most 255. A slot outside
// 0..5 gives 1, as does a timer of 0.
int characterTimerTicks(const ConfigurationPool& pool, int slot);
