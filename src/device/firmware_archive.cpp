/*
 * Finds, opens and checks the files of a ZIP archive through the wxWidgets streams.
 * ArchiveIndex::build() walks the directory once and keeps the entries under their names as bytes;
 * archiveMemberKey() brings a path into the same form, so that a lookup compares bytes.
 * ArchiveIndex::open() hands an indexed entry to ArchiveMember, which opens the archive anew and
 * gives the data in blocks or through a LineReader, both drawing on one stream. readBack() reads
 * files to their ends in a single opening and discards the bytes.
 */
#include "device/firmware_archive.h"

#include <algorithm>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "common/display_text.h"
#include "common/interruption.h"

namespace {

// Members are read in blocks of this size.
constexpr std::size_t kBlockSize = 256 * 1024;
// The most a deflated byte can expand to: a match of 258 bytes takes at least two bits.
constexpr long long kDeflateMaxRatio = 1032;

// The archive name of an entry as the bytes of the archive give it: names flagged as UTF-8
// are kept in UTF-8, the others byte for byte.
std::string entryKey(const wxZipEntry& entry)
{
    const wxString name = entry.GetInternalName();
    if (entry.GetFlags() & wxZIP_LANG_ENC_UTF8) {
        const wxScopedCharBuffer utf8 = name.utf8_str();
        return std::string(utf8.data(), utf8.length());
    }
    return textToBytes(name);
}

} // namespace

std::string archiveMemberKey(const wxString& path)
{
    wxString name = path;
    // Under wxPATH_UNIX a backslash is an ordinary character, so it must be replaced first:
    // "\images\a.bin" becomes "/images/a.bin" and then "images/a.bin".
    name.Replace("\\", "/");
    bool isDirectory = false;
    const wxString internal = wxZipEntry::GetInternalName(name, wxPATH_UNIX, &isDirectory);
    if (isDirectory || internal.empty())
        return std::string();
    return textToBytes(internal);
}

bool plausibleMemberSize(long long size, long long storedBytes, int method, long long archiveSize)
{
    if (size < 0 || storedBytes < 0 || storedBytes > archiveSize)
        return false;
    if (method == wxZIP_METHOD_STORE)
        return size == storedBytes;
    // Dividing avoids the overflow that storedBytes * 1032 could cause, and rounds in the member's
    // favour: 100 stored bytes pass for up to 104,231 bytes, while 104,232 / 1032 = 101 is
    // refused. Methods other than store and deflate are refused whatever their sizes.
    return method == wxZIP_METHOD_DEFLATE && size / kDeflateMaxRatio <= storedBytes;
}

// ---------------------------------------------------------------------------------------------
// ArchiveMember

struct ArchiveMember::Streams {
    explicit Streams(const wxString& path) : file(path), zip(file, wxConvISO8859_1) {}
    // Must stay declared before zip, which reads from it: members are built in this order and
    // destroyed in reverse.
    wxFFileInputStream file;
    wxZipInputStream zip;
    std::unique_ptr<wxZipEntry> entry;
};

std::unique_ptr<ArchiveMember> ArchiveMember::open(const wxString& archivePath, const wxZipEntry& entry)
{
    const wxLogNull quiet; // a damaged archive is reported by the caller, not by the toolkit
    std::unique_ptr<ArchiveMember> member(new ArchiveMember);
    member->streams_ = std::make_unique<Streams>(archivePath);
    Streams& streams = *member->streams_;
    if (!streams.file.IsOk() || !streams.zip.IsOk())
        return nullptr;
    // OpenEntry() takes a non-const entry, so it gets a copy and the index keeps its own
    // unchanged.
    streams.entry.reset(static_cast<wxZipEntry*>(entry.Clone()));
    if (!streams.zip.OpenEntry(*streams.entry))
        return nullptr;
    member->size_ = entry.GetSize();
    return member;
}

// Defined here, where Streams is complete, as the unique_ptr needs to delete it.
ArchiveMember::~ArchiveMember() = default;

// True when buffer_ holds an unread byte, at position_ and before filled_; a new block is read
// only once the old one is used up.
bool ArchiveMember::fill()
{
    if (position_ < filled_)
        return true;
    // The LineReader takes its bytes from the same stream, so no block may be read once it exists.
    if (failed_ || lines_)
        return false;
    // A block, or less for a small member: an archive may hold many thousands of tiny ones, and
    // the toolkit clears all of a read's buffer first.
    if (buffer_.empty())
        buffer_.resize(static_cast<std::size_t>(std::clamp<long long>(size_ + 1, 1, kBlockSize)));
    const wxLogNull quiet;
    streams_->zip.Read(buffer_.data(), buffer_.size());
    filled_ = streams_->zip.LastRead();
    position_ = 0;
    // An error is looked for only when a read brings nothing, so damaged data may already have
    // been handed out. failed() is settled only after read() has come back short or hasMore() has
    // returned false.
    if (filled_ == 0) {
        const wxStreamError error = streams_->zip.GetLastError();
        failed_ = error != wxSTREAM_NO_ERROR && error != wxSTREAM_EOF;
        return false;
    }
    return true;
}

std::size_t ArchiveMember::read(void* buffer, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // The count is tested first, so a satisfied request reads no further block. Asking for 300,000
    // bytes of a large member takes 262,144 from the first block and 37,856 from the second.
    while (done < count && fill()) {
        const std::size_t take = std::min(count - done, filled_ - position_);
        std::copy_n(buffer_.data() + position_, take, out + done);
        position_ += take;
        done += take;
    }
    return done;
}

bool ArchiveMember::hasMore()
{
    return fill();
}


LineReader& ArchiveMember::lines(LineReader::Limits limits)
{
    // Call this before read() or hasMore(): bytes they have buffered are gone from the stream and
    // the reader would miss them. The limits count only on the first call; later calls return the
    // same reader.
    if (!lines_)
        lines_ = std::make_unique<LineReader>(streams_->zip, limits);
    return *lines_;
}

// ---------------------------------------------------------------------------------------------
// ArchiveIndex

ArchiveIndex::ArchiveIndex() = default;
ArchiveIndex::~ArchiveIndex() = default;

void ArchiveIndex::clear()
{
    entries_.clear();
    archivePath_.clear();
}

bool ArchiveIndex::build(const wxString& archivePath, long long archiveSize, wxString* problem)
{
    clear();
    const wxLogNull quiet;
    wxFFileInputStream file(archivePath);
    wxZipInputStream zip(file, wxConvISO8859_1);
    if (!file.IsOk() || !zip.IsOk()) {
        *problem = "the archive cannot be read";
        return false;
    }
    // A null entry means either the end of the directory or an error; the check after the loop
    // tells them apart.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        // FirmwarePackage::unmask() recognises an interruption by comparing *problem with
        // kInterruptedText, so the text must be passed on unaltered.
        if (interruptionRequested()) {
            *problem = kInterruptedText;
            return false;
        }
        // Directories stay out of the index, so a manifest line naming one finds no file and is
        // classified as a directory.
        if (entry->IsDir())
            continue;
        if (entries_.size() >= kMaxMembers) {
            *problem = wxString::Format("the archive holds more than %d files", static_cast<int>(kMaxMembers));
            return false;
        }
        if (!plausibleMemberSize(entry->GetSize(), entry->GetCompressedSize(), entry->GetMethod(), archiveSize)) {
            *problem = wxString::Format("the archive member '%s' claims %lld bytes from %lld stored bytes (method %d), "
                                        "which the archive cannot hold",
                                        escapeControls(entry->GetInternalName(), false),
                                        static_cast<long long>(entry->GetSize()),
                                        static_cast<long long>(entry->GetCompressedSize()), entry->GetMethod());
            return false;
        }
        std::string key = entryKey(*entry);
        entries_.emplace(std::move(key), std::move(entry)); // the first of a name counts
    }
    if (zip.GetLastError() == wxSTREAM_READ_ERROR) {
        entries_.clear();
        *problem = "the archive's directory cannot be read";
        return false;
    }
    archivePath_ = archivePath;
    return true;
}

const wxZipEntry* ArchiveIndex::find(const std::string& key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.get();
}

std::unique_ptr<ArchiveMember> ArchiveIndex::open(const std::string& key) const
{
    // Each member has its own streams, so the manifest can stay open while other files are read.
    const wxZipEntry* entry = key.empty() ? nullptr : find(key);
    return entry ? ArchiveMember::open(archivePath_, *entry) : nullptr;
}

bool ArchiveIndex::readBack(const std::vector<std::string>& keys, std::string* failed, bool (*stop)()) const
{
    const wxLogNull quiet;
    wxFFileInputStream file(archivePath_);
    wxZipInputStream zip(file, wxConvISO8859_1);
    std::vector<char> block; // grown to the largest piece asked for: it is cleared when it grows
    for (const std::string& key : keys) {
        *failed = key;
        const wxZipEntry* found = find(key);
        if (!file.IsOk() || !found)
            return false;
        std::unique_ptr<wxZipEntry> entry(static_cast<wxZipEntry*>(found->Clone()));
        if (!zip.OpenEntry(*entry))
            return false;
        // The toolkit clears all of a read's buffer first: ask a small member for little.
        const auto want = static_cast<std::size_t>(std::clamp<long long>(entry->GetSize() + 1, 1, kBlockSize));
        if (block.size() < want)
            block.resize(want);
        while (zip.Read(block.data(), want).LastRead() > 0) {
            if (stop())
                return false;
        }
        // The stream compares length and CRC when it reaches a member's end, so wxSTREAM_EOF here
        // means that both matched.
        if (zip.GetLastError() != wxSTREAM_EOF || !zip.CloseEntry())
            return false;
    }
    // The name was set before each file was tried, so only full success clears it; after a stop it
    // still names the file being read.
    failed->clear();
    return true;
}
