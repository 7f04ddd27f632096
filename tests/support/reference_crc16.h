#pragma once

#include <cstdint>

// The CRC-16 straight from its definition, one bit at a time: tests hold the table-driven code
// and the file formats to it, not to the code under test.
template <typename Bytes>
std::uint16_t referenceCrc(const Bytes& bytes)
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
