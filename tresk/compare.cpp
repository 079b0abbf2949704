// SPDX-License-Identifier: BSD-2-Clause
#include "compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "output.h"
#ifdef DRAVELIN_RECORD_BLOCKS
#include "difference_blocks.h"
#endif

namespace tresk {
namespace {

struct DifferenceReport {
    std::uint32_t displayOrigin;
    int lastDelta = 0;
    bool headingPrinted = false;
#ifdef DRAVELIN_RECORD_BLOCKS
    tresk::DifferenceBlocks blocks;
#endif
};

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

// "%5lXh    %02Xh    %02Xh\n", written by hand: a report on two unrelated
// files has a row for nearly every byte, and a printf call per row would
// cost more than all the rest of the comparison.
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

void noteDifference(DifferenceReport& report, std::uint32_t index, unsigned b1, unsigned b2)
{
    int delta = static_cast<int>(b2) - static_cast<int>(b1);
#ifdef DRAVELIN_RECORD_BLOCKS
    report.blocks.note(index);
#endif
    if (!report.headingPrinted) {
        outString("\nAddress  File1  File2");
        outString("\n-------  -----  -----\n");
        report.headingPrinted = true;
    }
    if (delta == report.lastDelta)
        return;
    printRow(index + report.displayOrigin, b1, b2);
    report.lastDelta = delta;
}

std::uint64_t loadWord(const unsigned char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Equal stretches are passed over a stretch at a time, by the C library's
// memcmp where it compares a vector or a string instruction at a time
// (glibc, mingw's, the DOS host's), and where it goes byte by byte
// (emscripten's) by the loop below: vectors of 16 bytes, their XORs ORed
// together, each a register of the machine's vector unit where it has one
// (WebAssembly SIMD, SSE2, NEON) and a pair of words elsewhere.
#ifdef DRAVELIN_SCAN_BY_VECTORS
constexpr std::uint32_t kStretch = 128;

typedef std::uint64_t Vector __attribute__((vector_size(16)));

bool equalStretch(const unsigned char* a, const unsigned char* b)
{
    Vector difference{};
    for (std::uint32_t k = 0; k < kStretch; k += sizeof(Vector)) {
        Vector vectorA, vectorB;
        std::memcpy(&vectorA, a + k, sizeof(Vector));
        std::memcpy(&vectorB, b + k, sizeof(Vector));
        difference |= vectorA ^ vectorB;
    }
    return (difference[0] | difference[1]) == 0;
}
#else
constexpr std::uint32_t kStretch = 1024;

bool equalStretch(const unsigned char* a, const unsigned char* b)
{
    return std::memcmp(a, b, kStretch) == 0;
}
#endif

// Where the first byte in memory order lies in the XOR of two words that
// differ: in the low byte of a little-endian word, the high byte of a
// big-endian one.
std::uint32_t firstDifferingByte(std::uint64_t difference)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint32_t>(std::countr_zero(difference) / 8);
    else
        return static_cast<std::uint32_t>(std::countl_zero(difference) / 8);
}

// How many leading bytes of a and b are equal, out of n.
std::uint32_t equalPrefixLength(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    std::uint32_t i = 0;
    while (n - i >= kStretch && equalStretch(a + i, b + i))
        i += kStretch;
    // A host of neither byte order takes the rest byte by byte.
    if constexpr (std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big) {
        for (; n - i >= 8; i += 8) {
            std::uint64_t difference = loadWord(a + i) ^ loadWord(b + i);
            if (difference != 0)
                return i + firstDifferingByte(difference);
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The pairs that both buffers already hold, taken in bulk. Both cursors
// refill in 16383-byte blocks from position 0, so their windows cover the
// same positions and this covers nearly every pair.
void compareBuffered(FileCursor& first, FileCursor& second, DifferenceReport& report)
{
    std::uint32_t count = std::min(first.bufferedCount(), second.bufferedCount());
    const unsigned char* a = first.bufferedBytes();
    const unsigned char* b = second.bufferedBytes();
    std::uint32_t start = first.position;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (a[i] == b[i]) {
            i += equalPrefixLength(a + i, b + i, count - i);
            if (i == count)
                break;
        }
        noteDifference(report, start + i, a[i], b[i]);
    }
    first.skip(count);
    second.skip(count);
}

// The comparison's end, past the closing line if there is one.
void finishReport([[maybe_unused]] DifferenceReport& report)
{
#ifdef DRAVELIN_RECORD_BLOCKS
    report.blocks.finish();
    tresk::publishDifferenceBlocks(report.blocks);
#endif
}

}  // namespace

void compareFiles(FileCursor& first, FileCursor& second, std::uint32_t displayOrigin)
{
#ifdef DRAVELIN_RECORD_BLOCKS
    DifferenceReport report{displayOrigin, 0, false,
                            tresk::DifferenceBlocks(std::min(first.limit, second.limit))};
#else
    DifferenceReport report{displayOrigin};
#endif
    for (;;) {
        compareBuffered(first, second, report);
        // One pair by the plain rule: at a window edge this is what refills,
        // and at the end of either file what decides the closing line.
        if (first.atEnd)
            break;
        int b1 = first.nextByte();
        if (first.atEnd)
            break;
        int b2 = second.nextByte();
        if (second.atEnd) {
            outString("File2 shorter than File1\n");
            finishReport(report);
            return;
        }
        if (b1 != b2)
            noteDifference(report, first.position - 1, static_cast<unsigned>(b1),
                           static_cast<unsigned>(b2));
    }
    // The first file has ended; one more call tells whether the second has.
    second.nextByte();
    if (!second.atEnd)
        outString("File1 shorter than File2\n");
    finishReport(report);
}

}  // namespace tresk
