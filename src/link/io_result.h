#pragma once

// Results of the port layer: 0 (or a byte count) on success, one of these on failure.
enum IoResult {
    ioOK = 0,
    ioERR_NAME = -1,       // no device name, or one too long for the device name field
    ioERR_OPEN = -2,       // the device could not be opened (missing, no permission)
    ioERR_BUSY = -3,       // another program holds the device
    ioERR_SETTINGS = -4,   // the device refused the line settings, or they are not supported
    ioERR_NOT_OPEN = -5,   // Read or Write on a closed port
    ioERR_IO = -6,         // the device reported an error
    ioERR_TIMEOUT = -7,    // Write: nothing could be sent before the deadline
    ioERR_GONE = -8,       // the line hung up or the device went away (unplugged)
    ioERR_NOT_SERIAL = -9, // the name is no terminal device: a file, a directory, a FIFO, ...
};

// A failure of the port layer as the system reported it: the result, and the errno of the call
// that failed (0 when there was none: a refusal of the layer's own, a hang-up seen by poll).
struct IoFailure {
    int result = ioOK;
    int osError = 0;

    bool failed() const { return result < 0; }
};

// A short English text for a result code, for logs and messages.
const char* describeIoResult(int result);
