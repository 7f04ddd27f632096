// The simulator's line on POSIX systems: a pseudo-terminal, and a pipe that ends its waits.

#include "sim/simulator_line.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "sim/pty_port.h"

namespace {

class PseudoTerminalLine : public SimulatorLine {
public:
    ~PseudoTerminalLine() override
    {
        // Descriptors still at -1 were not created, as when create() failed before the pipe was
        // made.
        for (int fd : wake_) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    bool create(std::string* error)
    {
        if (!pty_.create(error))
            return false;
        // Non-blocking matters at both ends: the drain in waitForInput stops on an empty pipe, and
        // interrupt() does not hang on a full one.
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            *error = "cannot create a pipe";
            return false;
        }
        return true;
    }

    ByteDevice& device() override { return pty_; }
    std::string devicePath() const override { return pty_.slavePath(); }

    Wait waitForInput(const std::optional<std::chrono::steady_clock::time_point>& until) override
    {
        // Woken to the microsecond when the next answer is due: a millisecond's lateness per
        // answer would show in the paced line's figures.
        timespec timeout{};
        if (until) {
            // A time already past gives zero, so ppoll only checks and returns. A wait of 1.5 s
            // becomes 1 in tv_sec and 500000000 in tv_nsec.
            const auto wait = std::max(std::chrono::steady_clock::duration(0), *until - std::chrono::steady_clock::now());
            const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timeout.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
            timeout.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
        }
        pollfd waits[2] = {{pty_.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A null timeout waits without limit; a signal counts as quiet, not as a broken line.
        if (::ppoll(waits, 2, until ? &timeout : nullptr, nullptr) < 0)
            return errno == EINTR ? Wait::quiet : Wait::broken;
        // Emptying the pipe merges several interrupts into one wake; a byte left in it would end
        // the next wait at once.
        if (waits[1].revents & POLLIN) {
            char drained[16];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        // Input wins when an interrupt arrives with it.
        return (waits[0].revents & POLLIN) ? Wait::input : Wait::quiet;
    }

    void interrupt() override
    {
        // The byte stays in the pipe until a wait reads it, so an interrupt made just before a
        // wait still ends it.
        const char wake = 1;
        (void)!::write(wake_[1], &wake, 1);
    }

private:
    PtyPort pty_;
    int wake_[2] = {-1, -1};
};

} // namespace

std::unique_ptr<SimulatorLine> openPseudoTerminalLine(std::string* error)
{
    auto line = std::make_unique<PseudoTerminalLine>();
    if (!line->create(error))
        return nullptr;
    return line;
}
