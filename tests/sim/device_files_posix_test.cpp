/*
 * Checks that resolving a device name follows symbolic links and refuses the name if it leads
 * outside the store's directory.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "sim/device_files.h"
#include "support/temp_dir.h"

// The simulated router's files on a POSIX system, where anyone may make a symbolic link.

namespace fs = std::filesystem;

namespace {

TEST(DeviceFileStore, ALinkThatLeadsOutOfTheDirectoryIsRefused)
{
    TempDir root;
    TempDir outside;
    fs::create_directory_symlink(outside.path(), root.file("out"));
    fs::create_directory(root.file("in"));
    fs::create_directory_symlink(root.file("in"), root.file("inside"));
    DeviceFileStore store(root.path());
    for (const char* name : {"\\out\\x", "\\out"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.resolve(name).has_value());
    }
    const auto inside = store.resolve("\\inside\\x");
    ASSERT_TRUE(inside.has_value()) << "a link that stays inside is a name like any other";
    // The answer keeps the link's own name, "inside", rather than its target "in"; only the root
    // is in canonical form.
    EXPECT_EQ(*inside, fs::canonical(root.path()) / "inside" / "x");
}

} // namespace
