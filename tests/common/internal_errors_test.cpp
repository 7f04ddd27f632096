#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/internal_errors.h"

namespace {

// One line per error, one meaning per code: a code told over the telephone leads to one place.
TEST(InternalErrors, EveryErrorHasItsOwnCodeAndMeaning)
{
    std::size_t count = 0;
    const InternalErrorEntry* table = internalErrorTable(&count);
    ASSERT_EQ(count, static_cast<std::size_t>(InternalError::manifestVersionsMissing) + 1);
    std::set<std::string> codes;
    std::set<std::string> meanings;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].code);
        EXPECT_EQ(static_cast<std::size_t>(table[i].error), i) << "the table is in the enum's order";
        EXPECT_TRUE(codes.insert(table[i].code).second) << "a code given twice";
        EXPECT_TRUE(meanings.insert(table[i].meaning).second) << "a meaning given twice";
        EXPECT_EQ(internalErrorCode(table[i].error), table[i].code);
        EXPECT_STRNE(table[i].raisedBy, "");
    }
}

} // namespace
