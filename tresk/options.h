// SPDX-License-Identifier: BSD-2-Clause
// The words after the two file names: at most two, each a -H option, and
// the display origin they leave for the report's addresses.
#pragma once

#include <cstdint>

namespace tresk {

// A .COM program is loaded behind the 256-byte program segment prefix.
inline constexpr std::uint32_t kComOrigin = 0x100;

// tresk takes two names and at most this many words after them; more
// show the usage screen.
inline constexpr int kMaxOptionWords = 2;

struct OptionReading {
    bool runs;                    // false: the usage screen ends the run
    int invalidPlace;             // the place "Invalid Argument" names, or -1
    std::uint32_t displayOrigin;  // what the report adds to each compared index
};

// The `count` words after the names, the third argument first. They are
// read from the last back: the first word from the right that is not an
// option ends the run, and the leftmost -H that gives a value stands.
OptionReading readOptions(const char* const* words, int count, bool secondIsMz);

}  // namespace tresk
