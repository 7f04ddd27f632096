#pragma once

// Results of the port layer. Opening and closing give one of these; a read or a write gives a
// byte count (0 included) on success and ioCode() of one of these, a negative number, on failure.
enum class IoResult {
    ok = 0,
    badName = -1,     // no device name, or one too long for the device name field
    openFailed = -2,  // the device could not be opened (missing, no permission)
    busy = -3,        // another program holds the device
    badSettings = -4, // the device refused the line settings, or they are not supported
    notOpen = -5,     // a read or write on a closed port
    ioError = -6,     // the device reported an error
    timeout = -7,     // a write: nothing could be sent before the deadline
    gone = -8,        // the line hung up or the device went away (unplugged)
    notSerial = -9,   // the name is no serial device: a file, a directory, a FIFO, ...
};

// The negative count a read or a write gives for a failure.
constexpr int ioCode(IoResult result)
{
    return static_cast<int>(result);
}

// The failure a negative count stands for (IoResult::ioError for a number that is none); ok for a
// count.
IoResult ioResultOf(int count);

// A failure of the port layer as the system reported it: the result, and the system's error
// number of the call that failed (errno on POSIX, GetLastError() on Windows; 0 when there was
// none: a refusal of the layer's own, a hang-up seen without an error).
struct IoFailure {
    IoResult result = IoResult::ok;
    int osError = 0;

    bool failed() const { return result != IoResult::ok; }
};

// A short English text for a result, for logs and messages.
const char* describeIoResult(IoResult result);
