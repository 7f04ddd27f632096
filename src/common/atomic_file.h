#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include <wx/stream.h>
#include <wx/string.h>

// Saves a file in one step, the one writer of every file the programs save. The new contents go
// to a temporary file beside the target; commit() flushes it to the disk, gives it the old file's
// permissions (and owner, where the process may set it), renames it over the target and flushes
// the folder. The old file is never removed first: at every instant the path names the whole old
// file or the whole new one, also when the program is killed or the power fails part way.
//
// A target that is a symbolic link is saved through to the file it points at; the link stays.
// A target that exists but is not a regular file (a directory, a device, a FIFO) is refused.
// Whatever is not committed is removed again, by discard() or the destructor.
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. False with error() telling why.
    bool open();
    // Appends bytes; false (with error()) once a write has failed.
    bool write(const void* data, std::size_t size);
    // Puts the new file in place. False with error(); the old file is then untouched.
    bool commit();
    // Removes the temporary file; the target is untouched.
    void discard();

    bool isOpen() const { return fd_ >= 0; }
    // Why the last step failed: a sentence naming the file and the system's reason.
    const wxString& error() const { return error_; }
    // The file that is (or was) replaced: the target with its symbolic links followed.
    const std::string& targetPath() const { return target_; }
    const std::string& temporaryPath() const { return temporary_; }

private:
    bool fail(const wxString& what, int error);
    bool flushBuffer();
    bool resolveTarget();
    bool adoptOldAttributes();

    std::string path_;
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool exists_ = false;
    mode_t oldMode_ = 0;
    uid_t oldOwner_ = 0;
    gid_t oldGroup_ = 0;
    std::vector<char> buffer_;
    wxString error_;
};

// A toolkit output stream into an AtomicFile (opened by the caller).
class AtomicFileOutputStream : public wxOutputStream {
public:
    explicit AtomicFileOutputStream(AtomicFile& file) : file_(file) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;
    wxFileOffset OnSysTell() const override { return written_; }

private:
    AtomicFile& file_;
    wxFileOffset written_ = 0;
};
