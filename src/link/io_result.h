#pragma once

// Results of the port layer: 0 (or a byte count) on success, one of these on failure.
enum IoResult {
    ioOK = 0,
    ioERR_NAME = -1,     // no device name, or one too long for the device name field
    ioERR_OPEN = -2,     // the device could not be opened (missing, no permission)
    ioERR_BUSY = -3,     // another program holds the device exclusively
    ioERR_SETTINGS = -4, // the device refused the line settings, or they are not supported
    ioERR_NOT_OPEN = -5, // Read or Write on a closed port
    ioERR_IO = -6,       // the device reported an error (for example the peer hung up)
    ioERR_TIMEOUT = -7,  // Write: nothing could be sent before the deadline
};

// A short English text for a result code, for logs and messages.
const char* describeIoResult(int result);
