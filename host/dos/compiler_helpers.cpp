// SPDX-License-Identifier: BSD-2-Clause
// Nothing here may divide or take a remainder of 64-bit values with / or %:
// in the DOS build that would call the routine it is inside.
#include "compiler_helpers.h"

namespace {

// One unsigned shift-and-subtract division carries all the division here: the signed routines
// divide magnitudes and then restore the sign, and the extern "C" entry points only forward to
// these functions. No state is kept between calls. Zero is tested before each bit-counting
// builtin, whose result for 0 is undefined.
int leadingZeros32(std::uint32_t value) { return value == 0 ? 32 : __builtin_clz(value); }

int leadingZeros64(std::uint64_t value)
{
    auto high = static_cast<std::uint32_t>(value >> 32);
    return high != 0 ? leadingZeros32(high) : 32 + leadingZeros32(static_cast<std::uint32_t>(value));
}

std::uint64_t magnitude(std::int64_t value)
{
    // Negating in unsigned arithmetic gives INT64_MIN its magnitude, 2^63; a signed negation would
    // overflow.
    auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? 0 - bits : bits;
}

std::int64_t withSign(std::uint64_t magnitude, bool negative)
{
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

Division64 divideUnsigned64(std::uint64_t dividend, std::uint64_t divisor)
{
    if (divisor == 0)
        return {UINT64_MAX, dividend};
    // Both in 32 bits (every file offset the programs divide): one instruction.
    if ((dividend | divisor) >> 32 == 0) {
        auto a = static_cast<std::uint32_t>(dividend);
        auto b = static_cast<std::uint32_t>(divisor);
        return {a / b, a % b};
    }
    // Past this test the dividend is nonzero and the shift below cannot be negative.
    if (dividend < divisor)
        return {0, dividend};
    // Lines up the top bits without losing any: for 2^32 / 3 the leading zeros are 62 and 31, so
    // the shift is 31.
    int shift = leadingZeros64(divisor) - leadingZeros64(dividend);
    std::uint64_t step = divisor << shift;
    std::uint64_t quotient = 0;
    for (int bit = shift; bit >= 0; --bit, step >>= 1) {
        quotient <<= 1;
        // The dividend is below twice the step here, so one subtraction per bit is enough.
        if (dividend >= step) {
            dividend -= step;
            quotient |= 1;
        }
    }
    return {quotient, dividend};
}

std::int64_t quotientSigned64(std::int64_t dividend, std::int64_t divisor)
{
    std::uint64_t quotient = divideUnsigned64(magnitude(dividend), magnitude(divisor)).quotient;
    // For -7 / 2 the magnitudes give 3 and the signs differ, so the result is -3.
    return withSign(quotient, (dividend < 0) != (divisor < 0));
}

std::int64_t remainderSigned64(std::int64_t dividend, std::int64_t divisor)
{
    std::uint64_t remainder = divideUnsigned64(magnitude(dividend), magnitude(divisor)).remainder;
    // The divisor's sign plays no part: -7 by 2 or by -2 leaves -1.
    return withSign(remainder, dividend < 0);
}

int trailingZeros64(std::uint64_t value)
{
    auto low = static_cast<std::uint32_t>(value);
    if (low != 0)
        return __builtin_ctz(low);
    auto high = static_cast<std::uint32_t>(value >> 32);
    return high != 0 ? 32 + __builtin_ctz(high) : 64;
}

#ifdef DRAVELIN_DOS
// The names and types gcc calls for i386 (libgcc's DWtype and UDWtype).
extern "C" {
unsigned long long __udivdi3(unsigned long long a, unsigned long long b)
{
    return divideUnsigned64(a, b).quotient;
}

unsigned long long __umoddi3(unsigned long long a, unsigned long long b)
{
    return divideUnsigned64(a, b).remainder;
}

long long __divdi3(long long a, long long b) { return quotientSigned64(a, b); }

long long __moddi3(long long a, long long b) { return remainderSigned64(a, b); }

int __ctzdi2(unsigned long long value) { return trailingZeros64(value); }
}
#endif
