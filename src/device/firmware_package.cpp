#include "device/firmware_package.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "common/crc16.h"

const wxString kPackageErrorCaption = "Firmware Update Error";

namespace {

// Packages are read and unmasked in blocks of this size.
constexpr std::size_t kBlockSize = 256 * 1024;

const wxString kTooOldText = "This software is too old to process the selected firmware package.\n"
                             "Please upgrade to the current version.";

PackageOutcome refuse(const wxString& logText, const wxString& boxMessage = wxString())
{
    PackageOutcome outcome;
    outcome.logText = logText;
    if (!boxMessage.empty()) {
        outcome.boxCaption = kPackageErrorCaption;
        outcome.boxMessage = boxMessage;
    }
    return outcome;
}

PackageOutcome readError()
{
    return refuse("**ERROR** : An error occured while reading the file.\n", "An error occured while reading the file.\n");
}

PackageOutcome tempFileError()
{
    return refuse("**ERROR** : Could not create temporary file.\n",
                  "Could not create a temporary file, you may be low in disk space.\n");
}

unsigned littleEndian16(const unsigned char* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

// Reads exactly count bytes unless the file ends or fails first.
bool readFully(wxFile& file, void* buffer, std::size_t count)
{
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t got = file.Read(out, count);
        if (got <= 0)
            return false;
        out += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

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

PackageOutcome packageInternalError(const wxString& code)
{
    PackageOutcome outcome;
    outcome.boxCaption = "Internal Error # " + code;
    outcome.boxMessage = "An an internal error occured while reading the\n"
                         "firmware package.\n"
                         "This may indicate a malformed firmware package.\n"
                         "(Internal error # " + code + " )";
    return outcome;
}

std::uint16_t packageCheckValue(std::uint16_t crc)
{
    return static_cast<std::uint16_t>(~crc);
}

void maskPackageBytes(unsigned char* bytes, std::size_t count)
{
    // Eight bytes at a time: the mask repeated in every byte of a word.
    constexpr std::uint64_t wideMask = 0x0101010101010101ULL * kPackageMask;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        word ^= wideMask;
        std::memcpy(bytes + i, &word, sizeof word);
    }
    for (; i < count; ++i)
        bytes[i] ^= kPackageMask;
}

int parseDirectiveNumber(const wxString& text)
{
    const std::string bytes = textToBytes(text);
    const long long value = std::strtoll(bytes.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string archiveMemberKey(const wxString& path)
{
    wxString name = path;
    name.Replace("\\", "/");
    bool isDirectory = false;
    const wxString internal = wxZipEntry::GetInternalName(name, wxPATH_UNIX, &isDirectory);
    if (isDirectory || internal.empty())
        return std::string();
    return textToBytes(internal);
}

// ---------------------------------------------------------------------------------------------
// ArchiveMember

struct ArchiveMember::Streams {
    explicit Streams(const wxString& path) : file(path), zip(file, wxConvISO8859_1) {}
    wxFFileInputStream file;
    wxZipInputStream zip;
};

std::unique_ptr<ArchiveMember> ArchiveMember::open(const wxString& archivePath, const std::string& key)
{
    if (archivePath.empty() || key.empty())
        return nullptr;
    const wxLogNull quiet; // a damaged archive is reported by the caller, not by the toolkit
    std::unique_ptr<ArchiveMember> member(new ArchiveMember);
    member->streams_ = std::make_unique<Streams>(archivePath);
    Streams& streams = *member->streams_;
    if (!streams.file.IsOk() || !streams.zip.IsOk())
        return nullptr;
    for (;;) {
        std::unique_ptr<wxZipEntry> entry(streams.zip.GetNextEntry());
        if (!entry)
            return nullptr;
        if (entry->IsDir() || entryKey(*entry) != key)
            continue;
        if (!streams.zip.OpenEntry(*entry))
            return nullptr;
        member->size_ = entry->GetSize();
        return member;
    }
}

ArchiveMember::~ArchiveMember() = default;

bool ArchiveMember::fill()
{
    if (position_ < filled_)
        return true;
    if (failed_ || lines_)
        return false;
    buffer_.resize(kBlockSize);
    const wxLogNull quiet;
    streams_->zip.Read(buffer_.data(), buffer_.size());
    filled_ = streams_->zip.LastRead();
    position_ = 0;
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

LineReader& ArchiveMember::lines()
{
    if (!lines_)
        lines_ = std::make_unique<LineReader>(streams_->zip);
    return *lines_;
}

// ---------------------------------------------------------------------------------------------
// FirmwarePackage

FirmwarePackage::FirmwarePackage()
{
    // A fresh name, created exclusively with owner-only permissions: nobody else can read the
    // firmware or slip another file in under the name. The file stays open for the unmasking.
    // A failure is reported when the package is loaded.
    const wxLogNull quiet;
    tempArchivePath_ = wxFileName::CreateTempFileName("~m", &tempArchive_);
    if (tempArchivePath_.empty())
        tempArchive_.Close();
}

FirmwarePackage::~FirmwarePackage()
{
    manifest_.reset();
    tempArchive_.Close();
    const wxLogNull quiet;
    if (!tempArchivePath_.empty())
        wxRemoveFile(tempArchivePath_);
}

PackageOutcome FirmwarePackage::loadPackage(const wxString& packagePath)
{
    headerAccepted_ = false;
    manifest_.reset();
    wxFile package;
    {
        const wxLogNull quiet; // the failure is reported in the log, not in a toolkit box
        if (!wxFileName::FileExists(packagePath) || !package.Open(packagePath, wxFile::read))
            return refuse("**ERROR** : Could not open the package file.\n");
    }
    const wxFileOffset size = package.Length();
    if (size == wxInvalidOffset)
        return readError();

    // A file too short for a header and a trailer is no package.
    unsigned char header[kPackageHeaderSize];
    if (size < static_cast<wxFileOffset>(kPackageHeaderSize + kPackageTrailerSize) ||
        !readFully(package, header, sizeof header) || littleEndian16(header) != kPackageSignature1 ||
        littleEndian16(header + 2) != kPackageSignature2)
        return refuse("**ERROR** : Invalid file identification.\n", "The selected file is not a firmware package.");

    const unsigned formatVersion = littleEndian16(header + 4);
    const unsigned deviceType = littleEndian16(header + 6);
    if (formatVersion < kPackageFormatVersion || deviceType != kStreamRouterDeviceType)
        return refuse("**ERROR** : Firmware package is not for a stream router.\n",
                      "The selected firmware package is not intended for a stream router.");
    if (formatVersion > kPackageFormatVersion)
        return refuse("**ERROR** : Software too old to recognise firmware package format.\n", kTooOldText);

    const unsigned char* text = header + 8;
    description_ = bytesToText(text, std::find(text, text + kPackageDescriptionSize, 0) - text);
    packageName_ = wxFileName(packagePath).GetName();
    headerAccepted_ = true;

    if (!tempArchive_.IsOpened() || tempArchive_.Seek(0) != 0 || ::ftruncate(tempArchive_.fd(), 0) != 0)
        return tempFileError();

    std::vector<unsigned char> block(kBlockSize);
    std::uint16_t crc = kCrc16Initial;
    long long remaining = size - static_cast<long long>(kPackageHeaderSize + kPackageTrailerSize);
    while (remaining > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<long long>(remaining, kBlockSize));
        if (!readFully(package, block.data(), want))
            return readError();
        crc = crc16Update(crc, block.data(), want);
        maskPackageBytes(block.data(), want);
        if (tempArchive_.Write(block.data(), want) != want)
            return tempFileError();
        remaining -= static_cast<long long>(want);
    }
    unsigned char trailer[kPackageTrailerSize];
    if (!readFully(package, trailer, sizeof trailer))
        return readError();
    if (littleEndian16(trailer) != packageCheckValue(crc))
        return refuse("**ERROR** : Firmware package failed CRC check.\n", "The firmware package is corrupt.\n");

    PackageOutcome outcome;
    outcome.ok = true;
    return outcome;
}

PackageOutcome FirmwarePackage::readManifest(bool engineering)
{
    manifest_.reset();
    std::unique_ptr<ArchiveMember> counting = openMember(kManifestMemberName);
    if (!counting)
        return packageInternalError("fu001");

    manifestFormat_ = 0;
    totalBytes_ = 0;
    fileCount_ = 0;
    deleteCount_ = 0;
    platformVerMin_ = -1;
    platformVerMax_ = -1;

    // The sizes of the archive's files, read once from its directory.
    std::map<std::string, long long> sizes;
    {
        const wxLogNull quiet;
        wxFFileInputStream file(tempArchivePath_);
        wxZipInputStream zip(file, wxConvISO8859_1);
        if (!file.IsOk())
            return packageInternalError("fu001");
        while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()})
            if (!entry->IsDir())
                sizes.emplace(entryKey(*entry), entry->GetSize());
    }

    const wxLogNull quiet;
    LineReader& reader = counting->lines();
    wxString line;
    while (reader.readLine(line)) {
        line = trimRight(line);
        if (line.empty())
            continue;
        if (line.StartsWith(kManifestFormatDirective))
            manifestFormat_ = parseDirectiveNumber(line.Mid(wxStrlen(kManifestFormatDirective)));
        else if (line.StartsWith(kPlatformVerMinDirective))
            platformVerMin_ = parseDirectiveNumber(line.Mid(wxStrlen(kPlatformVerMinDirective)));
        else if (line.StartsWith(kPlatformVerMaxDirective))
            platformVerMax_ = parseDirectiveNumber(line.Mid(wxStrlen(kPlatformVerMaxDirective)));
        else if (line.StartsWith(kDeleteDirective))
            ++deleteCount_;
        // Directive lines never name a file to send; element lines name one when the archive
        // has it.
        if (line.StartsWith("##"))
            continue;
        const auto found = sizes.find(archiveMemberKey(line));
        if (found != sizes.end()) {
            totalBytes_ += found->second;
            ++fileCount_;
        }
    }
    if (counting->failed())
        return packageInternalError("fu001");

    if (manifestFormat_ < 1 || platformVerMin_ < 0)
        return packageInternalError("fu004");
    if (manifestFormat_ > kManifestFormat)
        return refuse(wxString(), kTooOldText);

    PackageOutcome outcome;
    if (engineering)
        outcome.logText = wxString::Format("%lld bytes in files to transfer", totalBytes_);
    if (!rewindManifest())
        return packageInternalError("fu001");
    if (totalBytes_ == 0) {
        PackageOutcome refused = packageInternalError("fu002");
        refused.logText = outcome.logText;
        return refused;
    }
    outcome.ok = true;
    return outcome;
}

bool FirmwarePackage::rewindManifest()
{
    manifest_ = openMember(kManifestMemberName);
    return manifest_ != nullptr;
}

bool FirmwarePackage::nextManifestLine(wxString& line)
{
    if (!manifest_)
        return false;
    const wxLogNull quiet;
    LineReader& reader = manifest_->lines();
    while (reader.readLine(line)) {
        line = trimRight(line);
        if (!line.empty())
            return true;
    }
    return false;
}

bool FirmwarePackage::manifestFailed() const
{
    return !manifest_ || manifest_->failed();
}

std::unique_ptr<ArchiveMember> FirmwarePackage::openMember(const wxString& path) const
{
    return ArchiveMember::open(tempArchivePath_, archiveMemberKey(path));
}
