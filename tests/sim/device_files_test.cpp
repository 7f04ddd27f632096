/*
 * Checks how device names become paths below a host directory, which names are refused and what is
 * reported about a file. resolve() gives an optional path, empty for a refused name, and
 * attributes() takes that path.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/crc16.h"
#include "sim/device_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(DeviceFileStore, DeviceNamesMapBelowTheDirectory)
{
    TempDir root;
    DeviceFileStore store(root.path());
    // Results are built on the canonical root; a temporary directory reached through a link would
    // otherwise compare unequal.
    const fs::path base = fs::canonical(root.path());
    // The leading separator is optional and either slash will do. Two dots matter only as a whole
    // component, so "..hidden" is an ordinary name.
    const struct {
        const char* name;
        fs::path expected;
    } cases[] = {
        {"\\vqn4.cfg", base / "vqn4.cfg"},
        {"\\mconfig.mtb", base / "mconfig.mtb"},
        {"\\fw\\bin\\driver.exe", base / "fw" / "bin" / "driver.exe"},
        {"noslash.txt", base / "noslash.txt"},
        {"/fw/x", base / "fw" / "x"},
        {"\\..hidden", base / "..hidden"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto path = store.resolve(row.name);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, row.expected);
    }
}

TEST(DeviceFileStore, NamesThatCouldLeaveTheDirectoryAreRefused)
{
    TempDir root;
    DeviceFileStore store(root.path());
    // Judged by component, not by where the path ends: \a\.\b would stay inside, yet dot and empty
    // components are refused.
    for (const char* name : {"\\..\\etc\\passwd", "\\a\\..\\..\\x", "\\.", "\\a\\.\\b", "\\", "", "\\a\\\\b",
                             "\\a\\", "..", "\\..", "/../x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.resolve(name).has_value());
    }
    // The length of 4 is given because the string would otherwise end at the NUL.
    EXPECT_FALSE(store.resolve(std::string("\\a\0b", 4)).has_value());
}

TEST(DeviceFileStore, Attributes)
{
    TempDir root;
    DeviceFileStore store(root.path());
    writeFileBytes(root.file("f.bin"), "123456789");
    fs::create_directory(root.file("dir"));

    const auto file = store.attributes(*store.resolve("\\f.bin"));
    EXPECT_TRUE(file.exists);
    EXPECT_TRUE(file.regular);
    EXPECT_EQ(file.crc, 0x6F91);
    EXPECT_EQ(file.length, 9);
    EXPECT_NE(file.written, 0);

    const auto directory = store.attributes(*store.resolve("\\dir"));
    EXPECT_TRUE(directory.exists);
    EXPECT_FALSE(directory.regular);

    // A missing file still resolves; its absence shows in exists.
    EXPECT_FALSE(store.attributes(*store.resolve("\\missing")).exists);
}

} // namespace
