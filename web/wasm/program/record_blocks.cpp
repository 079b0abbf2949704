// SPDX-License-Identifier: BSD-2-Clause
// The page's tresk watches its comparison (tresk/comparison_hooks.h) to
// keep the table of differing blocks, and hands the table on at the end.
#include <optional>

#include "comparison_hooks.h"
#include "difference_blocks.h"

namespace tresk {
namespace {

// One program's run compares once; a test compares many times, each
// comparison with a table of its own.
std::optional<DifferenceBlocks> table;

}  // namespace

void noteComparedCount(std::uint32_t comparedCount)
{
    table.emplace(comparedCount);
}

void noteDifferingPair(std::uint32_t index)
{
    table->note(index);
}

void noteComparisonEnd()
{
    table->finish();
    publishDifferenceBlocks(*table);
}

}  // namespace tresk
