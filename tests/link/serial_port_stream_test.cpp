/*
 * Runs the input and output streams over a port held in memory and checks how port results turn
 * into stream state. Reads drain the port's incoming bytes, and writes append to its written ones.
 * A read that finds nothing is a success with a count of 0, not an end of stream, since a line may
 * deliver more later. A port failure must surface as a stream error.
 */
#include <gtest/gtest.h>

#include "link/fake_port.h"
#include "link/serial_port_stream.h"

namespace {

TEST(SerialPortInputStream, NothingReceivedReadsNothingAtOnce)
{
    FakePort port;
    PortInputStream stream(&port);
    char buffer[16];
    stream.Read(buffer, sizeof buffer);
    EXPECT_EQ(stream.LastRead(), 0u);
    EXPECT_EQ(stream.GetLastError(), wxSTREAM_NO_ERROR);
    EXPECT_TRUE(stream.CanRead());
}

TEST(SerialPortInputStream, DeliversWhatHasArrived)
{
    FakePort port;
    port.incoming = "abc";
    PortInputStream stream(&port);
    char byte = 0;
    stream.Read(&byte, 1);
    EXPECT_EQ(stream.LastRead(), 1u);
    EXPECT_EQ(byte, 'a');
    char rest[8];
    stream.Read(rest, sizeof rest);
    EXPECT_EQ(std::string(rest, stream.LastRead()), "bc");
    EXPECT_EQ(stream.GetLastError(), wxSTREAM_NO_ERROR);
}

// A failing port hands back a code where a count is expected, so LastRead must be 0 rather than
// that code taken as a size. The error does not stick: the next read after the port recovers
// clears it.
TEST(SerialPortInputStream, APortErrorIsNoByteCount)
{
    FakePort port;
    port.readError = IoResult::ioError;
    PortInputStream stream(&port);
    char buffer[4];
    stream.Read(buffer, sizeof buffer);
    EXPECT_EQ(stream.LastRead(), 0u);
    EXPECT_EQ(stream.GetLastError(), wxSTREAM_READ_ERROR);
    port.readError = IoResult::ok;
    stream.Read(buffer, sizeof buffer);
    EXPECT_EQ(stream.GetLastError(), wxSTREAM_NO_ERROR);
}

TEST(SerialPortOutputStream, WriteCompleted)
{
    FakePort port;
    PortOutputStream stream(&port);
    stream.Write("0123456789", 10);
    EXPECT_EQ(stream.LastWrite(), 10u);
    EXPECT_EQ(stream.GetLastError(), wxSTREAM_NO_ERROR);
    EXPECT_EQ(port.written, "0123456789");
}

// writeLimit is a total over successive calls: 4 of the 10 bytes use it up, so the second write
// gets nothing through.
TEST(SerialPortOutputStream, ShortOrFailedWriteIsAnError)
{
    FakePort port;
    port.writeLimit = 4;
    PortOutputStream stream(&port);
    stream.Write("0123456789", 10);
    EXPECT_EQ(stream.LastWrite(), 4u);
    EXPECT_EQ(stream.GetLastError(), wxSTREAM_WRITE_ERROR);
    stream.Write("x", 1); // the port now fails outright
    EXPECT_EQ(stream.LastWrite(), 0u);
    EXPECT_EQ(stream.GetLastError(), wxSTREAM_WRITE_ERROR);
}

TEST(SerialPortStreams, NoSeeking)
{
    FakePort port;
    PortInputStream input(&port);
    PortOutputStream output(&port);
    EXPECT_EQ(input.SeekI(0), wxInvalidOffset);
    EXPECT_EQ(input.TellI(), wxInvalidOffset);
    EXPECT_EQ(output.SeekO(0), wxInvalidOffset);
    EXPECT_EQ(output.TellO(), wxInvalidOffset);
}

// The inner scope destroys both streams before the port is looked at, which shows that they only
// borrow it.
TEST(SerialPortStreams, NeverCloseThePort)
{
    FakePort port;
    {
        PortInputStream input(&port);
        PortOutputStream output(&port);
    }
    EXPECT_TRUE(port.open);
}

} // namespace
