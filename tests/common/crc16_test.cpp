#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/crc16.h"
#include "support/reference_crc16.h"

namespace {

TEST(Crc16, CheckValueOfTheDigits)
{
    const char* digits = "123456789";
    EXPECT_EQ(crc16(digits, std::strlen(digits)), 0x6F91);
    EXPECT_EQ(static_cast<std::uint16_t>(~crc16(digits, std::strlen(digits))), 0x906E);
}

TEST(Crc16, EmptyInputLeavesTheStartValue)
{
    EXPECT_EQ(crc16(nullptr, 0), 0xFFFF);
}

TEST(Crc16, TableFormMatchesTheBitwiseDefinition)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 37 + 11) ^ (i >> 3)));
    EXPECT_EQ(crc16(bytes.data(), bytes.size()), referenceCrc(bytes));

    std::uint16_t crc = kCrc16Initial;
    for (std::uint8_t byte : bytes)
        crc = crc16Update(crc, byte);
    EXPECT_EQ(crc, referenceCrc(bytes));
}

// Blocks are folded in eight bytes at a time with a byte-wise tail: every length and start
// offset around those steps, and a CRC carried over from one call into the next.
TEST(Crc16, BlockFormMatchesForEveryLengthAndOffset)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 64; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 151 + 7));
    for (std::size_t start = 0; start < 9; ++start) {
        for (std::size_t length = 0; start + length <= bytes.size(); ++length) {
            const std::vector<std::uint8_t> part(bytes.begin() + start, bytes.begin() + start + length);
            ASSERT_EQ(crc16(bytes.data() + start, length), referenceCrc(part)) << start << " " << length;
        }
    }
    const std::uint16_t split = crc16Update(crc16(bytes.data(), 13), bytes.data() + 13, bytes.size() - 13);
    EXPECT_EQ(split, referenceCrc(bytes));
}

} // namespace
