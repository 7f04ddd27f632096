#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <wx/stream.h>
#include <wx/string.h>

// Saves a file in one step, the one writer of every file the programs save. The new contents go
// to a temporary file beside the target; commit() flushes it to the disk and puts it in the
// target's place, keeping what the system keeps of a file besides its bytes (on POSIX the
// permissions and, where the process may set it, the owner; on Windows the attributes and the
// access rights). The old file is never removed first: at every instant the path names the whole
// old file or the whole new one, also when the program is killed or the power fails part way.
//
// A target that is a symbolic link is saved through to the file it points at; the link stays.
// A target that exists but is not a regular file (a directory, a device, a FIFO) is refused.
// Whatever is not committed is removed again, by discard() or the destructor.
//
// The portable part (buffering, messages) is atomic_file.cpp; the system's part is
// atomic_file_posix.cpp or atomic_file_windows.cpp, picked by the build.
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

    bool isOpen() const;
    // Whether the target existed when open() looked at it.
    bool targetExisted() const { return exists_; }
    // Why the last step failed: a sentence naming the file and the system's reason.
    const wxString& error() const { return error_; }
    // The file that is (or was) replaced: the target with its symbolic links followed.
    const std::string& targetPath() const { return target_; }

private:
    // The open temporary file and what is kept of the old one, in the system's terms.
    struct Native;
    struct NativeDeleter {
        void operator()(Native* native) const;
    };

    // Sets error() to "<what> <the path as given>: <reason>"; false.
    bool fail(const wxString& what, const wxString& reason);
    bool flushBuffer();
    // Writes bytes straight to the temporary file; false with error().
    bool writeNative(const char* data, std::size_t size);

    std::string path_;
    std::string target_;
    bool exists_ = false;
    std::unique_ptr<Native, NativeDeleter> native_;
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
