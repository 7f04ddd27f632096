/*
 * Turns the configuration pool into a DOS batch script that starts one driver per enabled channel
 * and then the router. Each channel's settings become one command line, with the character timer
 * converted to driver ticks on the way. The lines gather in memory and reach the output stream in
 * a single write at the end, so the result tells whether the whole script went out.
 */
#include "output/driver_script.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "common/app_globals.h"
#include "common/line_reader.h"
#include "config/config_schema.h"
#include "output/output_text.h"

namespace {

constexpr std::int64_t kMicrosecondsPerTick = 833;
constexpr int kMaxTicks = 255;

wxString channelText(const ConfigurationPool& pool, const wxString& stem, int slot)
{
    return poolText(pool, channelKey(stem, slot));
}

// The leading decimal number of a text, as the C library reads it (0 when there is none),
// kept within int.
std::int64_t decimalValue(const wxString& text)
{
    const std::string bytes = textToBytes(text);
    const long long value = std::strtoll(bytes.c_str(), nullptr, 10);
    // "99999999999" becomes 2147483647. The bound also keeps the tick calculation within 64 bits:
    // 12 bits times that timer times 1000000 is about 2.6e16.
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

bool isSlip(const ConfigurationPool& pool, int slot)
{
    return channelText(pool, ConfigKey::Protocol, slot) == ConfigWord::Slip;
}

// The arguments go by position, so their order matters. A pad channel can give "tc-pad h1 3f8 4
// 9600 n 8 1 e13 t6 f128"; a SLIP line ends after the stop bits.
wxString driverLine(const ConfigurationPool& pool, int slot)
{
    const bool slip = isSlip(pool, slot);
    const unsigned ioAddress = static_cast<unsigned>(poolInt(pool, channelKey(ConfigKey::IOAddress, slot)));
    const wxString parity = channelText(pool, ConfigKey::Parity, slot);

    wxString line = slip ? "tc-slip " : "tc-pad ";
    line += channelText(pool, ConfigKey::Handle, slot) + " ";
    line += hexText(ioAddress) + L" ";
    line += channelText(pool, ConfigKey::IRQ, slot) + " ";
    line += channelText(pool, ConfigKey::BaudRate, slot) + " ";
    line += parity.Left(1).Lower() + " ";
    line += channelText(pool, ConfigKey::DataBits, slot) + " ";
    line += channelText(pool, ConfigKey::StopBits, slot) + " ";
    if (slip)
        return line;

    const wxString eom = channelText(pool, ConfigKey::EOMChar, slot);
    // Without an end character the whole argument is left out, rather than written as a bare "e".
    if (!eom.empty())
        line += "e" + eom + " ";
    line += L"t" + decimalText(characterTimerTicks(pool, slot)) + L" ";
    line += "f" + channelText(pool, ConfigKey::FrameSize, slot);
    return line;
}

} // namespace

int characterTimerTicks(const ConfigurationPool& pool, int slot)
{
    if (slot < 0 || slot >= kChannelCount)
        return 1;
    // Bits per character, start bit included. The texts are compared exactly: any parity but
    // "None" adds a bit, any stop bits but "1" count as 2, any data bits but "7" as 8.
    const std::int64_t bits = 1 + (channelText(pool, ConfigKey::Parity, slot) == "None" ? 0 : 1) +
                              (channelText(pool, ConfigKey::StopBits, slot) == "1" ? 1 : 2) +
                              (channelText(pool, ConfigKey::DataBits, slot) == "7" ? 7 : 8);
    const std::int64_t baud = decimalValue(channelText(pool, ConfigKey::BaudRate, slot));
    const std::int64_t timer = decimalValue(channelText(pool, ConfigKey::CharTimer, slot));
    // A rate of zero would make the duration endless; the longest timer the driver takes is
    // the nearest to that.
    if (baud <= 0)
        return kMaxTicks;
    // Multiplying before dividing keeps the precision. With 10 bits, a timer of 4 and 9600 baud,
    // 40000000 / 7996800 gives 5, plus one is 6.
    const std::int64_t ticks = bits * timer * 1000000 / (kMicrosecondsPerTick * baud) + 1;
    return static_cast<int>(std::min<std::int64_t>(ticks, kMaxTicks));
}

bool writeDriverScript(const ConfigurationPool& pool, wxOutputStream& output, const wxDateTime& now)
{
    DeviceTextLines lines;
    lines.add("@echo off");
    lines.add("::");
    lines.add(":: VQN4 Channel driver and router process execution script");
    lines.add("::");
    lines.add(wxString(":: ") + kGeneratedOnText + formatGenerationDate(now));
    lines.add("::");
    lines.add(":: Do not manually edit this file, changes will not be preserved");
    lines.add(":: by the router configuration tool");
    lines.add("::");
    lines.add();
    lines.add("set error=");
    lines.add("timer");
    lines.add();
    // The count comes from the configuration, so it is held to the slots that exist.
    const int slots = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int slot = 0; slot < slots; ++slot) {
        // A disabled slot is skipped without renumbering, so later channels still read their own
        // keys.
        if (poolInt(pool, channelKey(ConfigKey::Enable, slot)) == 0)
            continue;
        lines.add(driverLine(pool, slot));
        // The test holds for exit code 1 or higher; the first driver that fails ends the run
        // before the router starts.
        lines.add("if errorlevel=1 goto err");
        lines.add("call goodtone.bat");
        lines.add();
    }
    lines.add("srmux " + kRouterConfigDeviceName);
    lines.add("if errorlevel=1 goto err");
    // Without this jump a successful run would fall through into the error branch.
    lines.add("goto exit");
    lines.add();
    lines.add(":err");
    lines.add("set error=on");
    lines.add("call failtone.bat");
    lines.add();
    lines.add(":exit");
    return lines.writeTo(output);
}
