// Loads the input as a firmware package and walks its manifest as the firmware update does: the
// first pass, then every manifest line again, judged as the update judges it, opening and reading
// each archive member a line names.
//
// The input is a package without its trailer, with the archive not masked: the header (168
// bytes), then the plain ZIP archive. The harness masks the archive and appends the right CRC
// trailer, so that mutations reach the archive and the manifest instead of failing the check.
// An input that starts with the byte 0xFF is taken as a whole package file instead (less the
// byte), so that bad trailers are tried too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "common/crc16.h"
#include "device/firmware_package.h"
#include "fuzz_support.h"

namespace {

constexpr unsigned char kWholePackage = 0xFF;
// What one input may have read from its members: enough for any manifest and several files,
// little enough that a small deflated input cannot keep the fuzzer busy for long.
constexpr std::size_t kReadLimit = 256 * 1024;
constexpr std::size_t kPieceBytes = 511; // the firmware update's data piece

// The package file the inputs are written to, in a folder of this process.
const wxString& packagePath()
{
    static const wxString path = [] {
        char folder[] = "/tmp/vqn4-fuzz-XXXXXX";
        if (!::mkdtemp(folder))
            fuzz::fail("a temporary folder", __FILE__, __LINE__);
        static std::string removeAtExit;
        removeAtExit = folder;
        std::atexit([] {
            ::unlink((removeAtExit + "/input.vpk").c_str());
            ::rmdir(removeAtExit.c_str());
        });
        return wxString(folder) + "/input.vpk";
    }();
    return path;
}

std::string packageBytes(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == kWholePackage)
        return std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < kPackageHeaderSize)
        return bytes;
    auto* archive = reinterpret_cast<unsigned char*>(&bytes[kPackageHeaderSize]);
    const std::size_t archiveSize = bytes.size() - kPackageHeaderSize;
    maskPackageBytes(archive, archiveSize);
    const std::uint16_t check = packageCheckValue(crc16Update(kCrc16Initial, archive, archiveSize));
    bytes += static_cast<char>(check & 0xFF);
    bytes += static_cast<char>(check >> 8);
    return bytes;
}

// Reads a member in the update's pieces, up to what is left of the limit.
void readMember(ArchiveMember& member, std::size_t& budget)
{
    unsigned char piece[kPieceBytes];
    while (budget > 0 && member.hasMore()) {
        const std::size_t got = member.read(piece, std::min(sizeof piece, budget));
        FUZZ_CHECK(got <= budget);
        if (got == 0)
            break;
        budget -= got;
    }
}

void checkRefusal(const PackageOutcome& outcome)
{
    // A refused package always tells the user why, in the log or in a box.
    FUZZ_CHECK(!outcome.logText.empty() || !outcome.boxCaption.empty());
    FUZZ_CHECK(outcome.boxCaption.empty() == outcome.boxMessage.empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = packageBytes(data, size);
    {
        wxFFile file(packagePath(), "wb");
        FUZZ_CHECK(file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close());
    }

    FirmwarePackage package;
    const PackageOutcome loaded = package.loadPackage(packagePath().ToStdString());
    if (!loaded.ok) {
        checkRefusal(loaded);
        return 0;
    }
    FUZZ_CHECK(package.headerAccepted());
    FUZZ_CHECK(package.description().length() <= kPackageDescriptionSize);

    const PackageOutcome manifest = package.readManifest(true);
    if (!manifest.ok) {
        checkRefusal(manifest);
        return 0;
    }
    FUZZ_CHECK(package.manifestFormat() == kManifestFormat && package.platformVerMin() >= 0);
    FUZZ_CHECK(package.fileCount() > 0 && package.totalBytes() > 0);
    const PackageOutcome verified = package.verifyFiles();
    if (!verified.ok) {
        checkRefusal(verified);
        return 0;
    }

    // The second pass judges each line as the update does: the first pass made the same checks,
    // so no line may be refused now, and every file it read back must read back again.
    std::size_t budget = kReadLimit;
    wxString line;
    while (package.nextManifestLine(line)) {
        FUZZ_CHECK(!line.empty());
        const ManifestEntry entry = package.classifyManifestLine(line);
        FUZZ_CHECK(entry.kind != ManifestEntry::Kind::refused);
        if (entry.kind != ManifestEntry::Kind::file)
            continue;
        std::unique_ptr<ArchiveMember> member = package.openMember(entry.devicePath);
        FUZZ_CHECK(member);
        readMember(*member, budget);
        FUZZ_CHECK(!member->failed());
    }
    FUZZ_CHECK(!package.manifestFailed());
    return 0;
}
