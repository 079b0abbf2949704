// SPDX-License-Identifier: BSD-2-Clause
#include "difference_blocks.h"

#include <algorithm>

namespace tresk {

DifferenceBlocks::DifferenceBlocks(std::uint32_t comparedCount)
    : comparedCount(comparedCount),
      startsBefore(std::uint64_t{comparedCount} / kIntervalBytes + 2, 0),
      flags(startsBefore.size(), 0)
{
}

void DifferenceBlocks::endBlock()
{
    // Rounded up to the first interval that begins inside the block: with 20000 pairs compared and
    // a block from 100 to 8999, only interval 1 (4096 to 8191) gets the flag.
    std::uint64_t first = (blockStart + kIntervalBytes - 1) / kIntervalBytes;
    for (std::uint64_t i = first; i * kIntervalBytes < blockEnd; ++i) {
        std::uint64_t end = std::min<std::uint64_t>((i + 1) * kIntervalBytes, comparedCount);
        if (end > blockEnd)
            break;
        flags[i] |= kAllDiffer;
    }
}

void DifferenceBlocks::finish()
{
    // The last block is still open, since note closes one only when the next begins.
    endBlock();
    fillUpTo(static_cast<std::uint32_t>(startsBefore.size() - 1));
}

}  // namespace tresk
