#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "device/firmware_package.h"
#include "device/package_builder.h"
#include "device/package_maker.h"
#include "support/wx_print.h"

// Packing a folder on POSIX: names are bytes, any but NUL and "/" (control characters, ':',
// trailing blanks, bytes that are no UTF-8), and the folder may hold symbolic links and FIFOs.

namespace fs = std::filesystem;

namespace
{

TEST(PackageBuilder, FileNamesKeepTheirBytes)
{
    PackageMaker maker;
    const std::string name = "caf\xC3\xA9-\xE9.bin"; // UTF-8 and a lone Latin-1 byte
    maker.addFile(name, "bytes");
    const PackageBuildResult result = buildPackage(maker.packaging());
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

// The generated manifest lists each path as it is, so every name must be one the update takes as
// it is. A refused build names the file and leaves the package made before untouched.
TEST(PackageBuilder, RefusesNamesTheUpdateWouldNotTakeAndKeepsTheOldPackage)
{
    const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" +
                             std::string(100, 'f') + "/" + std::string(100, 'g') + "/" + std::string(96, 'h');
    const struct {
        std::string path;
        bool folder;
        std::string error;
    } rows[] = {
        {"new\nline.bin", false, "cannot pack new\\x0aline.bin: its name holds a control character"},
        {"cr\r##Delete=x", false, "cannot pack cr\\x0d##Delete=x: its name holds a control character"},
        {"bell\x07", false, "cannot pack bell\\x07: its name holds a control character"},
        {"sub/##Delete=x", false,
         "cannot pack sub/##Delete=x: its name holds '#' or ':', which the update refuses"},
        {"c:fw.bin", false, "cannot pack c:fw.bin: its name holds '#' or ':', which the update refuses"},
        {"trailing ", false,
         "cannot pack trailing : its name ends in a blank, which the update would cut off"},
        {"folder\t", true, "cannot pack folder\\x09: its name holds a control character"},
        {"blank /inside.bin", false,
         "cannot pack blank : its name ends in a blank, which the update would cut off"},
        {deep, false,
         "cannot pack " + deep + ": its path is 500 bytes long, more than the 496 a request can carry"},
        {"manifest.dat/inner.bin", false,
         "cannot pack manifest.dat: a folder may not take the manifest's name"},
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
        const PackageBuildResult result = buildPackage(maker.packaging());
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
        PackageBuildOptions options = maker.packaging();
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

} // namespace
