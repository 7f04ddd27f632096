// Saving in one step on Windows: a new file beside the target (the target resolved through its
// links), written, FlushFileBuffers, then ReplaceFileW over an existing target, which keeps the
// target's attributes and access rights, or MoveFileExW with MOVEFILE_WRITE_THROUGH for a new one.

#include "common/atomic_file.h"

#include <atomic>

#include <windows.h>

#include "common/display_text.h"
#include "common/input_file.h"
#include "common/system_windows.h"

struct AtomicFile::Native {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    std::wstring target;
};

namespace
{

// Room left for the temporary name's dot and suffix within a name's 255 characters.
constexpr std::size_t kTemporaryStemChars = 200;
constexpr int kTemporaryAttempts = 100;
// Writes are handed to the system in pieces a DWORD can count.
constexpr std::size_t kLargestWrite = 1u << 30;

std::wstring folderOf(const std::wstring& path)
{
    return path.substr(0, path.rfind(L'\\'));
}

std::wstring nameOf(const std::wstring& path)
{
    return path.substr(path.rfind(L'\\') + 1);
}

// A suffix no other save of this process or another is using at the same moment.
std::wstring temporarySuffix(int attempt)
{
    static std::atomic<unsigned> counter{0};
    const unsigned long long mixed = (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
                                     ::GetTickCount64() ^ (static_cast<unsigned long long>(++counter) << 20) ^
                                     static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL;
    wchar_t text[24];
    ::wsprintfW(text, L".%08lx", static_cast<unsigned long>(mixed ^ (mixed >> 32)));
    return text;
}

// The final path of what the handle names, links followed; empty when the system cannot tell.
std::wstring finalPath(HANDLE handle)
{
    const DWORD needed =
        ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (needed == 0)
        return std::wstring();
    std::wstring path(needed, L'\0');
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, path.data(), needed, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= needed)
        return std::wstring();
    path.resize(length);
    return path;
}

// Whether Windows lets the file be replaced: ERROR_SUCCESS, or why not. A read-only file is not
// replaced, nor one that another program holds open without letting others delete it. Asked
// before ReplaceFileW, which leaves a file of its own behind when it fails on them (under Wine).
DWORD replaceable(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError();
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return ERROR_ACCESS_DENIED;
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | DELETE | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    ::CloseHandle(file);
    return ERROR_SUCCESS;
}

bool moveIntoPlace(const std::wstring& from, const std::wstring& to)
{
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace

void AtomicFile::NativeDeleter::operator()(Native* native) const
{
    delete native;
}

bool AtomicFile::isOpen() const
{
    return native_ && native_->file != INVALID_HANDLE_VALUE;
}

bool AtomicFile::open()
{
    discard();
    error_.clear();
    std::wstring target = systemPath(path_);
    FileKind kind = FileKind::regular;
    if (isDevicePath(target, &kind)) {
        error_ = notAFileProblem(path_, kind);
        return false;
    }
    // What the path names now, its links followed; a missing file (or folder) is made new.
    const HANDLE existing = ::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    exists_ = existing != INVALID_HANDLE_VALUE;
    if (!exists_) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return fail("cannot save", systemErrorText(error));
    } else {
        const DWORD type = ::GetFileType(existing);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool looked = ::GetFileInformationByHandle(existing, &info) != 0;
        const std::wstring resolved = finalPath(existing);
        ::CloseHandle(existing);
        kind = type == FILE_TYPE_CHAR                                       ? FileKind::characterDevice
               : type == FILE_TYPE_PIPE                                     ? FileKind::pipe
               : type != FILE_TYPE_DISK                                     ? FileKind::other
               : looked && info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::directory
                                                                            : FileKind::regular;
        if (kind != FileKind::regular) {
            error_ = notAFileProblem(path_, kind);
            return false;
        }
        if (!resolved.empty())
            target = resolved;
    }
    target_ = pathBytes(target);

    const std::wstring stem = folderOf(target) + L"\\." + nameOf(target).substr(0, kTemporaryStemChars);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::wstring temporary = stem + temporarySuffix(attempt);
        const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            native_.reset(new Native{file, temporary, target});
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return fail("cannot create", systemErrorText(error));
    }
    return fail("cannot create", systemErrorText(ERROR_FILE_EXISTS));
}

bool AtomicFile::writeNative(const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
        DWORD written = 0;
        if (!::WriteFile(native_->file, data, piece, &written, nullptr) || written == 0)
            return fail("cannot write", systemErrorText(::GetLastError()));
        data += written;
        size -= written;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (!isOpen() || !error_.empty() || !flushBuffer())
        return false;
    Native& native = *native_;
    if (!::FlushFileBuffers(native.file))
        return fail("cannot write", systemErrorText(::GetLastError()));
    ::CloseHandle(native.file);
    native.file = INVALID_HANDLE_VALUE;
    bool placed = false;
    DWORD error = ERROR_SUCCESS;
    if (exists_)
        error = replaceable(native.target);
    if (exists_ && error == ERROR_SUCCESS) {
        placed = ::ReplaceFileW(native.target.c_str(), native.temporary.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                                nullptr) != 0;
        error = placed ? ERROR_SUCCESS : ::GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            // The old file is gone and the new one still has its temporary name: what is left to
            // do is to move it into place, and if that fails too, to say where the contents are.
            placed = moveIntoPlace(native.temporary, native.target);
            if (!placed) {
                fail("cannot save", systemErrorText(::GetLastError()) + "; the new contents are in " +
                                        fileNameText(pathBytes(native.temporary)));
                native.temporary.clear();
                native_.reset();
                return false;
            }
        }
    }
    // A new file, or a target removed since it was looked at.
    if (!placed && (!exists_ || error == ERROR_FILE_NOT_FOUND)) {
        placed = moveIntoPlace(native.temporary, native.target);
        error = placed ? ERROR_SUCCESS : ::GetLastError();
    }
    if (!placed) {
        fail("cannot save", systemErrorText(error));
        discard();
        return false;
    }
    native_.reset();
    return true;
}

void AtomicFile::discard()
{
    if (native_) {
        if (native_->file != INVALID_HANDLE_VALUE)
            ::CloseHandle(native_->file);
        if (!native_->temporary.empty())
            ::DeleteFileW(native_->temporary.c_str());
        native_.reset();
    }
    buffer_.clear();
}
