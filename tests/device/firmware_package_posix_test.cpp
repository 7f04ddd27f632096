/*
 * Checks with POSIX stat that the temporary archive has owner-only permissions, both before a
 * package is loaded and after.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "device/firmware_package.h"
#include "device/package_maker.h"

namespace
{

// The unmasked firmware is the owner's alone, from its creation to its removal.
TEST(FirmwarePackage, TemporaryArchiveIsTheOwnersAlone)
{
    PackageMaker maker;
    maker.addFile("firmware.bin", patternBytes(1500));
    maker.build("##ManifestFormat=1\r\n##PlatformVerMin=0\r\nfirmware.bin\r\n");
    FirmwarePackage package;
    const std::string path = package.tempArchivePath().ToStdString();
    struct stat info {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(package.loadPackage(maker.packagePath()).ok);
    // Loading writes the archive, so the mode is read again.
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
