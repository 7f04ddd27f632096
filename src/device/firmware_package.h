#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/file.h>
#include <wx/string.h>

#include "common/line_reader.h"

// The firmware package file (".vpk"), as the loader reads it and the package builder writes it
// (docs/firmware-package.md describes it for the people who make packages):
//
//   offset 0     2    signature 0x1234
//   offset 2     2    signature 0xA99A
//   offset 4     2    package format version (2)
//   offset 6     2    device type (8: stream router)
//   offset 8     160  description, padded with NUL bytes
//   offset 168   N-170  a ZIP archive, every byte combined by exclusive-or with kPackageMask
//   offset N-2   2    complement of the CRC-16 of the stored (masked) archive bytes
//
// Numbers are little-endian. The archive holds the firmware files and the manifest
// "manifest.dat", which lists in order what to create, copy and delete on the router.
constexpr std::uint16_t kPackageSignature1 = 0x1234;
constexpr std::uint16_t kPackageSignature2 = 0xA99A;
constexpr std::uint16_t kPackageFormatVersion = 2;
constexpr std::uint16_t kStreamRouterDeviceType = 8;
constexpr std::size_t kPackageDescriptionSize = 160;
constexpr std::size_t kPackageHeaderSize = 168;
constexpr std::size_t kPackageTrailerSize = 2;
// The one-byte mask of the archive bytes, shared by every package and this program.
constexpr std::uint8_t kPackageMask = 0xA5;

constexpr const char* kManifestMemberName = "manifest.dat";
constexpr int kManifestFormat = 1;

// The manifest's directive lines.
constexpr const char* kManifestFormatDirective = "##ManifestFormat=";
constexpr const char* kPlatformVerMinDirective = "##PlatformVerMin=";
constexpr const char* kPlatformVerMaxDirective = "##PlatformVerMax=";
constexpr const char* kDeleteDirective = "##Delete=";

// The caption of every box about a package that cannot be used.
extern const wxString kPackageErrorCaption;

// What an operation on a package has to tell the user, in this order: a text for the log (may
// be empty), then, when boxCaption is not empty, an error box (OK button, error icon).
struct PackageOutcome {
    bool ok = false;
    wxString logText;
    wxString boxCaption;
    wxString boxMessage;
};

// The internal-error box of a malformed package ("fu001" to "fu004").
PackageOutcome packageInternalError(const wxString& code);

// The trailer value for a CRC-16 over the stored archive bytes: its 16-bit complement.
std::uint16_t packageCheckValue(std::uint16_t crc);

// Combines bytes with the package mask (the operation undoes itself).
void maskPackageBytes(unsigned char* bytes, std::size_t count);

// The number at the start of a directive's value: leading blanks and a sign allowed, reading
// stops at the first other character, no digits read as 0; held to the 32-bit range.
int parseDirectiveNumber(const wxString& text);

// The archive name a manifest path stands for: "\" read as "/", leading "/" and "./" dropped.
// Empty when the path cannot name a file (it is empty or ends in a separator).
std::string archiveMemberKey(const wxString& path);

// One member of an archive, opened for reading. Reading never goes past the member's data.
class ArchiveMember {
public:
    // Opens the member stored under exactly the given archive name (archiveMemberKey); null when
    // the archive has no such file or cannot be read. Nothing else than the archive file is
    // ever opened, whatever the name holds.
    static std::unique_ptr<ArchiveMember> open(const wxString& archivePath, const std::string& key);
    ~ArchiveMember();

    // The size recorded in the archive.
    long long size() const { return size_; }
    // Reads up to count bytes; returns how many were read (0 at the end or on an error).
    std::size_t read(void* buffer, std::size_t count);
    // Whether at least one more byte can be read.
    bool hasMore();
    // The member's data could not be read whole (a damaged archive), through read() or lines().
    bool failed() const { return failed_ || (lines_ && lines_->failed()); }
    // A text reader over the member, from its first byte.
    LineReader& lines();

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

// A firmware package opened for an update: its check and unmasking into a private temporary
// archive, the first pass over its manifest, and the manifest's lines for the second pass.
class FirmwarePackage {
public:
    // Creates the temporary archive: a new file with a unique name beginning "~m" in the
    // system's temporary folder, readable and writable by its owner only.
    FirmwarePackage();
    // Deletes the temporary archive.
    ~FirmwarePackage();
    FirmwarePackage(const FirmwarePackage&) = delete;
    FirmwarePackage& operator=(const FirmwarePackage&) = delete;

    // Checks the package file and writes its unmasked archive into the temporary archive. The
    // description and name are known once the header has passed its checks.
    PackageOutcome loadPackage(const wxString& packagePath);
    // The first pass over "manifest.dat" of the loaded archive. In engineering mode the log
    // text tells the number of bytes to transfer.
    PackageOutcome readManifest(bool engineering);

    bool headerAccepted() const { return headerAccepted_; }
    // The description up to its first NUL byte.
    const wxString& description() const { return description_; }
    // The package file's name without folder and extension.
    const wxString& packageName() const { return packageName_; }

    const wxString& tempArchivePath() const { return tempArchivePath_; }
    int manifestFormat() const { return manifestFormat_; }
    int platformVerMin() const { return platformVerMin_; }
    int platformVerMax() const { return platformVerMax_; }
    int deleteCount() const { return deleteCount_; }
    int fileCount() const { return fileCount_; }
    long long totalBytes() const { return totalBytes_; }

    // Second pass: back to the manifest's first line; false when it cannot be opened again.
    bool rewindManifest();
    // The next non-empty manifest line, trimmed at its end; false at the end of the manifest.
    bool nextManifestLine(wxString& line);
    // The manifest could not be read to its end in the second pass.
    bool manifestFailed() const;

    // Opens a member of the temporary archive by manifest path; null when there is none.
    std::unique_ptr<ArchiveMember> openMember(const wxString& path) const;

private:
    wxString tempArchivePath_;
    wxFile tempArchive_;
    bool headerAccepted_ = false;
    wxString description_;
    wxString packageName_;
    std::unique_ptr<ArchiveMember> manifest_;
    int manifestFormat_ = 0;
    int platformVerMin_ = -1;
    int platformVerMax_ = -1;
    int deleteCount_ = 0;
    int fileCount_ = 0;
    long long totalBytes_ = 0;
};
