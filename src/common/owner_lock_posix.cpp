#include "common/owner_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The lock of an open file description (flock), not a process's record lock: closing another
// descriptor of the file would drop the latter, and two descriptions in one program exclude each
// other as two programs do.
class OwnerLock::System {
public:
    int fd = -1;
};

OwnerLock::OwnerLock() : system_(std::make_unique<System>()) {}

OwnerLock::~OwnerLock()
{
    release();
}

OwnerLock::Outcome OwnerLock::take(const std::filesystem::path& file, int* osError)
{
    release();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        *osError = errno;
        return Outcome::failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK)
            return Outcome::held;
        *osError = cause;
        return Outcome::failed;
    }
    // The record only names the holder to those it keeps out; the lock works without it.
    const std::string record = thisProgramRecord();
    (void)!ftruncate(fd, 0);
    (void)!pwrite(fd, record.data(), record.size(), 0);
    system_->fd = fd;
    return Outcome::taken;
}

void OwnerLock::release()
{
    if (system_->fd < 0)
        return;
    ::close(system_->fd); // the lock goes with the last descriptor of its description
    system_->fd = -1;
}

bool OwnerLock::isHeld() const
{
    return system_->fd >= 0;
}

std::string thisProgramRecord()
{
    return ownerRecord(program_invocation_short_name, static_cast<unsigned long>(getpid()));
}
