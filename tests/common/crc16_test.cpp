#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/crc16.h"

namespace {

// Straight from the definition, one bit at a time, to hold the table form to it.
std::uint16_t referenceCrc(const std::vector<std::uint8_t>& bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool fold = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (fold)
                crc ^= 0x8408;
            byte >>= 1;
        }
    }
    return crc;
}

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

} // namespace
