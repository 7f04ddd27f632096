#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/port_discovery.h"
#include "support/wx_print.h"

// What the port list does the same on every system: the order of names and the taming of what
// systems and devices call their ports (each system's own list is tried in
// port_discovery_posix_test.cpp and port_discovery_windows_test.cpp).

namespace {

// Windows lists COM ports in this order; the order itself is the same everywhere.
TEST(PortOrder, NumbersInNamesCountByTheirValue)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"COM9", "COM10"},       {"COM2", "COM10"},         {"COM1", "COM2"},
        {"COM10", "COM11"},      {"COM99", "COM100"},       {"COM", "COM1"},
        {"/dev/ttyUSB2", "/dev/ttyUSB10"}, {"/dev/ttyACM9", "/dev/ttyS0"}, {"COM03", "COM3"},
        {"COM1a", "COM1b"},      {"COM1", "COM1a"},         {"a2b9", "a2b10"},
        {"COM18446744073709551615", "COM18446744073709551616"}, // more than any integer holds
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.before) + " < " + row.after);
        EXPECT_TRUE(naturalLess(row.before, row.after));
        EXPECT_FALSE(naturalLess(row.after, row.before));
    }
    EXPECT_FALSE(naturalLess("COM4", "COM4"));

    std::vector<wxString> ports = {"COM10", "COM1", "COM9", "COM100", "COM2"};
    std::sort(ports.begin(), ports.end(), naturalLess);
    EXPECT_EQ(ports, (std::vector<wxString>{"COM1", "COM2", "COM9", "COM10", "COM100"}));
}

TEST(PortNames, WhatASystemOrADeviceSaysIsShownTamed)
{
    const struct {
        std::string bytes;
        std::size_t maxChars;
        const char* shown;
    } cases[] = {
        {"USB Serial Port (COM3)", 64, "USB Serial Port (COM3)"},
        {"  padded\t\n", 64, "padded"},
        {"Evil\x1b[2J\x7f\x85" "Corp", 64, "Evil[2JCorp"},
        {"caf\xC3\xA9", 64, "caf\xC3\xA9"},
        {"caf\xE9", 64, "caf\xC3\xA9"}, // not UTF-8: taken as Latin-1
        {std::string(100, 'x'), 8, "xxxxxxxx"},
        {"", 64, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(printableName(row.bytes, row.maxChars).utf8_string(), row.shown);
    }
    EXPECT_EQ(portLabel({"COM3", "USB Serial Port (COM3)"}), wxString::FromUTF8("COM3 — USB Serial Port (COM3)"));
    EXPECT_EQ(portLabel({"COM4", ""}), "COM4");
}

} // namespace
