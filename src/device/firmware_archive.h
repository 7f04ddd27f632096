#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "common/line_reader.h"

class wxZipEntry;

// The archive name a manifest path stands for: "\" read as "/", leading "/" and "./" dropped.
// Empty when the path cannot name a file (it is empty or ends in a separator).
std::string archiveMemberKey(const wxString& path);

// One member of an archive, opened for reading. Reading never goes past the member's data.
class ArchiveMember {
public:
    // Opens the member the entry describes (an entry of the archive's index); null when the
    // archive cannot be read there.
    static std::unique_ptr<ArchiveMember> open(const wxString& archivePath, const wxZipEntry& entry);
    ~ArchiveMember();

    // The size recorded in the archive.
    long long size() const { return size_; }
    // Reads up to count bytes; returns how many were read (0 at the end or on an error).
    std::size_t read(void* buffer, std::size_t count);
    // Whether at least one more byte can be read.
    bool hasMore();
    // The member's data could not be read whole (a damaged archive: bad data, wrong length or
    // check value), through read() or lines(), or its lines crossed their bounds.
    bool failed() const
    {
        return failed_ || (lines_ && (lines_->failed() || lines_->limit() != LineReader::Limit::none));
    }
    // A text reader over the member, from its first byte, within the given bounds.
    LineReader& lines(LineReader::Limits limits);

private:
    struct Streams;
    ArchiveMember() = default;
    bool fill();

    std::unique_ptr<Streams> streams_;
    std::unique_ptr<LineReader> lines_;
    long long size_ = 0;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool failed_ = false;
};

// The files of an archive by name, read once from its central directory, so that a member is
// found at once however many the archive holds. Every entry's sizes are checked on the way: an
// archive that claims more than its bytes can hold is refused before anything is read from it.
class ArchiveIndex {
public:
    // The most files an archive may hold: far more than a package needs (the ZIP format without
    // its 64-bit extension holds 65,535), few enough to keep the index small.
    static constexpr std::size_t kMaxMembers = 200000;

    ArchiveIndex();
    ~ArchiveIndex();

    // Reads the archive's directory. False with *problem telling why the archive cannot be used.
    bool build(const wxString& archivePath, long long archiveSize, wxString* problem);
    void clear();

    // The file stored under exactly this archive name (archiveMemberKey), or null.
    const wxZipEntry* find(const std::string& key) const;
    std::unique_ptr<ArchiveMember> open(const std::string& key) const;
    std::size_t size() const { return entries_.size(); }

    // Reads the files of these names through, one after the other from one opening of the
    // archive: each must give the size and check value recorded. False at the first that does
    // not (its name in *failed), or when stop() asks to stop between two blocks.
    bool readBack(const std::vector<std::string>& keys, std::string* failed, bool (*stop)()) const;

private:
    wxString archivePath_;
    std::unordered_map<std::string, std::unique_ptr<wxZipEntry>> entries_;
};

// Whether a member whose stored data takes storedBytes (after the method's compression) can
// really give size bytes: never a negative count, never more stored data than the archive
// holds, never more than the method can expand its data to.
bool plausibleMemberSize(long long size, long long storedBytes, int method, long long archiveSize);
