/*
 * Checks ports that were never opened, opens that must fail on the name alone, and the conversion
 * between integer results and IoResult. Read and write return a single int that holds either a
 * byte count or a failure code, which is why ioCode and ioResultOf exist. A failed call also
 * leaves its result in lastFailure, so the tests compare both.
 */
#include <string>

#include <gtest/gtest.h>

#include "link/serial_port.h"

// What the serial port promises on every system, before any device is involved.

namespace {

std::string repeated(const std::string& text, std::size_t times)
{
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

// Both classes are driven through the ByteDevice interface, so they must behave alike here.
// Closing is repeatable and reports ok even when nothing was open.
TEST(SerialPort, AClosedPortFailsReadAndWriteAndClosesHarmlessly)
{
    SystemSerialPort system;
    RouterPort router;
    for (ByteDevice* port : {static_cast<ByteDevice*>(&system), static_cast<ByteDevice*>(&router)}) {
        char buffer[4];
        EXPECT_FALSE(port->isOpen());
        EXPECT_EQ(port->read(buffer, sizeof buffer), ioCode(IoResult::notOpen));
        EXPECT_EQ(port->write("x", 1), ioCode(IoResult::notOpen));
        EXPECT_EQ(port->lastFailure().result, IoResult::notOpen);
        EXPECT_FALSE(port->watchInput([] {})) << "nothing to watch";
        EXPECT_EQ(port->close(), IoResult::ok);
        EXPECT_EQ(port->close(), IoResult::ok);
    }
}

// The limit counts bytes, not characters: if it were 10, the third row would hold 6 characters but
// 12 bytes, and must be refused.
TEST(SerialPort, NoNameOrOneLongerThanTheFieldIsRefusedBeforeTheSystemSeesIt)
{
    RouterPort port;
    const struct {
        std::string name;
        IoResult result;
    } cases[] = {
        {"", IoResult::badName},
        {std::string(RouterPort::kMaxDeviceNameLength + 1, 'p'), IoResult::badName},
        {repeated("\xC3\xA9", RouterPort::kMaxDeviceNameLength / 2 + 1), IoResult::badName}, // bytes of UTF-8 count
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name.size());
        port.configurePort(wxString::FromUTF8(row.name), routerLinkSettings());
        EXPECT_EQ(port.open(), row.result);
        EXPECT_EQ(port.lastFailure().result, row.result);
        EXPECT_FALSE(port.isOpen());
    }
}

TEST(IoResult, Descriptions)
{
    EXPECT_STREQ(describeIoResult(IoResult::ok), "no error");
    EXPECT_STREQ(describeIoResult(IoResult::busy), "the device is in use by another program");
    EXPECT_STREQ(describeIoResult(static_cast<IoResult>(-99)), "unknown error");
    // A byte count such as 12 is no failure and maps to ok, while a negative value that matches no
    // code becomes ioError.
    EXPECT_EQ(ioResultOf(12), IoResult::ok);
    EXPECT_EQ(ioResultOf(ioCode(IoResult::gone)), IoResult::gone);
    EXPECT_EQ(ioResultOf(-99), IoResult::ioError);
}

} // namespace
