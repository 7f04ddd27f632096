#include "common/crc16.h"

#include <array>

namespace {

constexpr std::uint16_t kPolynomial = 0x8408;

// The bitwise definition: for each bit of the byte, lowest first, shift the CRC right and fold
// in the polynomial when the bit shifted out differs from the data bit.
constexpr std::uint16_t bitwiseUpdate(std::uint16_t crc, std::uint8_t byte)
{
    for (int bit = 0; bit < 8; ++bit) {
        const bool fold = ((crc ^ byte) & 1) != 0;
        crc = static_cast<std::uint16_t>(crc >> 1);
        if (fold)
            crc ^= kPolynomial;
        byte = static_cast<std::uint8_t>(byte >> 1);
    }
    return crc;
}

// Eight bitwise steps over one byte equal one table step, which keeps large packages fast.
constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = bitwiseUpdate(0, static_cast<std::uint8_t>(i));
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = makeTable();

} // namespace

std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]);
}

std::uint16_t crc16Update(std::uint16_t crc, const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
