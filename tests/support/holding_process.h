#pragma once

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Another program for tests of programs that keep each other out: a child process that takes
// something (a lock, a port, a name) and holds it until end() kills it, as a kill -9 or a crash
// ends a program: it cleans nothing up. If the test itself dies first, the child ends too (its
// pipe from the test closes). POSIX only.
class HoldingProcess {
public:
    // Forks; the child runs take() and holds what it took while take() said it did.
    explicit HoldingProcess(const std::function<bool()>& take)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        if (pipe(hold_) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold_[1]);
            const char took = take() ? 1 : 0;
            (void)!::write(ready[1], &took, 1);
            char never = 0;
            (void)!::read(hold_[0], &never, 1); // until killed, or the test is gone
            _exit(0);
        }
        ::close(ready[1]);
        ::close(hold_[0]);
        char took = 0;
        holds_ = pid_ > 0 && ::read(ready[0], &took, 1) == 1 && took == 1;
        ::close(ready[0]);
    }
    ~HoldingProcess() { end(); }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    // Whether the child took what it was to hold.
    bool holds() const { return holds_; }
    pid_t pid() const { return pid_; }

    // Kills the child and waits until it has gone.
    void end()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        ::close(hold_[1]);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int hold_[2] = {-1, -1};
    bool holds_ = false;
};
