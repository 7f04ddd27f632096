#pragma once

#include <cstddef>
#include <cstdint>

// The one CRC-16 of the program: reflected CCITT polynomial 0x8408, fed least significant bit
// first, no final step. Every caller starts from kCrc16Initial; the configuration checksum and
// the file checks on the link use the result as it is, the firmware package trailer stores its
// complement.
constexpr std::uint16_t kCrc16Initial = 0xFFFF;

std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte);
std::uint16_t crc16Update(std::uint16_t crc, const void* data, std::size_t length);

inline std::uint16_t crc16(const void* data, std::size_t length)
{
    return crc16Update(kCrc16Initial, data, length);
}
