/*
 * Moves bytes over non-blocking descriptors and turns the outcomes of read(), write() and poll()
 * into a count or a result code. Both transfers try the system call first and ask poll() only
 * afterwards: a read to tell a hangup from silence, a write to wait for room. Failures go through
 * failWith(), which fills the caller's record and gives the code to return.
 */
#include "link/posix_io.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <unistd.h>

namespace posixio {

namespace {

int failWith(IoFailure* failure, IoResult result, int osError)
{
    if (failure)
        *failure = IoFailure{result, osError};
    return ioCode(result);
}

// A terminal whose line hung up reads as empty, like one with nothing waiting: only poll tells
// the two apart.
bool hungUp(int fd)
{
    // The zero timeout makes this a check, not a wait; poll() reports POLLHUP even though only
    // POLLIN is requested.
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP) != 0;
}

} // namespace

IoResult transferError(int osError)
{
    return osError == EIO || osError == ENXIO || osError == ENODEV ? IoResult::gone : IoResult::ioError;
}

int readAvailable(int fd, char* buffer, std::size_t count, IoFailure* failure)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got > 0)
            return static_cast<int>(got);
        // A request for 0 bytes also reads as 0, so count is tested before a hangup is suspected.
        if (got == 0)
            return count > 0 && hungUp(fd) ? failWith(failure, IoResult::gone, 0) : 0;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return failWith(failure, transferError(errno), errno);
    }
}

int writeWithin(int fd, const char* buffer, std::size_t count, int timeoutMs, IoFailure* failure)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t written = 0;
    // Bytes already sent win over the code, but *failure is still filled: 10 of 64 bytes followed
    // by a timeout return 10, with the timeout recorded.
    const auto failed = [&](IoResult result, int osError) {
        const int code = failWith(failure, result, osError);
        return written > 0 ? static_cast<int>(written) : code;
    };

    while (written < count) {
        const ssize_t sent = ::write(fd, buffer + written, count - written);
        if (sent > 0) {
            written += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return failed(transferError(errno), errno);
        // The device has no room: wait for some, up to the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Checked after a write attempt, so even a timeoutMs of 0 gets one try.
        if (left <= 0)
            return failed(IoResult::timeout, 0);
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        // An interrupted or expired poll() goes round again, and the fixed deadline keeps repeats
        // from extending the wait.
        if (ready < 0 && errno != EINTR)
            return failed(IoResult::ioError, errno);
        if (ready > 0 && (entry.revents & POLLHUP))
            return failed(IoResult::gone, 0);
        if (ready > 0 && (entry.revents & (POLLERR | POLLNVAL)))
            return failed(IoResult::ioError, 0);
    }
    return static_cast<int>(written);
}

} // namespace posixio
