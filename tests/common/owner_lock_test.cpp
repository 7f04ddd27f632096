/*
 * Checks the text record that names a lock's holder, and the lock itself between objects of one
 * program. The first test hands records straight to the parser. The second takes, contends for and
 * releases one file in a fixed order, each step resting on the state the one before it left.
 */
#include <string>

#include <wx/utils.h>

#include <gtest/gtest.h>

#include "common/owner_lock.h"
#include "support/temp_dir.h"

// The lock one program at a time holds on a file, naming itself to the programs it keeps out.

namespace {

TEST(OwnerRecord, NamesTheHolderOnlyWhenItIsOne)
{
    EXPECT_EQ(ownerRecord("vqn4", 1234), "vqn4\n1234\n");
    const struct {
        std::string record;
        std::string holder; // "" when it is no record
    } cases[] = {
        {"vqn4\n1234\n", "vqn4, process 1234"},
        {"vqn4-config\n7\nmore", "vqn4-config, process 7"},
        {"my tool\n42\n", "my tool, process 42"},
        {"vqn4\n1234", ""},       // cut short while being written
        {"vqn4\n", ""},
        {"\n1234\n", ""},         // no name
        {"vqn4\n12a4\n", ""},     // no number
        {"vqn4\n12345678901\n", ""},
        {"vq\x1bn4\n1\n", ""},    // a control character
        {std::string(65, 'x') + "\n1\n", ""},
        {"", ""},
    };
    // Text after the second line break is ignored, so "vqn4-config\n7\nmore" still gives process
    // 7, while a record without that break is refused.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.record);
        EXPECT_EQ(holderFromRecord(row.record), row.holder);
    }
}

TEST(OwnerLock, OneHolderAtATime)
{
    TempDir dir;
    const std::string file = dir.file(".owner.lock");
    const std::string self = "core_tests, process " + std::to_string(wxGetProcessId());
    int osError = 0;
    OwnerLock first;
    OwnerLock second;
    ASSERT_EQ(first.take(file, &osError), OwnerLock::Outcome::taken);
    EXPECT_TRUE(first.isHeld());
    EXPECT_EQ(ownerLockHolder(file), self);
    EXPECT_EQ(second.take(file, &osError), OwnerLock::Outcome::held) << "another lock of this program too";
    EXPECT_FALSE(second.isHeld());

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_EQ(second.take(file, &osError), OwnerLock::Outcome::taken);
    EXPECT_EQ(first.take(file, &osError), OwnerLock::Outcome::held);

    OwnerLock nowhere;
    // The folder does not exist, so the lock file cannot be made; this outcome is kept apart from
    // held, which means somebody else has the lock.
    EXPECT_EQ(nowhere.take(dir.file("missing/.owner.lock"), &osError), OwnerLock::Outcome::failed);
    EXPECT_NE(osError, 0) << "the system's reason";
    EXPECT_EQ(ownerLockHolder(dir.file("missing/.owner.lock")), "");
}

} // namespace
