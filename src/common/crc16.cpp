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

// Eight bitwise steps over one byte equal one table step. Table k holds what a byte does to the
// CRC when k more bytes follow it, so eight bytes can be folded in with eight independent look-ups
// instead of a chain of eight: large firmware packages are checked at memory speed.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables tables{};
    for (int i = 0; i < 256; ++i)
        tables[0][i] = bitwiseUpdate(0, static_cast<std::uint8_t>(i));
    for (int k = 1; k < 8; ++k)
        for (int i = 0; i < 256; ++i)
            tables[k][i] = static_cast<std::uint16_t>((tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF]);
    return tables;
}

constexpr Tables kTables = makeTables();
constexpr const std::array<std::uint16_t, 256>& kTable = kTables[0];

} // namespace

std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]);
}

std::uint16_t crc16Update(std::uint16_t crc, const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const unsigned low = (crc ^ bytes[i]) & 0xFF;
        const unsigned high = ((crc >> 8) ^ bytes[i + 1]) & 0xFF;
        crc = static_cast<std::uint16_t>(kTables[7][low] ^ kTables[6][high] ^ kTables[5][bytes[i + 2]] ^
                                         kTables[4][bytes[i + 3]] ^ kTables[3][bytes[i + 4]] ^
                                         kTables[2][bytes[i + 5]] ^ kTables[1][bytes[i + 6]] ^
                                         kTables[0][bytes[i + 7]]);
    }
    for (; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
