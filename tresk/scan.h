// SPDX-License-Identifier: BSD-2-Clause
// The scan for the next differing pair in two buffers of compared bytes.
#pragma once

#include <cstdint>

namespace tresk {

// How many leading bytes of a and b are equal, out of n.
std::uint32_t equalPrefixLength(const unsigned char* a, const unsigned char* b, std::uint32_t n);

}  // namespace tresk
