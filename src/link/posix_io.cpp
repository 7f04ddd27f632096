#include "link/posix_io.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <unistd.h>

namespace posixio {

int readAvailable(int fd, char* buffer, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got >= 0)
            return static_cast<int>(got);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : ioERR_IO;
    }
}

int writeWithin(int fd, const char* buffer, std::size_t count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t written = 0;
    const auto failed = [&](int result) { return written > 0 ? static_cast<int>(written) : result; };

    while (written < count) {
        const ssize_t sent = ::write(fd, buffer + written, count - written);
        if (sent > 0) {
            written += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return failed(ioERR_IO);
        // The device has no room: wait for some, up to the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return failed(ioERR_TIMEOUT);
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return failed(ioERR_IO);
        if (ready > 0 && (entry.revents & (POLLERR | POLLNVAL)))
            return failed(ioERR_IO);
    }
    return static_cast<int>(written);
}

} // namespace posixio
