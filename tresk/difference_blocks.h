// SPDX-License-Identifier: BSD-2-Clause
// Where the runs of differing pairs lie, for the page's byte view, which
// steps from run to run as desktop hex compares do. A run is a stretch of
// pairs that all differ, with no equal pair between. The report cannot
// say where they are, since it lists a pair only where the difference
// changes, so the comparison, which reads every pair anyway, keeps this
// table as it goes: for each stretch of kIntervalBytes compared
// positions, how many runs began before its first position, whether a run
// comes into it from the stretch before, and whether every pair of it
// differs. Any run is then found by reading at most the two stretches
// where it begins and ends, and the table's size is set by the files'
// length (1 Mi stretches of 5 bytes for a pair of 4 GiB), never by how
// many runs there are. Only the web build keeps it (DRAVELIN_RECORD_BLOCKS).
#pragma once

#include <cstdint>
#include <vector>

namespace tresk {

struct DifferenceBlocks {
    static constexpr std::uint32_t kIntervalBytes = 4096;
    // The bits of a stretch's flags.
    static constexpr std::uint8_t kRunComesIn = 1;  // its first pair and the one before both differ
    static constexpr std::uint8_t kAllDiffer = 2;   // every pair of it differs

    // Sized for `comparedCount` pairs: one entry for each stretch and one
    // for the end.
    explicit DifferenceBlocks(std::uint32_t comparedCount);

    // The pair at `index` differs; indexes come in increasing order.
    void note(std::uint32_t index)
    {
        if (index == runEnd && index != 0) {
            if (index % kIntervalBytes == 0)
                flags[index / kIntervalBytes] |= kRunComesIn;
        } else {
            endRun();
            fillUpTo(index / kIntervalBytes);
            ++count;
            runStart = index;
        }
        runEnd = std::uint64_t{index} + 1;
    }

    // The table completed after the last pair; then handed on.
    void finish();

    std::uint32_t comparedCount;
    // startsBefore[i]: the runs that began before position i * kIntervalBytes;
    // the last entry, the runs of all the compared pairs.
    std::vector<std::uint32_t> startsBefore;
    std::vector<std::uint8_t> flags;

private:
    void fillUpTo(std::uint32_t interval)
    {
        for (; filled <= interval; ++filled)
            startsBefore[filled] = count;
    }

    // The stretches that lie wholly in the run that ends here.
    void endRun();

    std::uint32_t count = 0;
    std::uint32_t filled = 0;  // the entries of startsBefore set so far
    std::uint64_t runStart = 0;
    std::uint64_t runEnd = 0;  // the pair after the last that differed
};

// Hands the finished table to whoever runs the program: the page's worker
// (web/wasm/program/publish_blocks.cpp), or a test.
void publishDifferenceBlocks(const DifferenceBlocks& blocks);

}  // namespace tresk
