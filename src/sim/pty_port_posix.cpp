/*
 * Creates a pseudo-terminal pair and moves bytes through its master descriptor, leaving the
 * reading and the timed writing to posixio. Until create() has succeeded, and again after close(),
 * read() and write() return the notOpen code.
 */
#include "sim/pty_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "link/posix_io.h"

bool PtyPort::create(std::string* error)
{
    close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        *error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        close();
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave_ < 0 || tcgetattr(slave_, &tio) != 0) {
        *error = "cannot open " + slavePath_ + ": " + std::strerror(errno);
        close();
        return false;
    }
    // Without raw mode the terminal could echo input, act on control characters and translate line
    // ends, which would corrupt binary data.
    cfmakeraw(&tio);
    cfsetspeed(&tio, B115200);
    tcsetattr(slave_, TCSANOW, &tio);
    // Adds O_NONBLOCK to the master's existing status flags; the slave descriptor stays blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

int PtyPort::read(char* buffer, std::size_t count)
{
    if (!isOpen())
        return ioCode(IoResult::notOpen);
    return posixio::readAvailable(master_, buffer, count);
}

int PtyPort::write(const char* buffer, std::size_t count)
{
    if (!isOpen())
        return ioCode(IoResult::notOpen);
    return posixio::writeWithin(master_, buffer, count, writeTimeoutMs_);
}

IoResult PtyPort::close()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
    return IoResult::ok;
}
