/*
 * Builds the opening part of the router's configuration text in memory from the pool's settings
 * and hands it over in one write, ending with a section header whose lines the caller must append
 * next.
 */
#include "output/router_config.h"

#include <algorithm>

#include "config/config_schema.h"
#include "output/output_text.h"

namespace {

// "channel slot" "0" "handle" then "U sid" for a channel carrying one user stream, else "T".
wxString portLine(const ConfigurationPool& pool, int slot)
{
    wxString line = decimalText(slot + 1) + L" 0 " + poolText(pool, channelKey(ConfigKey::Handle, slot)) + " ";
    // With handle 5 and SID 12, slot 0 gives "1 0 5 U 12" for a user stream and "1 0 5 T"
    // otherwise.
    if (poolText(pool, channelKey(ConfigKey::StreamType, slot)) == ConfigWord::User)
        line += "U " + poolText(pool, channelKey(ConfigKey::SID, slot));
    else
        line += "T";
    return line;
}

} // namespace

bool writeRouterConfiguration(const ConfigurationPool& pool, wxOutputStream& output, const wxDateTime& now)
{
    const wxString rule = ";" + wxString('-', 73);
    DeviceTextLines lines;
    lines.add(rule);
    lines.add("; VQN4 Router Configuration File.");
    lines.add(";");
    lines.add(wxString("; ") + kGeneratedOnText + formatGenerationDate(now));
    lines.add(";");
    lines.add("; Do not manually edit this file, changes will not be preserved");
    lines.add("; by the router configuration tool");
    lines.add(rule);
    lines.add();
    lines.add("[PortMap]");
    // Clamping keeps every slot within the channels that exist; a negative count leaves the
    // section empty.
    const int slots = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int slot = 0; slot < slots; ++slot) {
        // Skipped slots leave gaps in the numbering, so each line keeps the channel number that
        // route lines use.
        if (poolInt(pool, channelKey(ConfigKey::Enable, slot)) != 0)
            lines.add(portLine(pool, slot));
    }
    lines.add();
    lines.add("[RouteMap]");
    return lines.writeTo(output);
}
