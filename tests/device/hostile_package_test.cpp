#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/zipstrm.h>

#include "device/firmware_package.h"
#include "device/package_maker.h"
#include "support/wx_print.h"

// Firmware packages made to hurt: a manifest of one endless line, sizes no archive can hold,
// damaged member data, a great many members. Each is refused when the package is loaded, before
// the first request of an update, or handled in time and memory near the valid data.

namespace {

std::string internalErrorText(const std::string& code)
{
    return "An an internal error occured while reading the\nfirmware package.\n"
           "This may indicate a malformed firmware package.\n(Internal error # " + code + " )";
}

void expectRefused(const PackageOutcome& outcome, const std::string& code, const wxString& logStart)
{
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.boxCaption, "Internal Error # " + code);
    EXPECT_EQ(outcome.boxMessage, internalErrorText(code));
    EXPECT_TRUE(outcome.logText.StartsWith(logStart)) << outcome.logText;
}

std::uint32_t crc32Of(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void little(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A stored (uncompressed) ZIP archive written by hand, whose members may claim sizes through the
// archive format's 64-bit extension that differ from the bytes they hold.
struct HandMember {
    std::string name;
    std::string data;
    bool claims64 = false;
    std::uint64_t claimedSize = 0;
    std::uint64_t claimedStored = 0;
};

std::string handMadeArchive(const std::vector<HandMember>& members)
{
    std::string archive;
    std::string directory;
    for (const HandMember& member : members) {
        const std::uint32_t crc = crc32Of(member.data);
        std::string extra;
        if (member.claims64) {
            little(extra, 1, 2);
            little(extra, 16, 2);
            little(extra, member.claimedSize, 8);
            little(extra, member.claimedStored, 8);
        }
        const std::uint32_t size32 = member.claims64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(member.data.size());
        const std::size_t offset = archive.size();
        little(archive, 0x04034b50, 4);
        little(archive, 45, 2);
        little(archive, 0, 2); // flags
        little(archive, 0, 2); // stored
        little(archive, 0, 4); // time and date
        little(archive, crc, 4);
        little(archive, size32, 4);
        little(archive, size32, 4);
        little(archive, member.name.size(), 2);
        little(archive, extra.size(), 2);
        archive += member.name + extra + member.data;

        little(directory, 0x02014b50, 4);
        little(directory, 45, 2);
        little(directory, 45, 2);
        little(directory, 0, 2);
        little(directory, 0, 2);
        little(directory, 0, 4);
        little(directory, crc, 4);
        little(directory, size32, 4);
        little(directory, size32, 4);
        little(directory, member.name.size(), 2);
        little(directory, extra.size(), 2);
        little(directory, 0, 2); // comment
        little(directory, 0, 2); // disk
        little(directory, 0, 2); // internal attributes
        little(directory, 0, 4); // external attributes
        little(directory, offset, 4);
        directory += member.name + extra;
    }
    const std::size_t directoryAt = archive.size();
    archive += directory;
    little(archive, 0x06054b50, 4);
    little(archive, 0, 4);
    little(archive, members.size(), 2);
    little(archive, members.size(), 2);
    little(archive, directory.size(), 4);
    little(archive, directoryAt, 4);
    little(archive, 0, 2);
    return archive;
}

class HostilePackageTest : public testing::Test {
protected:
    PackageOutcome load(const std::string& path)
    {
        const PackageOutcome loaded = package.loadPackage(path);
        EXPECT_TRUE(loaded.ok) << loaded.logText;
        return package.readManifest(false);
    }

    PackageMaker maker;
    FirmwarePackage package;
};

// A manifest of one line of a gigabyte, deflated to almost nothing, generated here as a stream:
// the first pass stops at the line's bound instead of growing it.
TEST_F(HostilePackageTest, ManifestOfOneGigabyteLineIsRefusedAtItsBound)
{
    const std::string path = maker.dir().file("bomb.vpk");
    ASSERT_TRUE(writePackageStreaming(path, fillGigabyteLineManifest, 1));
    expectRefused(load(path), "fu003", "**ERROR** : manifest.dat line 3: the line is longer than 1024 bytes.\n");
}

TEST_F(HostilePackageTest, SizesNoArchiveCanHoldAreRefusedBeforeAnythingIsRead)
{
    const std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\nx.bin\n";
    const struct {
        const char* name;
        std::uint64_t size;
        std::uint64_t stored;
    } rows[] = {
        {"near 2^63", 0x7FFFFFFFFFFFFFF0ULL, 4},
        {"negative", 0xFFFFFFFFFFFFFFC0ULL, 4},
        {"stored data beyond the archive", 4, 0x7FFFFFFFFFFFFFF0ULL},
        {"negative stored data", 4, 0xFFFFFFFFFFFFFFFFULL},
        {"more than the stored data", 5, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HandMember bad{"x.bin", "data", true, row.size, row.stored};
        maker.setBytes(packageAround(handMadeArchive({{"manifest.dat", manifest}, {"fw.bin", "firmware"}, bad})));
        FirmwarePackage fresh;
        ASSERT_TRUE(fresh.loadPackage(maker.packagePath()).ok);
        expectRefused(fresh.readManifest(false), "fu001", "**ERROR** : the archive member 'x.bin' claims ");
        EXPECT_EQ(fresh.totalBytes(), 0);
    }
    // The same archive with honest sizes is taken: the refusals above are the sizes' doing.
    maker.setBytes(packageAround(
        handMadeArchive({{"manifest.dat", manifest}, {"fw.bin", "firmware"}, {"x.bin", "data", true, 4, 4}})));
    EXPECT_EQ(load(maker.packagePath()).logText, "");
}

// A member whose data does not match its recorded check value would be sent and then fail its
// check on the router, after the files before it were committed; reading the files back finds it.
TEST_F(HostilePackageTest, DamagedMemberDataIsFoundByReadingTheFilesBack)
{
    const std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=0\nfirst.bin\nsecond.bin\n";
    const std::string second = patternBytes(3000, 2);
    std::string archive = handMadeArchive(
        {{"manifest.dat", manifest}, {"first.bin", patternBytes(3000, 1)}, {"second.bin", second}});
    const std::size_t data = archive.find(second);
    ASSERT_NE(data, std::string::npos);
    archive[data + 1500] = static_cast<char>(archive[data + 1500] ^ 0x01);
    maker.setBytes(packageAround(archive));
    EXPECT_TRUE(load(maker.packagePath()).ok) << "its lines and sizes are sound";
    expectRefused(package.verifyFiles(), "fu001", "**ERROR** : the archive member 'second.bin' cannot be read whole.\n");

    archive[data + 1500] = static_cast<char>(archive[data + 1500] ^ 0x01);
    maker.setBytes(packageAround(archive));
    EXPECT_TRUE(load(maker.packagePath()).ok);
    EXPECT_TRUE(package.verifyFiles().ok) << "the same package undamaged";
}

// Members are found through the archive's index: a manifest naming every one of 65,000 members
// is read in one pass, not one scan of the archive per line.
TEST_F(HostilePackageTest, ArchiveOfSixtyFiveThousandMembersLoads)
{
    constexpr int kMembers = 65000;
    const std::string path = maker.dir().file("many.vpk");
    ASSERT_TRUE(writePackageStreaming(path, [](wxZipOutputStream& zip) { return fillManyMembers(zip, kMembers); }));
    const PackageOutcome outcome = load(path);
    EXPECT_TRUE(outcome.ok) << outcome.logText << outcome.boxCaption;
    EXPECT_EQ(package.fileCount(), kMembers);
    EXPECT_EQ(package.totalBytes(), kMembers);
    EXPECT_TRUE(package.verifyFiles().ok);
    std::unique_ptr<ArchiveMember> last = package.openMember("m/64999");
    ASSERT_TRUE(last);
    char byte = 0;
    EXPECT_EQ(last->read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'x');
}

TEST_F(HostilePackageTest, FilesNamedTwiceAreCountedEachTime)
{
    maker.addFile("fw.bin", "12345");
    const PackageOutcome outcome = load(maker.build("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\nfw.bin\n"));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(package.fileCount(), 2);
    EXPECT_EQ(package.totalBytes(), 10);
}

TEST_F(HostilePackageTest, ManifestLargerThanAnyListingIsRefused)
{
    const std::string path = maker.dir().file("large.vpk");
    ASSERT_TRUE(writePackageStreaming(
        path,
        [](wxZipOutputStream& zip) {
            if (!zip.PutNextEntry("manifest.dat"))
                return false;
            const std::string start = "##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n";
            zip.Write(start.data(), start.size());
            const std::string blankLines(1 << 20, '\n');
            for (int i = 0; i < 65 && zip.IsOk(); ++i)
                zip.Write(blankLines.data(), blankLines.size());
            return zip.IsOk() && zip.PutNextEntry("fw.bin") && zip.Write("fw", 2).IsOk();
        },
        1));
    const PackageOutcome outcome = load(path);
    expectRefused(outcome, "fu003", "**ERROR** : manifest.dat line ");
    EXPECT_TRUE(outcome.logText.EndsWith(": the manifest is larger than 67108864 bytes.\n")) << outcome.logText;
}

} // namespace
