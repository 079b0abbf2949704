// SPDX-License-Identifier: BSD-2-Clause
// The row is written by hand: a report on two unrelated files has a row
// for nearly every byte, and a printf call per row would cost more than
// all the rest of the comparison.
#include "row.h"

#include <algorithm>
#include <array>
#include <bit>

#include "output.h"

namespace tresk {
namespace {

// Two upper-case hexadecimal digits for each byte value, the first digit
// in the low byte.
constexpr std::array<std::uint16_t, 256> kHexPairs = [] {
    constexpr char hexDigits[] = "0123456789ABCDEF";
    std::array<std::uint16_t, 256> pairs{};
    for (unsigned value = 0; value < 256; ++value)
        pairs[value] = static_cast<std::uint16_t>(hexDigits[value >> 4] | hexDigits[value & 0xF] << 8);
    return pairs;
}();

// A row is built in 64-bit values whose low byte is the first character;
// the compiler turns this into one store.
void storeLittleEndian(char* to, std::uint64_t characters)
{
    for (int k = 0; k < 8; ++k)
        to[k] = static_cast<char>(characters >> (8 * k));
}

}  // namespace

void printRow(std::uint32_t address, unsigned b1, unsigned b2)
{
    // The eight digits of the address, most significant first ...
    std::uint64_t digits = std::uint64_t{kHexPairs[address >> 24]} |
                           std::uint64_t{kHexPairs[(address >> 16) & 0xFF]} << 16 |
                           std::uint64_t{kHexPairs[(address >> 8) & 0xFF]} << 32 |
                           std::uint64_t{kHexPairs[address & 0xFF]} << 48;
    // ... with the leading zeros blanked. The field is the last five of
    // the eight, or as many as the address has digits when it has more.
    int digitCount = address == 0 ? 1 : (std::bit_width(address) + 3) / 4;
    int leadingZeros = 8 - digitCount;
    if (leadingZeros > 0) {
        std::uint64_t blanked = ~std::uint64_t{0} >> (64 - 8 * leadingZeros);
        digits = (digits & ~blanked) | (0x2020202020202020 & blanked);
    }
    int fieldWidth = std::max(digitCount, 5);
    std::uint64_t field = digits >> (8 * (8 - fieldWidth));

    // "h    XXh" and "    YYh\n".
    std::uint64_t firstHalf = 0x2020202068 | std::uint64_t{kHexPairs[b1]} << 40 |
                              std::uint64_t{'h'} << 56;
    std::uint64_t secondHalf = 0x20202020 | std::uint64_t{kHexPairs[b2]} << 32 |
                               std::uint64_t{'h'} << 48 | std::uint64_t{'\n'} << 56;

    // The field is stored as eight bytes; the rest of the row then covers
    // any of them beyond the field.
    char* row = outReserve(24);
    storeLittleEndian(row, field);
    storeLittleEndian(row + fieldWidth, firstHalf);
    storeLittleEndian(row + fieldWidth + 8, secondHalf);
    outCommit(static_cast<std::size_t>(fieldWidth) + 16);
}

}  // namespace tresk
