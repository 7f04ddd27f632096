#pragma once

#include <cstddef>

#include "link/io_result.h"

// Byte transfer on non-blocking POSIX descriptors (terminals, pseudo-terminal masters), shared by
// the serial port and the router simulator. Results as the port layer's: a count or an IoResult.
namespace posixio {

// What is waiting, up to count: a byte count, 0 when nothing is, ioERR_IO on a device error.
int readAvailable(int fd, char* buffer, std::size_t count);

// Writes the bytes, waiting with poll() whenever the device has no room, but not past timeoutMs
// from the call. Returns count, or fewer when the deadline passed or the device failed after some
// bytes went; ioERR_TIMEOUT or ioERR_IO when none went.
int writeWithin(int fd, const char* buffer, std::size_t count, int timeoutMs);

} // namespace posixio
