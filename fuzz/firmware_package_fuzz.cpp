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

#include <fcntl.h>
#include <unistd.h>

#include "common/crc16.h"
#include "device/firmware_package.h"
#include "fuzz_support.h"

namespace {

constexpr unsigned char kWholePackage = 0xFF;
// What one input may have read from its members: enough for any manifest and several files,
// little enough that a small deflated input cannot keep the fuzzer busy for long.
constexpr std::size_t kReadLimit = 256 * 1024;
constexpr std::size_t kPieceBytes = 511; // the firmware update's data piece

// The package file the inputs are written to, kept open: each input replaces its contents. It
// lies in a folder of this process, in memory when the system has a memory file system, and the
// package's temporary archive goes there too: each input is written twice, and a disk would
// take most of the run's time.
class PackageFile {
public:
    PackageFile()
    {
        std::string folder =
            (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/vqn4-fuzz-XXXXXX");
        if (!::mkdtemp(folder.data()))
            fuzz::fail("a temporary folder", __FILE__, __LINE__);
        folder_ = folder;
        ::setenv("TMPDIR", folder_.c_str(), 1);
        path_ = folder_ + "/input.vpk";
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd_ < 0)
            fuzz::fail("the package file", __FILE__, __LINE__);
    }
    ~PackageFile()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
    }

    const std::string& path() const { return path_; }
    void write(const std::string& bytes)
    {
        const auto size = static_cast<ssize_t>(bytes.size());
        FUZZ_CHECK(::pwrite(fd_, bytes.data(), bytes.size(), 0) == size && ::ftruncate(fd_, size) == 0);
    }

private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
};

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PackageFile file;
    file.write(packageBytes(data, size));

    // A package of its own for each input, so that nothing of one input is left for the next:
    // making one is making its temporary archive, which costs little in memory.
    FirmwarePackage package;

    const PackageOutcome loaded = package.loadPackage(file.path());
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
