#include "config/config_schema.h"

#include <algorithm>
#include <functional>
#include <new>
#include <unordered_set>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>

#include "common/crc16.h"
#include "common/line_reader.h"

namespace {

struct HardwareDefaults {
    int irq;
    int ioAddress;
    int handle;
};

constexpr HardwareDefaults kHardware[kChannelCount] = {
    {4, 0x3F8, 60}, {3, 0x2F8, 61}, {5, 0x3E8, 62}, {7, 0x2E8, 63}, {10, 0x2D0, 64}, {11, 0x2E0, 65},
};

// The sixteen per-channel stems, in file order.
const wxString* const kChannelStems[] = {
    &ConfigKey::IRQ,      &ConfigKey::IOAddress,  &ConfigKey::Handle,    &ConfigKey::Enable,
    &ConfigKey::Name,     &ConfigKey::Application, &ConfigKey::SID,      &ConfigKey::CharTimer,
    &ConfigKey::EOMChar,  &ConfigKey::FrameSize,  &ConfigKey::Protocol,  &ConfigKey::StreamType,
    &ConfigKey::BaudRate, &ConfigKey::DataBits,   &ConfigKey::StopBits,  &ConfigKey::Parity,
};

wxArrayString choices(std::initializer_list<wxString> texts)
{
    wxArrayString list;
    for (const wxString& text : texts)
        list.Add(text);
    return list;
}

wxString described(const char* format, int channel)
{
    return wxString::Format(format, channel);
}

void addChannelItems(ConfigurationPool& pool, int n)
{
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::IRQ, n), described("channel %d IRQ line", n), 0, 0, 32));
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::IOAddress, n), described("channel %d IO address", n), 0, 0, 65535));
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::Handle, n), described("channel %d driver handle", n), 0, 0, 255));
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::Enable, n), described("channel %d enable", n), 0, 0, 1));
    pool.addItem(new StringConfigItem(channelKey(ConfigKey::Name, n), described("channel %d name", n), "", 0, 80));
    pool.addItem(new StringConfigItem(channelKey(ConfigKey::Application, n), described("channel %d application", n), "", 0, 80));
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::SID, n), described("channel %d SID", n), 0, 0, 255));
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::CharTimer, n), described("channel %d character timer", n), 0, 0, 255));
    auto* eom = new IntConfigItem(channelKey(ConfigKey::EOMChar, n), described("channel %d EOM character", n), -1, 0, 255);
    eom->allowBlank(-1);
    pool.addItem(eom);
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::FrameSize, n), described("channel %d frame size", n), 0, 0, 255));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::Protocol, n), described("channel %d protocol", n),
                                          ConfigWord::Slip,
                                          choices({ConfigWord::Slip, ConfigWord::Modbus, ConfigWord::Custom})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::StreamType, n), described("channel %d stream type", n),
                                          ConfigWord::User, choices({ConfigWord::User, ConfigWord::Trunk})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::BaudRate, n), described("channel %d baud rate", n), "9600",
                                          choices({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::DataBits, n), described("channel %d data bits", n), "8",
                                          choices({"7", "8"})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::StopBits, n), described("channel %d stop bits", n), "1",
                                          choices({"1", "2"})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::Parity, n), described("channel %d parity", n), "None",
                                          choices({"None", "Even", "Odd"})));
}

void setChannelActive(ConfigurationPool& pool, int n, bool active)
{
    for (const wxString* stem : kChannelStems)
        setPoolActive(pool, channelKey(*stem, n), active);
}

void resetChannel(ConfigurationPool& pool, int n, bool enabled)
{
    setPoolInt(pool, channelKey(ConfigKey::IRQ, n), kHardware[n].irq);
    setPoolInt(pool, channelKey(ConfigKey::IOAddress, n), kHardware[n].ioAddress);
    setPoolInt(pool, channelKey(ConfigKey::Handle, n), kHardware[n].handle);
    setPoolInt(pool, channelKey(ConfigKey::Enable, n), enabled ? 1 : 0);
    setPoolText(pool, channelKey(ConfigKey::Name, n), "");
    setPoolText(pool, channelKey(ConfigKey::Application, n), "");
    setPoolInt(pool, channelKey(ConfigKey::SID, n), 0);
    setPoolText(pool, channelKey(ConfigKey::Protocol, n), ConfigWord::Slip);
    setPoolText(pool, channelKey(ConfigKey::StreamType, n), ConfigWord::User);
    setPoolInt(pool, channelKey(ConfigKey::CharTimer, n), 0);
    setPoolInt(pool, channelKey(ConfigKey::FrameSize, n), 0);
    setPoolInt(pool, channelKey(ConfigKey::EOMChar, n), -1);
    setPoolText(pool, channelKey(ConfigKey::BaudRate, n), "9600");
    setPoolText(pool, channelKey(ConfigKey::StopBits, n), "1");
    setPoolText(pool, channelKey(ConfigKey::Parity, n), "None");
    setPoolText(pool, channelKey(ConfigKey::DataBits, n), "8");
    setChannelActive(pool, n, true);
}

} // namespace

wxString channelKey(const wxString& stem, int channel)
{
    return wxString::Format("%s%d", stem, channel);
}

wxString routeKey(int index)
{
    return wxString::Format("%s%d", ConfigKey::Route, index);
}

int channelOfKey(const wxString& key)
{
    for (int n = 0; n < kChannelCount; ++n) {
        for (const wxString* stem : kChannelStems) {
            if (key == channelKey(*stem, n))
                return n;
        }
    }
    return -1;
}

bool isRouteTableKey(const wxString& key)
{
    if (key == ConfigKey::RouteCount)
        return true;
    for (int i = 0; i < kMaxRoutes; ++i) {
        if (key == routeKey(i))
            return true;
    }
    return false;
}

wxString routeItemLabel(int index)
{
    if (index < 26)
        return wxString(wxUniChar('A' + index));
    return wxString(wxUniChar('A' + index / 26)) + wxString(wxUniChar('A' + index % 26));
}

void buildConfigurationPool(ConfigurationPool& pool)
{
    pool.addHeaderLine("");
    pool.addHeaderLine(" Vesk Linkora Stream Router Configuration File");
    pool.addHeaderLine("");

    pool.addItem(new StringConfigItem(ConfigKey::Description, "configuration description", "", 0, 255));
    pool.addItem(new StringConfigItem(ConfigKey::FirmwareVersion, "device firmware version", "", 0, 50));
    pool.addItem(new StringConfigItem(ConfigKey::Serial, "device serial number", "", 0, 6));
    pool.addItem(new IntConfigItem(ConfigKey::FileFormat, "file format version", 0, 1, 1));
    pool.addItem(new IntConfigItem(ConfigKey::ChannelCount, "number of available channels", 0, 1, kChannelCount));
    pool.addItem(new IntConfigItem(ConfigKey::RouteCount, "number of routes", 0, 0, kMaxRoutes));
    for (int i = 0; i < kMaxRoutes; ++i)
        pool.addItem(new StringConfigItem(routeKey(i), "route " + routeItemLabel(i), "", 0, 255));
    for (int n = 0; n < kChannelCount; ++n)
        addChannelItems(pool, n);
    auto* checksum = new StringConfigItem(ConfigKey::CheckSum, "file checksum", "", 0, 255);
    checksum->setPattern("(^$)|([0-9a-zA-Z]{4})", "Expected a 32-bit hexadecimal number", 0);
    pool.addItem(checksum);
}

void resetToDefaults(ConfigurationPool& pool, bool onlyUnusedChannels)
{
    const int first = onlyUnusedChannels
                          ? std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount)
                          : 0;
    for (int n = first; n < kChannelCount; ++n)
        resetChannel(pool, n, !onlyUnusedChannels);
    if (onlyUnusedChannels)
        return;

    for (int i = 0; i < kMaxRoutes; ++i) {
        setPoolText(pool, routeKey(i), "");
        setPoolActive(pool, routeKey(i), false);
    }
    setPoolInt(pool, ConfigKey::RouteCount, 0);
    setPoolText(pool, ConfigKey::Description, "");
    setPoolText(pool, ConfigKey::FirmwareVersion, "");
    setPoolText(pool, ConfigKey::Serial, "");
    setPoolInt(pool, ConfigKey::FileFormat, 1);
    setPoolInt(pool, ConfigKey::ChannelCount, kChannelCount);
    setPoolText(pool, ConfigKey::CheckSum, "");
    pool.setUnmodified();
}

void updateActiveItems(ConfigurationPool& pool)
{
    const int channels = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int n = channels; n < kChannelCount; ++n)
        setChannelActive(pool, n, false);
    const int routes = std::clamp(poolInt(pool, ConfigKey::RouteCount), 0, kMaxRoutes);
    for (int i = 0; i < routes; ++i)
        setPoolActive(pool, routeKey(i), true);
}

namespace {

// Whether an item is written once the active flags follow the counts (updateActiveItems), worked
// out without changing the pool.
std::function<bool(const ConfigurationItem&)> activeAfterUpdate(const ConfigurationPool& pool)
{
    std::unordered_set<wxString, wxStringHash, wxStringEqual> inactive, active;
    const int channels = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int n = channels; n < kChannelCount; ++n)
        for (const wxString* stem : kChannelStems)
            inactive.insert(channelKey(*stem, n));
    const int routes = std::clamp(poolInt(pool, ConfigKey::RouteCount), 0, kMaxRoutes);
    for (int i = 0; i < routes; ++i)
        active.insert(routeKey(i));
    return [inactive = std::move(inactive), active = std::move(active)](const ConfigurationItem& item) {
        const wxString key = item.getKey();
        return active.count(key) != 0 || (item.isActive() && inactive.count(key) == 0);
    };
}

} // namespace

long computeConfigurationChecksum(const ConfigurationPool& pool)
{
    wxMemoryOutputStream text;
    if (!pool.writeItemsToStream(text, activeAfterUpdate(pool)))
        wxLogDebug("writeValuesToStream failed.");

    std::vector<char> buffer;
    try {
        buffer.resize(text.GetLength());
    } catch (const std::bad_alloc&) {
        wxLogDebug("Memory allocation error");
        return -1;
    }
    text.CopyTo(buffer.data(), buffer.size());

    std::uint16_t crc = kCrc16Initial;
    wxMemoryInputStream input(buffer.data(), buffer.size());
    LineReader reader(input);
    wxString line;
    const wxString checksumPrefix = ConfigKey::CheckSum + "=";
    while (reader.readLine(line)) {
        line = trimRight(line);
        if (reader.atEnd())
            break; // the last line is the checksum line itself
        if (line.StartsWith(checksumPrefix))
            continue;
        const std::string bytes = textToBytes(line);
        crc = crc16Update(crc, bytes.data(), bytes.size());
    }
    return crc;
}

void stampChecksum(ConfigurationPool& pool)
{
    updateActiveItems(pool);
    setPoolText(pool, ConfigKey::CheckSum, formatChecksum(computeConfigurationChecksum(pool)));
}

wxString formatChecksum(long checksum)
{
    return wxString::Format("%04lx", checksum);
}
