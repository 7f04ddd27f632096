#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/file.h>

#include "common/atomic_file.h"
#include "common/input_file.h"
#include "common/seam_helpers.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Saving in one step: the path always names the whole old file or the whole new one. What every
// system promises; atomic_file_posix_test.cpp and atomic_file_windows_test.cpp hold what only one
// of them has (permissions and owners, links, the signals that kill a program; read-only and
// busy files, device names).

namespace fs = std::filesystem;

namespace {

TEST(AtomicFile, ReplacesTheFileWithANewOneAndLeavesNothingElse)
{
    TempDir dir;
    const std::string target = dir.file("config.mtb");
    writeFileBytes(target, "old contents");
    AtomicFile file(target);
    ASSERT_TRUE(file.open()) << file.error();
    EXPECT_TRUE(file.targetExisted());
    const std::string contents(200000, 'n');
    ASSERT_TRUE(file.write(contents.data(), contents.size()));
    EXPECT_EQ(readFileBytes(target), "old contents") << "nothing reaches the target before the commit";
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(readFileBytes(target), contents);
    EXPECT_EQ(othersIn(dir.path(), {"config.mtb"}), kNothingElse);
}

TEST(AtomicFile, RefusalsNameTheFileAndTheReason)
{
    TempDir dir;
    fs::create_directories(fs::u8path(dir.file("folder")));
    const struct {
        std::string path;
        std::string error;
    } rows[] = {
        {dir.file("missing/x.mtb"), "cannot create " + dir.file("missing/x.mtb") + ": No such file or directory"},
        {dir.file("folder"), dir.file("folder") + " is a directory, not a file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        wxString error;
        EXPECT_FALSE(save(row.path, "x", &error));
        EXPECT_EQ(error, row.error);
    }
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.file("folder"))));
    EXPECT_EQ(othersIn(dir.path(), {"folder"}), kNothingElse);
}

TEST(AtomicFile, AbandonedWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::string target = dir.file("config.mtb");
    writeFileBytes(target, "old contents");
    {
        AtomicFile abandoned(target);
        ASSERT_TRUE(abandoned.open());
        ASSERT_TRUE(abandoned.write("half", 4));
    }
    {
        AtomicFile discarded(target);
        ASSERT_TRUE(discarded.open());
        ASSERT_TRUE(discarded.write(std::string(100000, 'd').data(), 100000));
        discarded.discard();
        EXPECT_FALSE(discarded.commit());
    }
    EXPECT_EQ(readFileBytes(target), "old contents");
    EXPECT_EQ(othersIn(dir.path(), {"config.mtb"}), kNothingElse);
}

// Names in any script, and paths longer than the 260 characters Windows once allowed: a file is
// made, saved over and opened again under each. (The long name sits in a folder of a short path:
// the tests' own helpers cannot list a folder whose path passes the old limit on Windows.)
TEST(AtomicFile, NamesInAnyScriptAndLongPathsSaveAndOpen)
{
    TempDir dir;
    const std::string folder = dir.file(std::string(100, 'f'));
    fs::create_directories(fs::u8path(folder));
    const std::string german = "Anlage S\xc3\xbc" "d.mtb";
    const std::string mixed = "\xe8\xb7\xaf\xe7\x94\xb1 \xf0\x9f\x9a\xa6 \xce\xb1\xce\xb2.mtb";
    const std::string longName = "Anlage S\xc3\xbc" "d " + std::string(180, 'x') + ".mtb";
    ASSERT_GT(folder.size() + 1 + longName.size(), 300u);
    for (const std::string& path : {dir.file(german), dir.file(mixed), folder + "/" + longName}) {
        SCOPED_TRACE(path);
        for (const std::string contents : {"first", "second, longer"}) {
            AtomicFile file(path);
            ASSERT_TRUE(file.open()) << file.error();
            EXPECT_EQ(file.targetExisted(), contents != "first");
            ASSERT_TRUE(file.write(contents.data(), contents.size()));
            ASSERT_TRUE(file.commit()) << file.error();
        }
        long long size = -1;
        EXPECT_EQ(openedBytes(path, &size), "second, longer");
        EXPECT_EQ(size, 14);
    }
    EXPECT_EQ(othersIn(dir.path(), {german, mixed, std::string(100, 'f')}), kNothingElse);
    EXPECT_EQ(othersIn(folder, {longName}), kNothingElse);
}

} // namespace
