// SPDX-License-Identifier: BSD-2-Clause
// The number behind -H: the display origin.
#pragma once

#include <cstdint>
#include <optional>

namespace tresk {

// White space, then a field of at most five characters: an optional sign and
// hexadecimal digits, no radix prefix. No value when no digit was read, or
// when the result is 0xFFFFFFFF (what -1 gives).
std::optional<std::uint32_t> readOriginValue(const char* text);

}  // namespace tresk
