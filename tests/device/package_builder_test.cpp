#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "device/firmware_package.h"
#include "device/package_builder.h"
#include "device/package_maker.h"
#include "support/wx_print.h"

namespace fs = std::filesystem;

namespace {

std::string readMember(const FirmwarePackage& package, const wxString& path)
{
    std::unique_ptr<ArchiveMember> member = package.openMember(path);
    if (!member)
        return "<none>";
    std::string bytes;
    char block[4096];
    while (member->hasMore())
        bytes.append(block, member->read(block, sizeof block));
    return bytes;
}

// Options that pack the maker's folder into its package file, everything else at its default.
PackageBuildOptions packagingOf(const PackageMaker& maker)
{
    PackageBuildOptions options;
    options.sourceDirectory = maker.sourceDir();
    options.outputPath = maker.packagePath();
    return options;
}

TEST(GenerateManifest, ListsFoldersBeforeTheirFilesWithThePlatformRange)
{
    EXPECT_EQ(generateManifest({"a.bin", "bin/", "bin/app.exe", "bin/lib/", "z.txt"}, 2, 5),
              "##ManifestFormat=1\r\n##PlatformVerMin=2\r\n##PlatformVerMax=5\r\n"
              "a.bin\r\nbin\r\nbin/app.exe\r\nbin/lib\r\nz.txt\r\n");
    EXPECT_EQ(generateManifest({"f"}, 0, -1), "##ManifestFormat=1\r\n##PlatformVerMin=0\r\nf\r\n");
}

TEST(PackageBuilder, GeneratedPackageLoadsWithEveryFile)
{
    PackageMaker maker;
    const std::string app = patternBytes(100000, 5);
    maker.addFile("bin/app.exe", app);
    maker.addFile("bin/drivers/uart.drv", "driver");
    maker.addFile("readme.txt", "");
    maker.addFolder("logs");
    maker.addFile("manifest.dat", "stray manifest in the folder");

    PackageBuildOptions options;
    options.sourceDirectory = maker.sourceDir();
    options.outputPath = maker.dir().file("gen.vpk");
    options.description = "Stream router firmware 5.1";
    options.platformVerMin = 3;
    options.platformVerMax = 4;
    const PackageBuildResult result = buildPackage(options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.memberCount, 3);
    EXPECT_EQ(result.memberBytes, 100006);
    EXPECT_EQ(result.manifest, "##ManifestFormat=1\r\n##PlatformVerMin=3\r\n##PlatformVerMax=4\r\n"
                               "bin\r\nbin/app.exe\r\nbin/drivers\r\nbin/drivers/uart.drv\r\nlogs\r\nreadme.txt\r\n");

    FirmwarePackage package;
    ASSERT_TRUE(package.loadPackage(options.outputPath.string()).ok);
    EXPECT_EQ(package.description(), "Stream router firmware 5.1");
    EXPECT_EQ(package.packageName(), "gen");
    ASSERT_TRUE(package.readManifest(false).ok);
    EXPECT_EQ(package.fileCount(), 3);
    EXPECT_EQ(package.totalBytes(), 100006);
    EXPECT_EQ(package.platformVerMin(), 3);
    EXPECT_EQ(package.platformVerMax(), 4);
    EXPECT_EQ(readMember(package, "bin/app.exe"), app);
    EXPECT_EQ(readMember(package, "bin/drivers/uart.drv"), "driver");
    EXPECT_EQ(readMember(package, "readme.txt"), "");
    EXPECT_EQ(readMember(package, "manifest.dat"), result.manifest);
    EXPECT_EQ(readMember(package, "logs"), "<none>");
}

TEST(PackageBuilder, GivenManifestIsPackedAsItIs)
{
    PackageMaker maker;
    maker.addFile("fw.bin", "firmware");
    const std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=0\n##Odd line  \nfw.bin\n";
    maker.build(manifest);
    FirmwarePackage package;
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    EXPECT_EQ(readMember(package, "manifest.dat"), manifest);
    EXPECT_EQ(readMember(package, "fw.bin"), "firmware");
}

TEST(PackageBuilder, FileNamesKeepTheirBytes)
{
    PackageMaker maker;
    const std::string name = "caf\xC3\xA9-\xE9.bin"; // UTF-8 and a lone Latin-1 byte
    maker.addFile(name, "bytes");
    const PackageBuildResult result = buildPackage(packagingOf(maker));
    ASSERT_TRUE(result.ok) << result.error;
    FirmwarePackage package;
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    ASSERT_TRUE(package.readManifest(false).ok);
    EXPECT_EQ(package.fileCount(), 1);
    wxString line;
    while (package.nextManifestLine(line) && line.StartsWith("##")) {
    }
    EXPECT_EQ(readMember(package, line), "bytes");
}

TEST(PackageBuilder, RefusesWhatWouldNotMakeAUsablePackage)
{
    struct Row {
        const char* name;
        std::function<void(PackageBuildOptions&, PackageMaker&)> change;
        const char* error;
    };
    const Row rows[] = {
        {"long description", [](PackageBuildOptions& o, PackageMaker&) { o.description.assign(161, 'x'); },
         "the description is longer than 160 bytes"},
        {"missing folder", [](PackageBuildOptions& o, PackageMaker& m) { o.sourceDirectory = m.dir().file("nope"); },
         nullptr},
        {"negative minimum", [](PackageBuildOptions& o, PackageMaker&) { o.platformVerMin = -1; },
         "the lowest platform version must be 0 or more"},
        {"maximum below minimum", [](PackageBuildOptions& o, PackageMaker&) { o.platformVerMin = 3, o.platformVerMax = 2; },
         "the highest platform version is below the lowest"},
        {"device type", [](PackageBuildOptions& o, PackageMaker&) { o.deviceType = 65536; },
         "the device type must be between 0 and 65535"},
        {"output in the folder",
         [](PackageBuildOptions& o, PackageMaker& m) { o.outputPath = m.sourceDir() + "/sub/../fw.vpk"; },
         "the package file must not be inside the source folder"},
        {"only empty files", [](PackageBuildOptions&, PackageMaker& m) { fs::remove(m.sourceDir() + "/fw.bin"); },
         "the folder holds no file with any bytes: the package would be refused"},
        {"missing manifest", [](PackageBuildOptions& o, PackageMaker& m) { o.manifestPath = m.dir().file("none"); },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PackageMaker maker;
        maker.addFile("fw.bin", "x");
        maker.addFile("empty", "");
        PackageBuildOptions options = packagingOf(maker);
        row.change(options, maker);
        const PackageBuildResult result = buildPackage(options);
        EXPECT_FALSE(result.ok);
        if (row.error)
            EXPECT_EQ(result.error, row.error);
        else
            EXPECT_FALSE(result.error.empty());
        EXPECT_FALSE(fs::exists(options.outputPath));
    }
}

// The generated manifest lists each path as it is, so every name must be one the update takes as
// it is. A refused build names the file and leaves the package made before untouched.
TEST(PackageBuilder, RefusesNamesTheUpdateWouldNotTakeAndKeepsTheOldPackage)
{
    const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(100, 'f') +
                             "/" + std::string(100, 'g') + "/" + std::string(96, 'h');
    const struct {
        std::string path;
        bool folder;
        std::string error;
    } rows[] = {
        {"new\nline.bin", false, "cannot pack new\\x0aline.bin: its name holds a control character"},
        {"cr\r##Delete=x", false, "cannot pack cr\\x0d##Delete=x: its name holds a control character"},
        {"bell\x07", false, "cannot pack bell\\x07: its name holds a control character"},
        {"sub/##Delete=x", false, "cannot pack sub/##Delete=x: its name holds '#' or ':', which the update refuses"},
        {"c:fw.bin", false, "cannot pack c:fw.bin: its name holds '#' or ':', which the update refuses"},
        {"trailing ", false, "cannot pack trailing : its name ends in a blank, which the update would cut off"},
        {"folder\t", true, "cannot pack folder\\x09: its name holds a control character"},
        {"blank /inside.bin", false, "cannot pack blank : its name ends in a blank, which the update would cut off"},
        {deep, false, "cannot pack " + deep + ": its path is 500 bytes long, more than the 496 a request can carry"},
        {"manifest.dat/inner.bin", false, "cannot pack manifest.dat: a folder may not take the manifest's name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        PackageMaker maker;
        maker.addFile("fw.bin", "firmware");
        maker.buildGenerated(0, -1);
        const std::string old = maker.bytes();
        if (row.folder)
            maker.addFolder(row.path);
        else
            maker.addFile(row.path, "x");
        const PackageBuildResult result = buildPackage(packagingOf(maker));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, row.error);
        EXPECT_EQ(maker.bytes(), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(maker.dir().path()), fs::directory_iterator()), 2)
            << "the source folder and the package, no temporary file";
    }
}

// A link could pack any file of the machine, and its target could change between the check and
// the packing: links are refused, never followed. So is anything else than files and folders.
TEST(PackageBuilder, RefusesSymbolicLinksAndWhatIsNoFile)
{
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string error;
    } rows[] = {
        {"link to a file outside", [](const std::string& at) { fs::create_symlink("/etc/hostname", at); },
         "cannot pack entry: it is a symbolic link; packages hold only the folder's own files and folders"},
        {"link to a folder inside", [](const std::string& at) { fs::create_directory_symlink(".", at); },
         "cannot pack entry: it is a symbolic link; packages hold only the folder's own files and folders"},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "cannot pack entry: it is a FIFO (named pipe), not a file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PackageMaker maker;
        maker.addFile("fw.bin", "firmware");
        row.make(maker.sourceDir() + "/entry");
        PackageBuildOptions options = packagingOf(maker);
        const PackageBuildResult result = buildPackage(options);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, row.error);
        EXPECT_FALSE(fs::exists(options.outputPath));
    }
}

TEST(PackageBuilder, OutputThroughASymbolicLinkWritesItsTargetAndKeepsTheLink)
{
    PackageMaker maker;
    maker.addFile("fw.bin", "firmware");
    fs::create_directories(maker.dir().file("releases"));
    writeFileBytes(maker.dir().file("releases/fw-1.vpk"), "older package");
    fs::create_symlink("releases/fw-1.vpk", maker.dir().file("current.vpk"));
    PackageBuildOptions options;
    options.sourceDirectory = maker.sourceDir();
    options.outputPath = maker.dir().file("current.vpk");
    ASSERT_TRUE(buildPackage(options).ok);
    EXPECT_TRUE(fs::is_symlink(maker.dir().file("current.vpk")));
    FirmwarePackage package;
    EXPECT_TRUE(package.loadPackage(maker.dir().file("releases/fw-1.vpk")).ok);
}

TEST(PackageBuilder, DeviceTypeIsWrittenAsGiven)
{
    PackageMaker maker;
    maker.addFile("fw.bin", "x");
    PackageBuildOptions options = packagingOf(maker);
    options.deviceType = 7;
    ASSERT_TRUE(buildPackage(options).ok);
    FirmwarePackage package;
    EXPECT_EQ(package.loadPackage(maker.packagePath()).boxMessage,
              "The selected firmware package is not intended for a stream router.");
}

} // namespace
