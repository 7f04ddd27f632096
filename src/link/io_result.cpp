/*
 * Turns the port layer's numbers into results and results into short texts for logs.
 */
#include "link/io_result.h"

IoResult ioResultOf(int count)
{
    if (count >= 0)
        return IoResult::ok;
    // notSerial must stay the lowest code, since anything below it becomes ioError: -7 gives
    // timeout, -12 gives ioError.
    if (count < ioCode(IoResult::notSerial))
        return IoResult::ioError;
    return static_cast<IoResult>(count);
}

const char* describeIoResult(IoResult result)
{
    switch (result) {
    case IoResult::ok:
        return "no error";
    case IoResult::badName:
        return "no device name, or a name too long";
    case IoResult::openFailed:
        return "the device could not be opened";
    case IoResult::busy:
        return "the device is in use by another program";
    case IoResult::badSettings:
        return "the device refused the line settings";
    case IoResult::notOpen:
        return "the port is not open";
    case IoResult::ioError:
        return "the device reported an error";
    case IoResult::timeout:
        return "the device took no bytes before the deadline";
    case IoResult::gone:
        return "the device went away";
    case IoResult::notSerial:
        return "the name is not a serial port";
    }
    // Reached only by a value that is not one of the enumerators.
    return "unknown error";
}
