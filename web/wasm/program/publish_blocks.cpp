// SPDX-License-Identifier: BSD-2-Clause
// The page's tresk hands the table of differing blocks (difference_blocks.h)
// to its worker (web/worker/run-program.js), which sends it to the page
// with the report. Under node no one takes it.
#include <emscripten.h>

#include "difference_blocks.h"

namespace {

// Copies, so that the table outlives the program's memory.
EM_JS(void, handOverBlocks, (const std::uint32_t* startsBefore, const std::uint8_t* flags,
                            std::uint32_t entries, std::uint32_t intervalBytes, std::uint32_t comparedCount), {
    if (!Module.onDifferenceBlocks)
        return;
    // The arguments come as signed 32-bit numbers: a count of 2 GiB or
    // more would read negative.
    const words = startsBefore >>> 2;
    Module.onDifferenceBlocks({
        intervalBytes,
        comparedCount: comparedCount >>> 0,
        startsBefore: HEAPU32.slice(words, words + entries),
        flags: HEAPU8.slice(flags, flags + entries),
    });
});

}  // namespace

namespace tresk {

void publishDifferenceBlocks(const DifferenceBlocks& blocks)
{
    handOverBlocks(blocks.startsBefore.data(), blocks.flags.data(),
                   static_cast<std::uint32_t>(blocks.startsBefore.size()),
                   DifferenceBlocks::kIntervalBytes, blocks.comparedCount);
}

}  // namespace tresk
