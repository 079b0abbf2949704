// SPDX-License-Identifier: BSD-2-Clause
// One row of the difference report.
#pragma once

#include <cstdint>

namespace tresk {

// Prints "%5lXh    %02Xh    %02Xh\n" of the address and the two bytes.
void printRow(std::uint32_t address, unsigned b1, unsigned b2);

}  // namespace tresk
