/*
 * Packs small temporary folders into firmware packages and reads them back through
 * FirmwarePackage, so builder and reader are checked against each other. PackageMaker supplies the
 * source folder and default options; a test adjusts these, calls buildPackage, and compares both
 * the build result and the loaded package. Loading comes first, then reading the manifest, and
 * after that the counts and platform range are checked. Builds that must be refused are driven
 * from a table of changes to a valid setup.
 */
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "device/firmware_package.h"
#include "device/package_builder.h"
#include "device/package_maker.h"
#include "support/wx_print.h"

namespace fs = std::filesystem;

namespace {

// A trailing slash marks an entry as a folder and is dropped in the listing: "bin/" becomes the
// line "bin". The entries are passed in their final order, which the output keeps.
TEST(GenerateManifest, ListsFoldersBeforeTheirFilesWithThePlatformRange)
{
    EXPECT_EQ(generateManifest({"a.bin", "bin/", "bin/app.exe", "bin/lib/", "z.txt"}, 2, 5),
              "##ManifestFormat=1\r\n##PlatformVerMin=2\r\n##PlatformVerMax=5\r\n"
              "a.bin\r\nbin\r\nbin/app.exe\r\nbin/lib\r\nz.txt\r\n");
    // A highest version of -1 means no upper limit, and the PlatformVerMax line is left out.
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
    // Must not reach the package: it is missing from the counts and the listing below, and the
    // member of that name holds the generated manifest.
    maker.addFile("manifest.dat", "stray manifest in the folder");

    PackageBuildOptions options;
    options.sourceDirectory = maker.sourceDir();
    options.outputPath = maker.dir().file("gen.vpk");
    options.description = "Stream router firmware 5.1";
    options.platformVerMin = 3;
    options.platformVerMax = 4;
    const PackageBuildResult result = buildPackage(options);
    ASSERT_TRUE(result.ok) << result.error;
    // The three members are app.exe with 100000 bytes, uart.drv with 6 and the empty readme.txt,
    // 100006 in total. The manifest and the folders are not counted.
    EXPECT_EQ(result.memberCount, 3);
    EXPECT_EQ(result.memberBytes, 100006);
    EXPECT_EQ(result.manifest, "##ManifestFormat=1\r\n##PlatformVerMin=3\r\n##PlatformVerMax=4\r\n"
                               "bin\r\nbin/app.exe\r\nbin/drivers\r\nbin/drivers/uart.drv\r\nlogs\r\nreadme.txt\r\n");

    FirmwarePackage package;
    ASSERT_TRUE(package.loadPackage(options.outputPath).ok);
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
    // The bare line feeds and the two blanks after "##Odd line" would not survive a builder that
    // parsed and rewrote the manifest.
    const std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=0\n##Odd line  \nfw.bin\n";
    maker.build(manifest);
    FirmwarePackage package;
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    EXPECT_EQ(readMember(package, "manifest.dat"), manifest);
    EXPECT_EQ(readMember(package, "fw.bin"), "firmware");
}

// Names in any script are packed as their UTF-8, which is what the manifest lists, on every
// system (on Windows, whose names are UTF-16, too).
TEST(PackageBuilder, NamesInAnyScriptArePackedAsUtf8)
{
    PackageMaker maker;
    // The literals are split because a hex escape takes in every hex digit that follows: unsplit,
    // the "d" after \xbc and the "e" after \x9f would become part of the escape.
    const std::string name = "Anlage S\xc3\xbc" "d/Gr\xc3\xbc\xc3\x9f" "e \xe8\xb7\xaf\xe7\x94\xb1.bin";
    maker.addFile(name, "bytes");
    const PackageBuildResult result = buildPackage(maker.packaging());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.manifest, "##ManifestFormat=1\r\n##PlatformVerMin=0\r\nAnlage S\xc3\xbc" "d\r\n" + name + "\r\n");
    FirmwarePackage package;
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    ASSERT_TRUE(package.readManifest(false).ok);
    EXPECT_EQ(package.fileCount(), 1);
    // Skips the header lines and the line of the folder, stopping at the file's own path. That
    // path is then used as the member name, so the listed and the packed bytes must agree.
    wxString line;
    while (package.nextManifestLine(line) && !line.EndsWith(".bin")) {
    }
    EXPECT_EQ(readMember(package, line), "bytes");
}

TEST(PackageBuilder, RefusesWhatWouldNotMakeAUsablePackage)
{
    struct Row {
        const char* name;
        std::function<void(PackageBuildOptions&, PackageMaker&)> change;
        // Null where the test asks just for some error text, not an exact one.
        const char* error;
    };
    // Numeric rows sit just past their limit: 161 bytes against 160, type 65536 against 65535,
    // maximum 2 under minimum 3. The output path goes through "sub/.." and still ends up in the
    // source folder. Removing fw.bin leaves the file "empty", so the folder has a file but no
    // bytes.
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
        {"only empty files", [](PackageBuildOptions&, PackageMaker& m) { fs::remove(fs::u8path(m.sourceDir() + "/fw.bin")); },
         "the folder holds no file with any bytes: the package would be refused"},
        {"missing manifest", [](PackageBuildOptions& o, PackageMaker& m) { o.manifestPath = m.dir().file("none"); },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, since a change may delete files from it. The options are
        // taken first and then altered, so a row differs from a valid build in one respect.
        PackageMaker maker;
        maker.addFile("fw.bin", "x");
        maker.addFile("empty", "");
        PackageBuildOptions options = maker.packaging();
        row.change(options, maker);
        const PackageBuildResult result = buildPackage(options);
        EXPECT_FALSE(result.ok);
        if (row.error)
            EXPECT_EQ(result.error, row.error);
        else
            EXPECT_FALSE(result.error.empty());
        // Checks the path as the row left it, so a refused build may not leave a package there
        // either.
        EXPECT_FALSE(fs::exists(fs::u8path(options.outputPath)));
    }
}

// The type is observed through the reader: 7 is within the builder's range of 0 to 65535, so the
// build succeeds, and loading then refuses the package as meant for another device.
TEST(PackageBuilder, DeviceTypeIsWrittenAsGiven)
{
    PackageMaker maker;
    maker.addFile("fw.bin", "x");
    PackageBuildOptions options = maker.packaging();
    options.deviceType = 7;
    ASSERT_TRUE(buildPackage(options).ok);
    FirmwarePackage package;
    EXPECT_EQ(package.loadPackage(maker.packagePath()).boxMessage,
              "The selected firmware package is not intended for a stream router.");
}

} // namespace
