// SPDX-License-Identifier: BSD-2-Clause
#include "origin_value.h"

namespace tresk {

static int hexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> readOriginValue(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= 0x09 && *p <= 0x0D))
        ++p;
    // The sign uses up one of the five places: "123456" reads as 0x12345, "-12345" as minus
    // 0x1234.
    int fieldLeft = 5;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        --fieldLeft;
    }
    std::uint32_t value = 0;
    int digits = 0;
    // Five digits at most, so the value cannot overflow. "0x10" stops at the x and gives 0.
    for (; digits < fieldLeft && hexDigitValue(*p) >= 0; ++digits, ++p)
        value = value * 16 + static_cast<std::uint32_t>(hexDigitValue(*p));
    if (digits == 0)
        return std::nullopt;
    // Wraps modulo 2^32: -100 becomes 0xFFFFFF00, and adding that to an index takes 0x100 away.
    if (negative)
        value = 0u - value;
    if (value == 0xFFFFFFFFu)
        return std::nullopt;
    return value;
}

}  // namespace tresk
