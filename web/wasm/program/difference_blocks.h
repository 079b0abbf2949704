// SPDX-License-Identifier: BSD-2-Clause
// Where the blocks of differing pairs lie, for the page's byte view, which
// steps from block to block as desktop hex compares do. A block is a run
// of pairs that all differ, with no equal pair between. The report cannot
// say where they are, since it lists a pair only where the difference
// changes, so the page's tresk, whose comparison reads every pair anyway,
// keeps this table as it goes (record_blocks.cpp): for each interval of
// kIntervalBytes compared positions, how many blocks began before its
// first position, whether a block comes into it from the interval before,
// and whether every pair of it differs. Any block is then found by reading
// at most the two intervals where it begins and ends, and the table's size
// is set by the files' length (1 Mi intervals of 5 bytes for a pair of
// 4 GiB), never by how many blocks there are.
#pragma once

#include <cstdint>
#include <vector>

namespace tresk {

struct DifferenceBlocks {
    static constexpr std::uint32_t kIntervalBytes = 4096;
    // The bits of an interval's flags.
    static constexpr std::uint8_t kBlockComesIn = 1;  // its first pair and the one before both differ
    static constexpr std::uint8_t kAllDiffer = 2;     // every pair of it differs

    // Sized for `comparedCount` pairs: one entry for each interval and one
    // for the end.
    explicit DifferenceBlocks(std::uint32_t comparedCount);

    // The pair at `index` differs; indexes come in increasing order.
    void note(std::uint32_t index)
    {
        if (index == blockEnd && index != 0) {
            if (index % kIntervalBytes == 0)
                flags[index / kIntervalBytes] |= kBlockComesIn;
        } else {
            endBlock();
            fillUpTo(index / kIntervalBytes);
            ++count;
            blockStart = index;
        }
        blockEnd = std::uint64_t{index} + 1;
    }

    // The table completed after the last pair; then handed on.
    void finish();

    std::uint32_t comparedCount;
    // startsBefore[i]: the blocks that began before position
    // i * kIntervalBytes; the last entry, the blocks of all the compared pairs.
    std::vector<std::uint32_t> startsBefore;
    std::vector<std::uint8_t> flags;

private:
    void fillUpTo(std::uint32_t interval)
    {
        for (; filled <= interval; ++filled)
            startsBefore[filled] = count;
    }

    // The intervals that lie wholly in the block that ends here.
    void endBlock();

    std::uint32_t count = 0;
    std::uint32_t filled = 0;  // the entries of startsBefore set so far
    std::uint64_t blockStart = 0;
    std::uint64_t blockEnd = 0;  // the pair after the last that differed
};

// Hands the finished table to whoever runs the program: the page's worker
// (publish_blocks.cpp), or a test.
void publishDifferenceBlocks(const DifferenceBlocks& blocks);

}  // namespace tresk
