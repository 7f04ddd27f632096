#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/owner_lock.h"
#include "support/holding_process.h"
#include "support/temp_dir.h"

// The owner lock between programs on a POSIX system.

namespace {

// However the holder ends, a kill included, the system lets go of its lock.
TEST(OwnerLock, AHolderThatIsKilledHoldsNothing)
{
    TempDir dir;
    const std::string file = dir.file(".owner.lock");
    HoldingProcess holder([&] {
        static OwnerLock lock; // never released by the program: only its end lets go
        int osError = 0;
        return lock.take(file, &osError) == OwnerLock::Outcome::taken;
    });
    ASSERT_TRUE(holder.holds());

    OwnerLock mine;
    int osError = 0;
    EXPECT_EQ(mine.take(file, &osError), OwnerLock::Outcome::held);
    EXPECT_EQ(ownerLockHolder(file), "core_tests, process " + std::to_string(holder.pid()));
    holder.end();
    EXPECT_EQ(mine.take(file, &osError), OwnerLock::Outcome::taken);
    EXPECT_EQ(ownerLockHolder(file), "core_tests, process " + std::to_string(getpid()));
}

} // namespace
