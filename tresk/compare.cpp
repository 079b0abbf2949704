#include "compare.h"

#include <bit>
#include <cstring>

#include "output.h"

namespace {

struct DifferenceReport {
    std::uint32_t displayOrigin;
    int lastDelta = 0;
    bool headingPrinted = false;
};

// "%5lXh    %02Xh    %02Xh\n", written by hand: a report on two unrelated
// files has a row for nearly every byte.
void printRow(std::uint32_t address, unsigned b1, unsigned b2)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    char digits[8];
    int digitCount = 0;
    do {
        digits[digitCount++] = hexDigits[address & 0xF];
        address >>= 4;
    } while (address != 0);

    char* row = outReserve(32);
    char* p = row;
    for (int pad = digitCount; pad < 5; ++pad)
        *p++ = ' ';
    while (digitCount > 0)
        *p++ = digits[--digitCount];
    std::memcpy(p, "h    ", 5);
    p += 5;
    *p++ = hexDigits[b1 >> 4];
    *p++ = hexDigits[b1 & 0xF];
    std::memcpy(p, "h    ", 5);
    p += 5;
    *p++ = hexDigits[b2 >> 4];
    *p++ = hexDigits[b2 & 0xF];
    *p++ = 'h';
    *p++ = '\n';
    outCommit(static_cast<std::size_t>(p - row));
}

void noteDifference(DifferenceReport& report, std::uint32_t index, unsigned b1, unsigned b2)
{
    int delta = static_cast<int>(b2) - static_cast<int>(b1);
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

// How many leading bytes of a and b are equal, out of n.
std::uint32_t equalPrefixLength(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    constexpr std::uint32_t kBlock = 1024;
    std::uint32_t i = 0;
    while (n - i >= kBlock && std::memcmp(a + i, b + i, kBlock) == 0)
        i += kBlock;
    if constexpr (std::endian::native == std::endian::little) {
        for (; n - i >= 8; i += 8) {
            std::uint64_t wordA, wordB;
            std::memcpy(&wordA, a + i, 8);
            std::memcpy(&wordB, b + i, 8);
            if (wordA != wordB)
                return i + static_cast<std::uint32_t>(std::countr_zero(wordA ^ wordB) / 8);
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

}  // namespace

void compareFiles(FileCursor& first, FileCursor& second, std::uint32_t displayOrigin)
{
    DifferenceReport report{displayOrigin};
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
}
