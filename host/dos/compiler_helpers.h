// SPDX-License-Identifier: BSD-2-Clause
// 64-bit arithmetic that a 386 has no instruction for. gcc calls libgcc's
// __udivdi3 and its kin for it, and the DOS build links no libgcc (its code
// is protected-mode code), so these routines stand behind those names.
#pragma once

#include <cstdint>

struct Division64 {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// Shift and subtract, one step per bit by which the dividend outgrows the
// divisor. A divisor of 0 gives quotient UINT64_MAX and the dividend as
// remainder instead of a fault.
Division64 divideUnsigned64(std::uint64_t dividend, std::uint64_t divisor);

// C's division of signed values: the quotient truncated toward zero, the
// remainder with the dividend's sign.
std::int64_t quotientSigned64(std::int64_t dividend, std::int64_t divisor);
std::int64_t remainderSigned64(std::int64_t dividend, std::int64_t divisor);

// The number of low zero bits, 64 for a value of 0.
int trailingZeros64(std::uint64_t value);
