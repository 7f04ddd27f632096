// The arguments and standard streams on POSIX: bytes as they are; terminals by isatty.

#include "common/console_io.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "common/interruption.h"

std::vector<std::string> programArguments(int argc, char** argv)
{
    // Needs argc of at least 1, as the range starts after the program's name.
    return std::vector<std::string>(argv + 1, argv + argc);
}

void prepareStandardStreams() {}

bool isTerminal(StandardStream stream)
{
    const int fd = stream == StandardStream::input    ? STDIN_FILENO
                   : stream == StandardStream::output ? STDOUT_FILENO
                                                      : STDERR_FILENO;
    return ::isatty(fd) == 1;
}

long long readStandardInput(char* buffer, std::size_t size, wxString* reason)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0)
            return got;
        // A signal that asks for no interruption only restarts the read; once an interruption is
        // requested, the same EINTR is reported as a failure, so a waiting program can stop.
        if (errno == EINTR && !interruptionRequested())
            continue;
        *reason = wxString::FromUTF8(std::strerror(errno));
        return -1;
    }
}
