/*
 * Defines the settings of a router configuration: their keys, limits, order and default values,
 * which of them are written, and the checksum over the written text. buildConfigurationPool fills
 * an empty pool, and resetToDefaults then gives it usable values. The channel and route counts
 * stored in the pool decide which channel and route items count as active, either by changing the
 * flags (updateActiveItems) or by predicting them (activeAfterUpdate). stampChecksum comes last,
 * after the values are final, because the checksum covers the text they produce.
 */
#include "config/config_schema.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>

#include "common/byte_output_stream.h"
#include "common/crc16.h"
#include "common/line_reader.h"

namespace {

struct HardwareDefaults {
    int irq;
    int ioAddress;
    int handle;
};

// The row is the channel number, so channel 2 gets irq 5, ioAddress 0x3E8 and handle 62. If
// kChannelCount grows without new rows here, the added channels get zeros and the compiler does
// not complain.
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

constexpr std::size_t kStemCount = sizeof kChannelStems / sizeof kChannelStems[0];

// Every channel and route key, made once: each reset and each checksum looks up all of them.
struct ItemKeys {
    wxString channel[kChannelCount][kStemCount];
    wxString route[kMaxRoutes];
};

const ItemKeys& itemKeys()
{
    // Built on the first call, when the stems are read through their pointers, and unchanged
    // afterwards, so references to the keys stay valid.
    static const ItemKeys keys = [] {
        ItemKeys made;
        for (int n = 0; n < kChannelCount; ++n)
            for (std::size_t s = 0; s < kStemCount; ++s)
                made.channel[n][s] = channelKey(*kChannelStems[s], n);
        for (int i = 0; i < kMaxRoutes; ++i)
            made.route[i] = routeKey(i);
        return made;
    }();
    return keys;
}

// The key of channel n's item of that stem (one of kChannelStems); n is 0..5.
const wxString& keyOf(const wxString& stem, int n)
{
    // The search stops at the last stem without comparing it, so a stem missing from kChannelStems
    // would give the key of the last one, Parity. Add a new stem to the table before using it
    // here.
    std::size_t s = 0;
    while (s + 1 < kStemCount && *kChannelStems[s] != stem)
        ++s;
    return itemKeys().channel[n][s];
}

// The texts of a new channel, made once instead of on every reset. They belong to a function:
// a pool may be built before the statics of this file are (for a test's table of cases).
struct NewChannelTexts {
    wxString baudRate = "9600";
    wxString dataBits = "8";
    wxString stopBits = "1";
    wxString parity = "None";
};

const NewChannelTexts& newChannel()
{
    static const NewChannelTexts texts;
    return texts;
}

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

// The order of these calls is the line order in the file. An item added here also needs its stem
// in kChannelStems, or setChannelActive and channelOfKey will pass it by.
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
    // The initial -1 lies outside 0 to 255 on purpose: allowBlank makes it the "not set" value,
    // which is written as empty text. resetChannel stores the same -1.
    auto* eom = new IntConfigItem(channelKey(ConfigKey::EOMChar, n), described("channel %d EOM character", n), -1, 0, 255);
    eom->allowBlank(-1);
    pool.addItem(eom);
    pool.addItem(new IntConfigItem(channelKey(ConfigKey::FrameSize, n), described("channel %d frame size", n), 0, 0, 255));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::Protocol, n), described("channel %d protocol", n),
                                          ConfigWord::Slip,
                                          choices({ConfigWord::Slip, ConfigWord::Modbus, ConfigWord::Custom})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::StreamType, n), described("channel %d stream type", n),
                                          ConfigWord::User, choices({ConfigWord::User, ConfigWord::Trunk})));
    pool.addItem(new StringListConfigItem(
        channelKey(ConfigKey::BaudRate, n), described("channel %d baud rate", n), newChannel().baudRate,
        choices({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::DataBits, n),
                                          described("channel %d data bits", n), newChannel().dataBits,
                                          choices({"7", "8"})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::StopBits, n),
                                          described("channel %d stop bits", n), newChannel().stopBits,
                                          choices({"1", "2"})));
    pool.addItem(new StringListConfigItem(channelKey(ConfigKey::Parity, n), described("channel %d parity", n),
                                          newChannel().parity, choices({"None", "Even", "Odd"})));
}

void setChannelActive(ConfigurationPool& pool, int n, bool active)
{
    for (const wxString& key : itemKeys().channel[n])
        setPoolActive(pool, key, active);
}

// Puts all sixteen items of one channel back to their defaults and makes them active, even for a
// channel beyond the channel count; updateActiveItems switches those off again.
void resetChannel(ConfigurationPool& pool, int n, bool enabled)
{
    setPoolInt(pool, keyOf(ConfigKey::IRQ, n), kHardware[n].irq);
    setPoolInt(pool, keyOf(ConfigKey::IOAddress, n), kHardware[n].ioAddress);
    setPoolInt(pool, keyOf(ConfigKey::Handle, n), kHardware[n].handle);
    setPoolInt(pool, keyOf(ConfigKey::Enable, n), enabled ? 1 : 0);
    setPoolText(pool, keyOf(ConfigKey::Name, n), wxString());
    setPoolText(pool, keyOf(ConfigKey::Application, n), wxString());
    setPoolInt(pool, keyOf(ConfigKey::SID, n), 0);
    setPoolText(pool, keyOf(ConfigKey::Protocol, n), ConfigWord::Slip);
    setPoolText(pool, keyOf(ConfigKey::StreamType, n), ConfigWord::User);
    setPoolInt(pool, keyOf(ConfigKey::CharTimer, n), 0);
    setPoolInt(pool, keyOf(ConfigKey::FrameSize, n), 0);
    setPoolInt(pool, keyOf(ConfigKey::EOMChar, n), -1);
    setPoolText(pool, keyOf(ConfigKey::BaudRate, n), newChannel().baudRate);
    setPoolText(pool, keyOf(ConfigKey::StopBits, n), newChannel().stopBits);
    setPoolText(pool, keyOf(ConfigKey::Parity, n), newChannel().parity);
    setPoolText(pool, keyOf(ConfigKey::DataBits, n), newChannel().dataBits);
    setChannelActive(pool, n, true);
}

} // namespace

wxString channelKey(const wxString& stem, int channel)
{
    return stem + bytesToText(std::to_string(channel));
}

wxString routeKey(int index)
{
    return ConfigKey::Route + bytesToText(std::to_string(index));
}

// Compares with the complete prebuilt keys instead of reading the number at the end, because route
// keys end in a number as well. A key that belongs to no channel gives -1.
int channelOfKey(const wxString& key)
{
    for (int n = 0; n < kChannelCount; ++n) {
        const auto& keys = itemKeys().channel[n];
        if (std::find(std::begin(keys), std::end(keys), key) != std::end(keys))
            return n;
    }
    return -1;
}

bool isRouteTableKey(const wxString& key)
{
    if (key == ConfigKey::RouteCount)
        return true;
    const auto& keys = itemKeys().route;
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Counts in base 26 with A as zero, with one letter below 26: 25 is "Z", 26 is "BA" (26 / 26 = 1,
// 26 % 26 = 0) and 52 is "CA". Two letters reach up to index 675, "ZZ".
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
    // The initial 0 here and for the channel count is below the minimum of 1; resetToDefaults
    // stores values that are in range.
    pool.addItem(new IntConfigItem(ConfigKey::FileFormat, "file format version", 0, 1, 1));
    pool.addItem(new IntConfigItem(ConfigKey::ChannelCount, "number of available channels", 0, 1, kChannelCount));
    pool.addItem(new IntConfigItem(ConfigKey::RouteCount, "number of routes", 0, 0, kMaxRoutes));
    for (int i = 0; i < kMaxRoutes; ++i)
        pool.addItem(new StringConfigItem(routeKey(i), "route " + routeItemLabel(i), "", 0, 255));
    for (int n = 0; n < kChannelCount; ++n)
        addChannelItems(pool, n);
    // This item must stay the last one added, because computeConfigurationChecksum takes the last
    // line of the text for the checksum line.
    auto* checksum = new StringConfigItem(ConfigKey::CheckSum, "file checksum", "", 0, 255);
    checksum->setPattern("(^$)|([0-9a-zA-Z]{4})", "Expected a 32-bit hexadecimal number", 0);
    pool.addItem(checksum);
}

// With onlyUnusedChannels and a channel count of 4, only channels 4 and 5 are reset, with Enable
// 0, and the rest of the pool and its modified state stay as they are. Otherwise every channel is
// reset with Enable 1, and the defaults become the saved values. The clamp keeps the first index
// within the tables whatever count is stored.
void resetToDefaults(ConfigurationPool& pool, bool onlyUnusedChannels)
{
    const int first = onlyUnusedChannels
                          ? std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount)
                          : 0;
    for (int n = first; n < kChannelCount; ++n)
        resetChannel(pool, n, !onlyUnusedChannels);
    if (onlyUnusedChannels)
        return;

    // The routes are switched off here because updateActiveItems only ever switches routes on.
    for (const wxString& key : itemKeys().route) {
        setPoolText(pool, key, wxString());
        setPoolActive(pool, key, false);
    }
    setPoolInt(pool, ConfigKey::RouteCount, 0);
    setPoolText(pool, ConfigKey::Description, wxString());
    setPoolText(pool, ConfigKey::FirmwareVersion, wxString());
    setPoolText(pool, ConfigKey::Serial, wxString());
    setPoolInt(pool, ConfigKey::FileFormat, 1);
    setPoolInt(pool, ConfigKey::ChannelCount, kChannelCount);
    setPoolText(pool, ConfigKey::CheckSum, wxString());
    pool.setUnmodified();
}

// Works in one direction for each kind: channels from the count upwards are switched off, routes
// below the count are switched on. The other flags keep their state, so a channel switched off
// earlier comes back through resetChannel.
void updateActiveItems(ConfigurationPool& pool)
{
    const int channels = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int n = channels; n < kChannelCount; ++n)
        setChannelActive(pool, n, false);
    const int routes = std::clamp(poolInt(pool, ConfigKey::RouteCount), 0, kMaxRoutes);
    for (int i = 0; i < routes; ++i)
        setPoolActive(pool, itemKeys().route[i], true);
}

namespace {

// Whether an item is written once the active flags follow the counts (updateActiveItems), worked
// out without changing the pool.
std::function<bool(const ConfigurationItem&)> activeAfterUpdate(const ConfigurationPool& pool)
{
    // Must follow the same rules as updateActiveItems, or the checksum would cover other lines
    // than the file holds. A key not in the pool adds a null pointer, which matches no item.
    std::vector<const ConfigurationItem*> inactive, active;
    const int channels = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int n = channels; n < kChannelCount; ++n)
        for (const wxString& key : itemKeys().channel[n])
            inactive.push_back(pool.findItem(key));
    const int routes = std::clamp(poolInt(pool, ConfigKey::RouteCount), 0, kMaxRoutes);
    for (int i = 0; i < routes; ++i)
        active.push_back(pool.findItem(itemKeys().route[i]));
    // std::less gives unrelated pointers a total order, which the plain < operator does not
    // promise; the binary search must use the same order as the sort.
    std::sort(inactive.begin(), inactive.end(), std::less<>());
    std::sort(active.begin(), active.end(), std::less<>());
    return [inactive = std::move(inactive), active = std::move(active)](const ConfigurationItem& item) {
        const auto listed = [&item](const std::vector<const ConfigurationItem*>& items) {
            return std::binary_search(items.begin(), items.end(), &item, std::less<>());
        };
        // An item in neither list, such as the description, keeps its own flag. The lists hold
        // pointers into the pool, so the function must not be used after the pool is gone.
        return listed(active) || (item.isActive() && !listed(inactive));
    };
}

} // namespace

// Writes the text to memory as it would look after updateActiveItems, then runs the CRC over its
// lines, header lines included. The result is 0 to 0xFFFF, so -1 can stand for a failed write.
long computeConfigurationChecksum(const ConfigurationPool& pool)
{
    ByteOutputStream text;
    if (!pool.writeItemsToStream(text, activeAfterUpdate(pool))) {
        wxLogDebug("Memory allocation error");
        return -1;
    }

    // The lines are taken as bytes: the text holds one byte per character, so trimming and
    // comparing bytes is trimming and comparing the characters.
    std::uint16_t crc = kCrc16Initial;
    wxMemoryInputStream input(text.bytes().data(), text.bytes().size());
    LineReader reader(input);
    std::string line;
    const std::string checksumPrefix = textToBytes(ConfigKey::CheckSum + "=");
    while (reader.readLineBytes(line)) {
        trimRightBytes(line);
        // Tested after the read, so the last line is dropped before it reaches the CRC; a checksum
        // cannot cover itself.
        if (reader.atEnd())
            break; // the last line is the checksum line itself
        if (line.compare(0, checksumPrefix.size(), checksumPrefix) == 0)
            continue;
        // Only the trimmed bytes go in, with nothing for the line breaks, and the CRC carries on
        // from one line to the next.
        crc = crc16Update(crc, line.data(), line.size());
    }
    return crc;
}

void stampChecksum(ConfigurationPool& pool)
{
    // The flags are changed first so that a following writeValuesToStream puts out the same items
    // the checksum covers. Storing the result does not make it stale, since its own line is left
    // out, but changing another written value does.
    updateActiveItems(pool);
    setPoolText(pool, ConfigKey::CheckSum, formatChecksum(computeConfigurationChecksum(pool)));
}

wxString formatChecksum(long checksum)
{
    // Four is the least width, filled with zeros: 0x2A becomes "002a". The buffer has room for the
    // 16 digits of a 64-bit long and the terminator.
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%04lx", checksum);
    return bytesToText(digits, static_cast<std::size_t>(length));
}
