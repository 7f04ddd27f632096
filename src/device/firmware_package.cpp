#include "device/firmware_package.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "common/crc16.h"
#include "common/display_text.h"
#include "common/input_file.h"
#include "common/interruption.h"

const wxString kPackageErrorCaption = "Firmware Update Error";

namespace {

// Packages are read and unmasked in blocks of this size.
constexpr std::size_t kBlockSize = 256 * 1024;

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

// The package file's name without folder and extension, from its bytes.
wxString nameWithoutExtension(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return fileNameText(name);
}

} // namespace

const wxString kPackageTooOldText = "This software is too old to process the selected firmware package.\n"
                                    "Please upgrade to the current version.";

PackageOutcome packageInternalError(InternalError error)
{
    const wxString code = internalErrorCode(error);
    PackageOutcome outcome;
    outcome.boxCaption = "Internal Error # " + code;
    outcome.boxMessage = "An an internal error occured while reading the\n"
                         "firmware package.\n"
                         "This may indicate a malformed firmware package.\n"
                         "(Internal error # " + code + " )";
    return outcome;
}

PackageOutcome packageInterrupted()
{
    return refuse(wxString("**ERROR** : ") + kInterruptedText + "\n");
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

PackageOutcome FirmwarePackage::stopped()
{
    interrupted_ = true;
    return packageInterrupted();
}

PackageOutcome FirmwarePackage::loadPackage(const std::string& packagePath)
{
    headerAccepted_ = false;
    interrupted_ = false;
    manifest_.reset();
    index_.clear();
    indexProblem_ = "the package is not loaded";
    wxFile package;
    long long size = 0;
    wxString problem;
    bool notOpened = false;
    if (!openRegularFile(packagePath, &package, &size, &problem, &notOpened)) {
        PackageOutcome refused = refuse("**ERROR** : Could not open the package file.\n");
        // A path that is no file at all is named as what it is; the window shows nothing else.
        if (!notOpened) {
            refused.boxCaption = kPackageErrorCaption;
            refused.boxMessage = "The selected firmware package could not be opened:\n" + problem + ".";
        }
        return refused;
    }

    // A file too short for a header and a trailer is no package.
    unsigned char header[kPackageHeaderSize];
    if (size < static_cast<long long>(kPackageHeaderSize + kPackageTrailerSize) ||
        !readFully(package, header, sizeof header) || littleEndian16(header) != kPackageSignature1 ||
        littleEndian16(header + 2) != kPackageSignature2)
        return refuse("**ERROR** : Invalid file identification.\n", "The selected file is not a firmware package.");

    const unsigned formatVersion = littleEndian16(header + 4);
    const unsigned deviceType = littleEndian16(header + 6);
    if (formatVersion < kPackageFormatVersion || deviceType != kStreamRouterDeviceType)
        return refuse("**ERROR** : Firmware package is not for a stream router.\n",
                      "The selected firmware package is not intended for a stream router.");
    if (formatVersion > kPackageFormatVersion)
        return refuse("**ERROR** : Software too old to recognise firmware package format.\n", kPackageTooOldText);

    const unsigned char* text = header + 8;
    description_ = bytesToText(text, std::find(text, text + kPackageDescriptionSize, 0) - text);
    packageName_ = nameWithoutExtension(packagePath);
    headerAccepted_ = true;
    return unmask(package, size - static_cast<long long>(kPackageHeaderSize + kPackageTrailerSize));
}

// Copies the archive into the temporary archive, unmasked, and checks the trailer against the
// CRC-16 of the stored bytes.
PackageOutcome FirmwarePackage::unmask(wxFile& package, long long archiveSize)
{
    archiveSize_ = 0;
    if (!tempArchive_.IsOpened() || tempArchive_.Seek(0) != 0)
        return tempFileError();
    // Only an archive left by an earlier load is cut: ext4 takes a file cut to nothing for one
    // being replaced and writes it out to the disk on close, which would cost a fresh load more
    // time than the unmasking itself.
    if (tempArchive_.Length() != 0 && ::ftruncate(tempArchive_.fd(), 0) != 0)
        return tempFileError();

    // A small package needs no more than its own size: the block is cleared when it is made.
    std::vector<unsigned char> block(
        static_cast<std::size_t>(std::clamp<long long>(archiveSize, 1, kBlockSize)));
    std::uint16_t crc = kCrc16Initial;
    for (long long remaining = archiveSize; remaining > 0;) {
        if (interruptionRequested())
            return stopped();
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

    archiveSize_ = archiveSize;
    // A directory that cannot be used is told by the manifest's first pass ("fu001"), as any
    // other archive that cannot be read.
    indexProblem_.clear();
    if (!index_.build(tempArchivePath_, archiveSize_, &indexProblem_) && indexProblem_ == kInterruptedText)
        return stopped();
    PackageOutcome outcome;
    outcome.ok = true;
    return outcome;
}
