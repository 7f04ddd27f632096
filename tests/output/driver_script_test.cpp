/*
 * Checks the batch script generated from a configuration pool, line by line, and the tick
 * calculation behind its timer argument. A test changes settings in the default pool, has the
 * script written to memory, and splits it into lines, which also verifies the line ends. The
 * script is a fixed header, a group of four lines for each enabled channel, and a fixed tail that
 * starts the router. The helpers check the fixed parts, so that most tests compare only the driver
 * lines.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "output/device_text.h"
#include "output/driver_script.h"

namespace {

// Passed to the writer in place of the current time, so that the timestamp line in kHeader can be
// compared exactly; the two must be changed together.
const wxDateTime kWhen(14, wxDateTime::Dec, 2026, 10, 25, 56);

const std::vector<std::string> kHeader = {
    "@echo off",
    "::",
    ":: VQN4 Channel driver and router process execution script",
    "::",
    ":: This file was automatically generated on Mon Dec 14 10:25:56 2026",
    "::",
    ":: Do not manually edit this file, changes will not be preserved",
    ":: by the router configuration tool",
    "::",
    "",
    "set error=",
    "timer",
    "",
};

// Every driver line jumps to the err label on failure, so the label must stay in the tail even
// when no channel is enabled. The goto exit keeps a successful run from falling into the error
// block.
const std::vector<std::string> kTail = {
    "srmux \\vqn4.cfg", "if errorlevel=1 goto err", "goto exit", "", ":err", "set error=on", "call failtone.bat", "",
    ":exit",
};

// Tests set up the pool first and then call driverLines, or writeLines where the entire script is
// to be compared. Each call writes the script afresh from the pool's current state.
class DriverScriptTest : public DefaultPoolTest {
protected:
    std::vector<std::string> writeLines()
    {
        wxMemoryOutputStream output;
        EXPECT_TRUE(writeDriverScript(pool, output, kWhen));
        return crLfLines(writtenBytes(output));
    }

    // The driver lines between the header and the router start, checking the three lines that
    // follow each of them.
    std::vector<std::string> driverLines()
    {
        const std::vector<std::string> lines = writeLines();
        EXPECT_GE(lines.size(), kHeader.size() + kTail.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + kHeader.size()), kHeader);
        EXPECT_EQ(std::vector<std::string>(lines.end() - kTail.size(), lines.end()), kTail);
        std::vector<std::string> drivers;
        // Steps through groups of four between header and tail. With 13 header lines, 9 tail lines
        // and five drivers there are 42 lines, so groups start at 13, 17, 21, 25 and 29, and the
        // last ends right before the tail at 33.
        for (std::size_t i = kHeader.size(); i + 4 <= lines.size() - kTail.size(); i += 4) {
            drivers.push_back(lines[i]);
            EXPECT_EQ(lines[i + 1], "if errorlevel=1 goto err");
            EXPECT_EQ(lines[i + 2], "call goodtone.bat");
            EXPECT_EQ(lines[i + 3], "");
        }
        // The loop skips an incomplete group at the end, so stray lines there would go unnoticed
        // without this check.
        EXPECT_EQ((lines.size() - kHeader.size() - kTail.size()) % 4, 0u);
        return drivers;
    }

    // Channel slot 1 as "Custom" with 19200 baud, even parity, 7 data bits, 1 stop bit.
    void customSecondChannel()
    {
        // The end-of-message character is left at its default here, and tests that want an e
        // argument set it themselves.
        setChannel(ConfigKey::Protocol, 1, "Custom");
        setChannel(ConfigKey::BaudRate, 1, "19200");
        setChannel(ConfigKey::Parity, 1, "Even");
        setChannel(ConfigKey::DataBits, 1, "7");
        setChannel(ConfigKey::CharTimer, 1, "2");
        setChannel(ConfigKey::FrameSize, 1, "64");
    }
};

TEST_F(DriverScriptTest, SlipAndPadDriverLines)
{
    customSecondChannel();
    setChannel(ConfigKey::EOMChar, 1, "13");
    setChannel(ConfigKey::Protocol, 2, "MODBUS");
    setChannel(ConfigKey::Parity, 2, "Odd");
    setChannel(ConfigKey::StopBits, 2, "2");
    setChannel(ConfigKey::IOAddress, 2, "65535");
    setChannel(ConfigKey::EOMChar, 2, "0");
    // SLIP takes no character layer arguments, whatever is set.
    setChannel(ConfigKey::EOMChar, 3, "10");
    setChannel(ConfigKey::CharTimer, 3, "9");
    setChannel(ConfigKey::FrameSize, 3, "9");
    setChannel(ConfigKey::Enable, 4, "0");

    // The first number is 60 plus the slot, not a running count: with slot 4 disabled, 63 is
    // followed by 65. Addresses are in hex, so 65535 becomes ffff. An EOM of 0 is a real value and
    // gives e0, and slip lines keep a trailing space where tc-pad has its extra arguments.
    EXPECT_EQ(driverLines(), (std::vector<std::string>{
                                 "tc-slip 60 3f8 4 9600 n 8 1 ",
                                 "tc-pad 61 2f8 3 19200 e 7 1 e13 t2 f64",
                                 "tc-pad 62 ffff 5 9600 o 8 2 e0 t1 f0",
                                 "tc-slip 63 2e8 7 9600 n 8 1 ",
                                 "tc-slip 65 2e0 11 9600 n 8 1 ",
                             }));
}

// An empty setting differs from 0: the e argument is left out altogether instead of being written
// as e0.
TEST_F(DriverScriptTest, EmptyEomGoesStraightToTheTimer)
{
    customSecondChannel();
    setPoolInt(pool, ConfigKey::ChannelCount, 2);
    const std::vector<std::string> lines = driverLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "tc-pad 61 2f8 3 19200 e 7 1 t2 f64");
}

// A count of 3 limits the slots looked at, not the drivers written: slot 1 is disabled, and slot 3
// does not move up to take its place.
TEST_F(DriverScriptTest, OnlySlotsBelowTheChannelCountAreVisited)
{
    setPoolInt(pool, ConfigKey::ChannelCount, 3);
    setChannel(ConfigKey::Enable, 1, "0");
    EXPECT_EQ(driverLines(), (std::vector<std::string>{"tc-slip 60 3f8 4 9600 n 8 1 ", "tc-slip 62 3e8 5 9600 n 8 1 "}));
}

// Compares the whole script, so that nothing at all may stand between the header and the tail.
TEST_F(DriverScriptTest, NoEnabledChannelStartsOnlyTheRouter)
{
    for (int slot = 0; slot < kChannelCount; ++slot)
        setChannel(ConfigKey::Enable, slot, "0");
    std::vector<std::string> expected = kHeader;
    expected.insert(expected.end(), kTail.begin(), kTail.end());
    EXPECT_EQ(writeLines(), expected);
}

// The expected ticks follow bits * timer * 1,000,000 / (baud * 833), rounded down, plus one, and
// capped at 255. Bits are one start bit, the data bits, one parity bit unless parity is None, and
// the stop bits. For even parity, 2 stop bits, 8 data bits, 19200 baud and timer 255 that is 12
// bits: 3,060,000,000 / 15,993,600 gives 191, so 192 ticks.
struct TimerCase {
    const char* parity;
    const char* stopBits;
    const char* dataBits;
    const char* baud;
    const char* timer;
    int ticks;
};

TEST_F(DriverScriptTest, CharacterTimerTicks)
{
    const TimerCase cases[] = {
        {"None", "1", "8", "9600", "4", 6},      // 10 bits: 40,000,000 / 7,996,800 = 5.0..
        {"None", "1", "8", "9600", "0", 1},
        {"None", "1", "8", "9600", "203", 254},  // quotient 253
        {"None", "1", "8", "9600", "204", 255},  // quotient 255, one more would be 256
        {"Even", "2", "8", "1200", "255", 255},  // far beyond the cap
        {"Even", "2", "8", "19200", "255", 192}, // product 3,060,000,000: beyond 32 bits
        {"Odd", "1", "8", "300", "1", 45},       // odd parity counts like even
        {"Even", "2", "7", "600", "10", 221},    // 11 bits
        {"None", "1", "7", "115200", "1", 1},    // 9 bits
        {"None", "2", "8", "2400", "10", 56},    // 11 bits: 110,000,000 / 1,999,200 = 55.0..
    };
    // All rows reuse slot 4, so each must set all five inputs or it would inherit values from the
    // row before.
    for (const TimerCase& row : cases) {
        SCOPED_TRACE(std::string(row.parity) + " " + row.stopBits + " " + row.dataBits + " " + row.baud + " " + row.timer);
        setChannel(ConfigKey::Parity, 4, row.parity);
        setChannel(ConfigKey::StopBits, 4, row.stopBits);
        setChannel(ConfigKey::DataBits, 4, row.dataBits);
        setChannel(ConfigKey::BaudRate, 4, row.baud);
        setChannel(ConfigKey::CharTimer, 4, row.timer);
        EXPECT_EQ(characterTimerTicks(pool, 4), row.ticks);
    }
}

TEST_F(DriverScriptTest, TicksNeverDivideByZeroOrLeaveTheChannels)
{
    // A baud rate of 0 would make the divisor 0; the result must be the cap of 255 instead. Slot
    // numbers just outside the valid range, -1 and kChannelCount, give the minimum of 1.
    setPoolText(pool, channelKey(ConfigKey::BaudRate, 0), "0");
    setChannel(ConfigKey::CharTimer, 0, "1");
    EXPECT_EQ(characterTimerTicks(pool, 0), 255);
    EXPECT_EQ(characterTimerTicks(pool, -1), 1);
    EXPECT_EQ(characterTimerTicks(pool, kChannelCount), 1);
}

} // namespace
