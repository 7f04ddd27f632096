#include "common/owner_lock.h"

#include <windows.h>

// Windows locks are mandatory: a locked range cannot be read by others. The lock is taken on one
// byte far past the holder's record, so that the programs kept out can still read who holds it.
class OwnerLock::System {
public:
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

constexpr DWORD kLockedByteHigh = 0x40000000; // the byte at 2^62

OVERLAPPED lockedByte()
{
    OVERLAPPED place{};
    place.OffsetHigh = kLockedByteHigh;
    return place;
}

} // namespace

OwnerLock::OwnerLock() : system_(std::make_unique<System>()) {}

OwnerLock::~OwnerLock()
{
    release();
}

OwnerLock::Outcome OwnerLock::take(const std::filesystem::path& file, int* osError)
{
    release();
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *osError = static_cast<int>(GetLastError());
        return Outcome::failed;
    }
    OVERLAPPED place = lockedByte();
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
        const DWORD cause = GetLastError();
        CloseHandle(handle);
        if (cause == ERROR_LOCK_VIOLATION)
            return Outcome::held;
        *osError = static_cast<int>(cause);
        return Outcome::failed;
    }
    // The record only names the holder to those it keeps out; the lock works without it.
    const std::string record = thisProgramRecord();
    DWORD written = 0;
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(handle);
    WriteFile(handle, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    system_->file = handle;
    return Outcome::taken;
}

void OwnerLock::release()
{
    if (system_->file == INVALID_HANDLE_VALUE)
        return;
    // Closing alone frees the lock only when the system gets round to it: a program that asks
    // right after must find it free.
    OVERLAPPED place = lockedByte();
    UnlockFileEx(system_->file, 0, 1, 0, &place);
    CloseHandle(system_->file);
    system_->file = INVALID_HANDLE_VALUE;
}

bool OwnerLock::isHeld() const
{
    return system_->file != INVALID_HANDLE_VALUE;
}

std::string thisProgramRecord()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string name =
        length > 0 && length < MAX_PATH ? std::filesystem::path(path).stem().u8string() : std::string("unknown");
    return ownerRecord(name, GetCurrentProcessId());
}
