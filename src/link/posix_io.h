#pragma once

#include <cstddef>

#include "link/io_result.h"

// Byte transfer on non-blocking POSIX descriptors (terminals, pseudo-terminal masters), shared by
// the serial port and the router simulator (POSIX only). Results as the port layer's: a count, or
// ioCode() of an IoResult.
// A failure is also described in *failure when one is given (left alone on success).
namespace posixio {

// What is waiting, up to count: a byte count, 0 when nothing is. A line that has hung up (the
// other side of a pseudo-terminal closed, a USB adapter unplugged) gives IoResult::gone, even when
// the system reports it only as an empty read; another device error gives IoResult::ioError.
int readAvailable(int fd, char* buffer, std::size_t count, IoFailure* failure = nullptr);

// Writes the bytes, waiting with poll() whenever the device has no room, but not past timeoutMs
// from the call. Returns count, or fewer when the deadline passed or the device failed after some
// bytes went; IoResult::timeout, gone or ioError when none went.
int writeWithin(int fd, const char* buffer, std::size_t count, int timeoutMs, IoFailure* failure = nullptr);

// The result for an errno of read() or write(): IoResult::gone for the errors of a line that went
// away (EIO, ENXIO, ENODEV), else IoResult::ioError.
IoResult transferError(int osError);

} // namespace posixio
