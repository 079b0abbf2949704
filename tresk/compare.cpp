// SPDX-License-Identifier: BSD-2-Clause
#include "compare.h"

#include <algorithm>

#include "comparison_hooks.h"
#include "output.h"
#include "row.h"
#include "scan.h"

namespace tresk {
namespace {

struct DifferenceReport {
    std::uint32_t displayOrigin;
    int lastDelta = 0;
    bool headingPrinted = false;
};

void noteDifference(DifferenceReport& report, std::uint32_t index, unsigned b1, unsigned b2)
{
    int delta = static_cast<int>(b2) - static_cast<int>(b1);
    noteDifferingPair(index);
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

// The pairs that both buffers already hold, taken in bulk. Both cursors
// refill in windows of 16383 bytes from position 0, so their windows cover
// the same positions and this covers nearly every pair.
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

// The pairs in order, then the closing line.
void comparePairs(FileCursor& first, FileCursor& second, DifferenceReport& report)
{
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

}  // namespace

void compareFiles(FileCursor& first, FileCursor& second, std::uint32_t displayOrigin)
{
    DifferenceReport report{displayOrigin};
    noteComparedCount(std::min(first.limit, second.limit));
    comparePairs(first, second, report);
    noteComparisonEnd();
}

}  // namespace tresk
