// SPDX-License-Identifier: BSD-2-Clause
// What the comparison tells, pair by pair, to whoever watches it besides
// the report. The page's build keeps from it where the blocks of differing
// pairs lie (web/wasm/program/record_blocks.cpp), for its byte view; the native
// programs watch nothing, and these calls compile away.
#pragma once

#include <cstdint>

namespace tresk {

#ifdef DRAVELIN_RECORD_BLOCKS
// Before the first pair: how many pairs the files have to compare.
void noteComparedCount(std::uint32_t comparedCount);
// The pair at `index` differs; indexes come in increasing order.
void noteDifferingPair(std::uint32_t index);
// After the last pair compared, past the closing line if there is one.
void noteComparisonEnd();
#else
inline void noteComparedCount(std::uint32_t) {}
inline void noteDifferingPair(std::uint32_t) {}
inline void noteComparisonEnd() {}
#endif

}  // namespace tresk
