/*
 * Tests reading a firmware package from the outer file down to single archive members. A package
 * is a 168-byte header, a masked zip archive and a two-byte trailer. PackageMaker builds one,
 * loadPackage checks it and unpacks the archive to a temporary file, readManifest makes the first
 * pass with its counts and checks, and then manifest lines and members can be read. The calls must
 * come in that order. Failures come back as a PackageOutcome with a log text and a box text, which
 * the tests compare in full.
 */
#include <cstdint>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include "device/firmware_package.h"
#include "device/package_maker.h"
#include "support/reference_crc16.h"
#include "support/wx_print.h"

namespace fs = std::filesystem;

namespace {

// The log line and the box text of one refusal differ, so they are kept in pairs. They are
// compared letter for letter, including the line breaks at their ends.
const char* const kNotAPackageLog = "**ERROR** : Invalid file identification.\n";
const char* const kNotAPackageBox = "The selected file is not a firmware package.";
const char* const kNotForRouterLog = "**ERROR** : Firmware package is not for a stream router.\n";
const char* const kNotForRouterBox = "The selected firmware package is not intended for a stream router.";
const char* const kTooOldLog = "**ERROR** : Software too old to recognise firmware package format.\n";
const char* const kTooOldBox = "This software is too old to process the selected firmware package.\n"
                               "Please upgrade to the current version.";
const char* const kCorruptLog = "**ERROR** : Firmware package failed CRC check.\n";
const char* const kCorruptBox = "The firmware package is corrupt.\n";

const char* const kGoodManifest = "##ManifestFormat=1\r\n##PlatformVerMin=0\r\nfirmware.bin\r\n";

std::string internalErrorText(const std::string& code)
{
    return "An an internal error occured while reading the\nfirmware package.\n"
           "This may indicate a malformed firmware package.\n(Internal error # " + code + " )";
}

// Compares the whole outcome, so a success must also leave the log, caption and message empty, and
// a failure that is only logged must not carry a box.
void expectOutcome(const PackageOutcome& outcome, bool ok, const wxString& log, const wxString& caption,
                   const wxString& message)
{
    EXPECT_EQ(outcome.ok, ok);
    EXPECT_EQ(outcome.logText, log);
    EXPECT_EQ(outcome.boxCaption, caption);
    EXPECT_EQ(outcome.boxMessage, message);
}

// The code appears both in the caption and in the message. The log is expected to be empty unless
// the caller passes a text.
void expectInternalError(const PackageOutcome& outcome, const std::string& code, const wxString& log = wxString())
{
    expectOutcome(outcome, false, log, "Internal Error # " + code, internalErrorText(code));
}

// Every archive built with the fixture's maker contains a 1500-byte firmware.bin, which is where
// the 1500 in the byte totals comes from.
class FirmwarePackageTest : public testing::Test {
protected:
    FirmwarePackageTest() { maker.addFile("firmware.bin", patternBytes(1500)); }

    // Builds and loads a package with this manifest, then returns the outcome of the first
    // manifest pass. A failed load is reported here, so callers check only the manifest's outcome.
    PackageOutcome loadWith(const std::string& manifest)
    {
        maker.build(manifest);
        PackageOutcome loaded = package.loadPackage(maker.packagePath());
        EXPECT_TRUE(loaded.ok) << loaded.logText;
        return package.readManifest(false);
    }

    PackageMaker maker;
    FirmwarePackage package;
};

// ---- loadPackage ----

TEST_F(FirmwarePackageTest, AcceptsAGoodPackageAndShowsItsHeader)
{
    maker.build(kGoodManifest, "Router firmware 4.2");
    const PackageOutcome outcome = package.loadPackage(maker.packagePath());
    expectOutcome(outcome, true, "", "", "");
    EXPECT_TRUE(package.headerAccepted());
    EXPECT_EQ(package.description(), "Router firmware 4.2");
    EXPECT_EQ(package.packageName(), "test");
}

TEST_F(FirmwarePackageTest, RefusesBadPackagesWithTheirMessages)
{
    struct Row {
        const char* name;
        std::function<void(std::string&)> change;
        const char* log;
        const char* box; // "" for none
    };
    // Each row damages a copy of a good package. The 16-bit fields at 0, 2, 4 and 6 are two
    // signatures, the format and the device type; the archive starts at 168 and the trailer is the
    // last two bytes. The row with format 3 and device 9 shows that the device is checked before
    // the format is called too new. The "plain trailer" row stores the CRC without inverting its
    // bits. Files shorter than 170 bytes are refused as unidentified, even with correct
    // signatures.
    const Row rows[] = {
        {"first signature", [](std::string& b) { setField16(b, 0, 0x1235); }, kNotAPackageLog, kNotAPackageBox},
        {"second signature", [](std::string& b) { setField16(b, 2, 0x9AA9); }, kNotAPackageLog, kNotAPackageBox},
        {"format 0", [](std::string& b) { setField16(b, 4, 0); }, kNotForRouterLog, kNotForRouterBox},
        {"format 1", [](std::string& b) { setField16(b, 4, 1); }, kNotForRouterLog, kNotForRouterBox},
        {"device type 7", [](std::string& b) { setField16(b, 6, 7); }, kNotForRouterLog, kNotForRouterBox},
        {"format 3 for another device", [](std::string& b) { setField16(b, 4, 3), setField16(b, 6, 9); },
         kNotForRouterLog, kNotForRouterBox},
        {"format 3", [](std::string& b) { setField16(b, 4, 3); }, kTooOldLog, kTooOldBox},
        {"format 4", [](std::string& b) { setField16(b, 4, 4); }, kTooOldLog, kTooOldBox},
        {"format 0xFFFF", [](std::string& b) { setField16(b, 4, 0xFFFF); }, kTooOldLog, kTooOldBox},
        {"first archive byte", [](std::string& b) { b[168] ^= 0x01; }, kCorruptLog, kCorruptBox},
        {"middle archive byte", [](std::string& b) { b[b.size() / 2] ^= 0x40; }, kCorruptLog, kCorruptBox},
        {"last archive byte", [](std::string& b) { b[b.size() - 3] ^= 0x80; }, kCorruptLog, kCorruptBox},
        {"trailer low byte", [](std::string& b) { b[b.size() - 2] ^= 0x01; }, kCorruptLog, kCorruptBox},
        {"trailer high byte", [](std::string& b) { b[b.size() - 1] ^= 0x10; }, kCorruptLog, kCorruptBox},
        {"plain trailer",
         [](std::string& b) { setField16(b, b.size() - 2, referenceCrc(b.substr(168, b.size() - 170))); },
         kCorruptLog, kCorruptBox},
        {"one byte more", [](std::string& b) { b.insert(b.size() - 2, 1, 'x'); }, kCorruptLog, kCorruptBox},
        {"empty file", [](std::string& b) { b.clear(); }, kNotAPackageLog, kNotAPackageBox},
        {"one byte", [](std::string& b) { b.resize(1); }, kNotAPackageLog, kNotAPackageBox},
        {"half a header", [](std::string& b) { b.resize(100); }, kNotAPackageLog, kNotAPackageBox},
        {"header only", [](std::string& b) { b.resize(168); }, kNotAPackageLog, kNotAPackageBox},
        {"header and one byte", [](std::string& b) { b.resize(169); }, kNotAPackageLog, kNotAPackageBox},
    };
    maker.build(kGoodManifest);
    // Kept unchanged so that a row starts from a valid package and not from the previous row's
    // damage.
    const std::string good = maker.bytes();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = good;
        row.change(bytes);
        maker.setBytes(bytes);
        // A new object for each row, so nothing left over from an earlier load can influence the
        // result.
        FirmwarePackage fresh;
        const PackageOutcome outcome = fresh.loadPackage(maker.packagePath());
        expectOutcome(outcome, false, row.log, *row.box ? kPackageErrorCaption : wxString(), row.box);
    }
}

// The trailer covers only the archive, so the description can be edited without recomputing it.
TEST_F(FirmwarePackageTest, DescriptionBytesAreNotCovered)
{
    maker.build(kGoodManifest, "Before");
    std::string bytes = maker.bytes();
    // "Before" has six letters, so six bytes replace six and the archive stays at 168. The
    // explicit count is needed to include the NUL, at which a plain C string would end.
    bytes.replace(8, 6, "After\0", 6);
    bytes[8 + 159] = 'Z'; // after the first NUL: not shown
    maker.setBytes(bytes);
    expectOutcome(package.loadPackage(maker.packagePath()), true, "", "", "");
    EXPECT_EQ(package.description(), "After");
}

TEST_F(FirmwarePackageTest, DescriptionFillingAllItsBytesIsShownWhole)
{
    // Fills the field from byte 8 to byte 167 and leaves no room for a NUL, so the reader must
    // stop at the field's end and not run on into the archive.
    const std::string full(160, 'd');
    maker.build(kGoodManifest, full);
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    EXPECT_EQ(package.description(), full);
}

TEST_F(FirmwarePackageTest, MissingFileIsOnlyLogged)
{
    // This failure has a log line but no caption or message, unlike the refusals of a file that
    // can be read.
    const PackageOutcome outcome = package.loadPackage(maker.dir().file("absent.vpk"));
    expectOutcome(outcome, false, "**ERROR** : Could not open the package file.\n", "", "");
    EXPECT_FALSE(package.headerAccepted());
}

TEST_F(FirmwarePackageTest, SmallestPackageHasAnEmptyArchiveAndNoManifest)
{
    // 168 bytes of header, no archive and 2 bytes of trailer make 170, the shortest length that
    // loads.
    std::string bytes(170, '\0');
    setField16(bytes, 0, 0x1234);
    setField16(bytes, 2, 0xA99A);
    setField16(bytes, 4, 2);
    setField16(bytes, 6, 8);
    // The CRC of no bytes is its start value 0xFFFF, and the trailer holds the inverse, here 0.
    // The load therefore succeeds, and the missing zip directory is noticed only by readManifest.
    setField16(bytes, 168, static_cast<std::uint16_t>(~0xFFFF));
    maker.setBytes(bytes);
    expectOutcome(package.loadPackage(maker.packagePath()), true, "", "", "");
    expectInternalError(package.readManifest(false), "fu001", "**ERROR** : the archive's directory cannot be read.\n");
}

// A package put together here by hand, byte by byte as documented: the builder and the loader
// cannot agree on a wrong mask, field order or trailer.
TEST_F(FirmwarePackageTest, ReadsThePackageFormatAsDocumented)
{
    wxMemoryOutputStream archive;
    {
        wxZipOutputStream zip(archive);
        zip.PutNextEntry("manifest.dat");
        const std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=3\n##PlatformVerMax=5\ndata/x.bin\n";
        zip.Write(manifest.data(), manifest.size());
        zip.PutNextEntry("data/x.bin");
        zip.Write("0123456789", 10);
        // Closing writes the zip's central directory, without which the archive could not be
        // opened. It must happen before the bytes are copied out below.
        zip.Close();
    }
    std::string stored(archive.GetLength(), '\0');
    archive.CopyTo(stored.data(), stored.size());
    // XOR with the same value undoes itself, so one operation masks and unmasks. The zip's first
    // byte 'P', 0x50, is stored as 0xF5.
    for (char& byte : stored)
        byte = static_cast<char>(byte ^ 0xA5);

    std::string bytes(168, '\0');
    // The fields are stored low byte first: 0x1234, 0xA99A, format 2 and device type 8. The count
    // is given because the string contains NUL bytes.
    bytes.replace(0, 8, "\x34\x12\x9A\xA9\x02\x00\x08\x00", 8);
    bytes.replace(8, 8, "Handmade");
    bytes += stored;
    // The CRC is taken over the masked bytes, exactly as they are stored, then inverted and
    // written low byte first.
    const std::uint16_t trailer = static_cast<std::uint16_t>(~referenceCrc(stored));
    bytes += static_cast<char>(trailer & 0xFF);
    bytes += static_cast<char>(trailer >> 8);
    maker.setBytes(bytes);

    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    EXPECT_EQ(package.description(), "Handmade");
    ASSERT_TRUE(package.readManifest(false).ok);
    EXPECT_EQ(package.platformVerMin(), 3);
    EXPECT_EQ(package.platformVerMax(), 5);
    EXPECT_EQ(package.totalBytes(), 10);
    // The temporary file holds the archive with the mask removed, so it begins with the zip
    // signature.
    EXPECT_EQ(readFileBytes(package.tempArchivePath().ToStdString()).substr(0, 4), "PK\x03\x04");
}

// Only its owner may read the temporary archive: see firmware_package_posix_test.cpp.
TEST_F(FirmwarePackageTest, TemporaryArchiveGoesWithThePackage)
{
    // Declared outside the block so that the path can still be checked after the package object is
    // gone.
    wxString path;
    {
        FirmwarePackage own;
        path = own.tempArchivePath();
        ASSERT_FALSE(path.empty());
        const wxFileName name(path);
        EXPECT_TRUE(name.GetFullName().StartsWith("~m"));
        EXPECT_TRUE(wxFileName(name.GetPath(), "").SameAs(wxFileName(wxFileName::GetTempDir(), "")));

        maker.build(kGoodManifest);
        ASSERT_TRUE(own.loadPackage(maker.packagePath()).ok);
        EXPECT_TRUE(wxFileName::FileExists(path));
        // Two packages that exist at the same time must not share a temporary file, or loading one
        // would overwrite the other's archive.
        EXPECT_NE(own.tempArchivePath(), package.tempArchivePath());
    }
    EXPECT_FALSE(wxFileName::FileExists(path));
}

TEST_F(FirmwarePackageTest, ReloadingReplacesTheArchive)
{
    // Makes the first archive much larger than the second. If the second load wrote over the old
    // file without shortening it, the old tail would remain and the size would not drop.
    maker.addFile("big.bin", patternBytes(300000, 7));
    maker.build(kGoodManifest);
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    const auto bigSize = fs::file_size(package.tempArchivePath().ToStdString());

    PackageMaker small;
    small.addFile("firmware.bin", "tiny");
    small.build(kGoodManifest);
    ASSERT_TRUE(package.loadPackage(small.packagePath()).ok);
    EXPECT_LT(fs::file_size(package.tempArchivePath().ToStdString()), bigSize);
    ASSERT_TRUE(package.readManifest(false).ok);
    EXPECT_EQ(package.totalBytes(), 4);
}

// ---- readManifest ----

TEST_F(FirmwarePackageTest, FirstPassCountsFilesBytesAndDeletions)
{
    // With these the totals are 2000 + 1500 + 0 = 3500 bytes in 3 files. The empty file counts as
    // a file, while "bin" and "newdir" name no archived file and are not counted. The two Delete
    // lines are counted separately.
    maker.addFile("bin/app.exe", patternBytes(2000, 2));
    maker.addFile("empty.txt", "");
    const PackageOutcome outcome = loadWith("##ManifestFormat=1\r\n"
                                            "##PlatformVerMin=2\r\n"
                                            "##PlatformVerMax=4\r\n"
                                            "\r\n"
                                            "bin\r\n"
                                            "bin/app.exe\r\n"
                                            "firmware.bin\r\n"
                                            "empty.txt\r\n"
                                            "##Delete=\\old\\thing.exe\r\n"
                                            "##Delete=gone\r\n"
                                            "newdir\r\n");
    expectOutcome(outcome, true, "", "", "");
    EXPECT_EQ(package.manifestFormat(), 1);
    EXPECT_EQ(package.platformVerMin(), 2);
    EXPECT_EQ(package.platformVerMax(), 4);
    EXPECT_EQ(package.fileCount(), 3);
    EXPECT_EQ(package.totalBytes(), 3500);
    EXPECT_EQ(package.deleteCount(), 2);
}

TEST_F(FirmwarePackageTest, ManifestOutcomes)
{
    struct Row {
        const char* manifest;
        const char* code; // "" accepted, "old" the too-old box
    };
    // Both directives are required, with a format of at least 1 and a minimum version of at least
    // 0; otherwise the code is fu004. This check comes first: format 2 without a minimum version
    // gives fu004, not the too-old box. The value "x" is read as 0 and passes. fu002 means there
    // are no bytes to transfer, as with only directories, deletions or empty files. The last row
    // uses bare carriage returns as line ends.
    const Row rows[] = {
        {"##PlatformVerMin=0\nfirmware.bin\n", "fu004"},
        {"##ManifestFormat=1\nfirmware.bin\n", "fu004"},
        {"##ManifestFormat=0\n##PlatformVerMin=0\nfirmware.bin\n", "fu004"},
        {"##ManifestFormat=1\n##PlatformVerMin=-1\nfirmware.bin\n", "fu004"},
        {"##ManifestFormat=1\n##PlatformVerMin=x\nfirmware.bin\n", ""},
        {"##ManifestFormat=2\n##PlatformVerMin=0\nfirmware.bin\n", "old"},
        {"##ManifestFormat=2\nfirmware.bin\n", "fu004"},
        {"##ManifestFormat=1\n##PlatformVerMin=0\n", "fu002"},
        {"##ManifestFormat=1\n##PlatformVerMin=0\nbin\nlib/sub\n##Delete=firmware.bin\n", "fu002"},
        {"##ManifestFormat=1\n##PlatformVerMin=0\nempty.txt\n", "fu002"},
        {"##ManifestFormat=1\r##PlatformVerMin=0\rfirmware.bin", ""},
    };
    maker.addFile("empty.txt", "");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.manifest);
        PackageMaker own;
        own.addFile("firmware.bin", "12345");
        own.addFile("empty.txt", "");
        own.build(row.manifest);
        FirmwarePackage fresh;
        ASSERT_TRUE(fresh.loadPackage(own.packagePath()).ok);
        const PackageOutcome outcome = fresh.readManifest(false);
        const std::string code = row.code;
        // The too-old box has the same text as the one from loadPackage, but here nothing is
        // logged.
        if (code.empty())
            expectOutcome(outcome, true, "", "", "");
        else if (code == "old")
            expectOutcome(outcome, false, "", kPackageErrorCaption, kTooOldBox);
        else
            expectInternalError(outcome, code);
    }
}

TEST_F(FirmwarePackageTest, ManifestMissingFromTheArchiveIsFu001)
{
    PackageMaker own;
    own.addFile("firmware.bin", "x");
    own.build(kGoodManifest);
    // Rename the manifest member inside the stored archive: its name is in the masked bytes.
    std::string bytes = own.bytes();
    // The stored bytes are masked, so the name must be masked too before it can be found in them.
    std::string masked = "manifest.dat";
    for (char& byte : masked)
        byte = static_cast<char>(byte ^ kPackageMask);
    // Has the same length as the real name, so the offsets recorded inside the zip stay correct.
    std::string renamed = "manifest.daX";
    for (char& byte : renamed)
        byte = static_cast<char>(byte ^ kPackageMask);
    // A zip stores a member's name in its local header and again in the central directory, so the
    // search continues after the first match.
    for (std::size_t at = bytes.find(masked); at != std::string::npos; at = bytes.find(masked, at + 1))
        bytes.replace(at, masked.size(), renamed);
    std::string stored = bytes.substr(168, bytes.size() - 170);
    // The edit changed bytes that the trailer covers. Without a new trailer the load would fail
    // its CRC check and the manifest would never be looked for.
    setField16(bytes, bytes.size() - 2, static_cast<std::uint16_t>(~referenceCrc(stored)));
    own.setBytes(bytes);

    ASSERT_TRUE(package.loadPackage(own.packagePath()).ok);
    expectInternalError(package.readManifest(false), "fu001");
}

TEST_F(FirmwarePackageTest, TrailingWhiteSpaceAfterPathsIsIgnored)
{
    maker.addFile("bin/app.exe", "abc");
    // Blanks and tabs are stripped from the end of directives and paths, and the extra carriage
    // return yields no line of its own. The total is 1500 + 3 = 1503 bytes.
    const PackageOutcome outcome =
        loadWith("##ManifestFormat=1 \t\r\n##PlatformVerMin=0\t\r\nbin/app.exe  \r\nfirmware.bin\t\r\r\n");
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(package.fileCount(), 2);
    EXPECT_EQ(package.totalBytes(), 1503);

    ASSERT_TRUE(package.rewindManifest());
    wxString line;
    std::vector<wxString> lines;
    while (package.nextManifestLine(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<wxString>{"##ManifestFormat=1", "##PlatformVerMin=0", "bin/app.exe",
                                            "firmware.bin"}));
    // nextManifestLine returns false at the end of the manifest, so this separate query is needed
    // to tell a normal end from a read error.
    EXPECT_FALSE(package.manifestFailed());
}

TEST_F(FirmwarePackageTest, EngineeringModeLogsTheBytesToTransfer)
{
    maker.build(kGoodManifest);
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    // Passing true adds the byte total to the log, with no line break at its end.
    expectOutcome(package.readManifest(true), true, "1500 bytes in files to transfer", "", "");

    PackageMaker directories;
    directories.addFile("firmware.bin", "x");
    directories.build("##ManifestFormat=1\n##PlatformVerMin=0\nbin\n");
    FirmwarePackage other;
    ASSERT_TRUE(other.loadPackage(directories.packagePath()).ok);
    // The total is logged before the check for an empty transfer, so it appears even though the
    // outcome is a failure.
    expectInternalError(other.readManifest(true), "fu002", "0 bytes in files to transfer");
}

TEST_F(FirmwarePackageTest, ManifestIsLeftAtItsStartForTheSecondPass)
{
    // The first pass has already read the manifest to its end, so getting the first line next
    // shows that readManifest rewinds it.
    ASSERT_TRUE(loadWith(kGoodManifest).ok);
    wxString line;
    ASSERT_TRUE(package.nextManifestLine(line));
    EXPECT_EQ(line, "##ManifestFormat=1");
    ASSERT_TRUE(package.nextManifestLine(line));
    ASSERT_TRUE(package.nextManifestLine(line));
    EXPECT_EQ(line, "firmware.bin");
    EXPECT_FALSE(package.nextManifestLine(line));
    // Rewinding must also work after the end has been reached, as it has here.
    ASSERT_TRUE(package.rewindManifest());
    ASSERT_TRUE(package.nextManifestLine(line));
    EXPECT_EQ(line, "##ManifestFormat=1");
}

TEST(DirectiveNumber, ReadsTheLeadingDecimalNumber)
{
    // Leading blanks and a sign are accepted, reading stops at the first other character, and text
    // without a number gives 0. Values too large for an int are held at its limits. The lowest one
    // is written as a subtraction because 2147483648 does not fit in an int.
    const struct {
        const char* text;
        int value;
    } rows[] = {
        {"12", 12}, {"  7", 7}, {"+5", 5}, {"-3", -3}, {"4abc", 4}, {"abc", 0}, {"", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"1 2", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseDirectiveNumber(row.text), row.value);
    }
}

// ---- archive members ----

TEST_F(FirmwarePackageTest, MembersReadBackByteForByte)
{
    const std::string app = patternBytes(70000, 3);
    maker.addFile("bin/app.exe", app);
    ASSERT_TRUE(loadWith("##ManifestFormat=1\n##PlatformVerMin=0\nbin/app.exe\n").ok);
    // A backslash as separator and a leading slash both lead to the same member as the plain path.
    for (const wxString& path : {wxString("bin/app.exe"), wxString("bin\\app.exe"), wxString("/bin/app.exe")}) {
        SCOPED_TRACE(path);
        std::unique_ptr<ArchiveMember> member = package.openMember(path);
        ASSERT_TRUE(member);
        EXPECT_EQ(member->size(), 70000);
        std::string read;
        char piece[511];
        // Only the count that read returns is appended, because the last piece is shorter: 70000
        // bytes are 136 full pieces of 511 and a rest of 504.
        while (member->hasMore())
            read.append(piece, member->read(piece, sizeof piece));
        EXPECT_EQ(read, app);
        EXPECT_FALSE(member->failed());
    }
}

TEST_F(FirmwarePackageTest, OnlyFilesOfTheArchiveCanBeOpened)
{
    // A real file outside the archive, so an attempt below that reached the disk would succeed and
    // fail the test.
    const std::string secret = maker.dir().file("secret.txt");
    writeFileBytes(secret, "local file");
    maker.buildFromMembers({{"manifest.dat", kGoodManifest}, {"firmware.bin", "x"}, {"odd#name:x", "odd member"}});
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    ASSERT_TRUE(package.readManifest(false).ok);
    const wxString archive = package.tempArchivePath();
    // Several entries use the "#zip:", "file:" and "memory:" forms of wx virtual file system
    // locations, which must not be followed. Others are an absolute path, a path with "..", a
    // directory, a name in the wrong case and an empty name. A path opens something only if it
    // names a file in the archive.
    const wxString attempts[] = {
        "bin",
        "bin/",
        "firmware.bin/",
        "firmware.bin#file:" + secret,
        "firmware.bin#zip:manifest.dat",
        "file:" + secret,
        secret,
        "../" + fs::path(secret).filename().string(),
        "memory:firmware.bin",
        "firmware.bin#",
        archive + "#zip:firmware.bin",
        "FIRMWARE.BIN",
        "",
    };
    for (const wxString& path : attempts) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(package.openMember(path));
    }
    // The counterpart to the refusals: "#" and ":" are ordinary characters in a member's name, so
    // this one opens when the archive really contains it.
    std::unique_ptr<ArchiveMember> odd = package.openMember("odd#name:x");
    ASSERT_TRUE(odd);
    char buffer[32];
    // The buffer gets no terminating NUL, so the string is built from the returned count, here 10.
    EXPECT_EQ(std::string(buffer, odd->read(buffer, sizeof buffer)), "odd member");
}

} // namespace
