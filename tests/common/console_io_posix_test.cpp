#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/console_io.h"
#include "common/seam_helpers.h"
#include "support/wx_print.h"

// The standard streams on POSIX: a terminal is what isatty says (a pseudo-terminal counts, a pipe
// does not); standard input is read as the bytes it holds.

namespace
{

// Puts a descriptor in the place of a standard one for the test's scope, and the old one back.
class StandInFor
{
public:
    StandInFor(int standard, int fd) : standard_(standard), saved_(::dup(standard)) { ::dup2(fd, standard); }
    ~StandInFor()
    {
        ::dup2(saved_, standard_);
        ::close(saved_);
    }

private:
    int standard_;
    int saved_;
};

TEST(ConsoleIo, APseudoTerminalIsATerminalAndAPipeIsNot)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    {
        StandInFor error(STDERR_FILENO, terminal);
        StandInFor output(STDOUT_FILENO, pipe[1]);
        EXPECT_TRUE(isTerminal(StandardStream::error));
        EXPECT_FALSE(isTerminal(StandardStream::output));
    }
    for (const int fd : {terminal, master, pipe[0], pipe[1]})
        ::close(fd);
}

TEST(ConsoleIo, StandardInputGivesItsBytesThenItsEnd)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const std::string bytes = std::string("line\r\nCtrl+Z \x1a and NUL ") + '\0' + "end";
    ASSERT_EQ(::write(pipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(pipe[1]);
    StandInFor input(STDIN_FILENO, pipe[0]);
    long long got = 0;
    wxString reason;
    const std::string read = standardInputBytes(&got, &reason);
    EXPECT_EQ(got, 0) << reason;
    EXPECT_EQ(read, bytes);
    ::close(pipe[0]);
}

} // namespace
