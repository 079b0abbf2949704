// SPDX-License-Identifier: BSD-2-Clause
#include "format.h"

#include <cstdint>

namespace {

// Where the text goes: as much as fits, and the length of all of it.
struct Sink {
    char* buffer;
    std::size_t room;  // characters that may still be stored, the NUL's place kept
    std::size_t length;
};

void put(Sink& sink, char c)
{
    if (sink.length < sink.room)
        sink.buffer[sink.length] = c;
    ++sink.length;
}

void putRun(Sink& sink, const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        put(sink, text[i]);
}

void putRepeated(Sink& sink, char c, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        put(sink, c);
}

enum class Length { None, Long, LongLong };

struct Conversion {
    bool left = false;
    bool zero = false;
    std::size_t width = 0;
    Length length = Length::None;
    char letter = 0;
};

void readFlags(const char*& p, Conversion& c)
{
    for (;; ++p) {
        if (*p == '-')
            c.left = true;
        else if (*p == '0')
            c.zero = true;
        else
            return;
    }
}

void readWidth(const char*& p, Conversion& c)
{
    while (*p >= '0' && *p <= '9')
        c.width = c.width * 10 + static_cast<std::size_t>(*p++ - '0');
}

void readLength(const char*& p, Conversion& c)
{
    if (*p != 'l')
        return;
    ++p;
    c.length = Length::Long;
    if (*p == 'l') {
        ++p;
        c.length = Length::LongLong;
    }
}

// The argument of d or i, as its length letter says it was passed.
std::intmax_t signedArgument(Length length, std::va_list& args)
{
    switch (length) {
    case Length::Long: return va_arg(args, long);
    case Length::LongLong: return va_arg(args, long long);
    case Length::None: break;
    }
    return va_arg(args, int);
}

std::uintmax_t unsignedArgument(Length length, std::va_list& args)
{
    switch (length) {
    case Length::Long: return va_arg(args, unsigned long);
    case Length::LongLong: return va_arg(args, unsigned long long);
    case Length::None: break;
    }
    return va_arg(args, unsigned);
}

// Writes the digits of `value` backwards, ending at `end`; returns their
// first. Hexadecimal is shifts; decimal divides in 32 bits once the value
// fits, since a 64-bit division is a slow call on a 386.
char* writeDigits(std::uintmax_t value, bool hex, char* end)
{
    const char* digits = "0123456789ABCDEF";
    char* p = end;
    if (hex) {
        for (; value != 0; value >>= 4)
            *--p = digits[value & 15];
        return p;
    }
    while (value > UINT32_MAX) {
        // One division: a remainder beside it would be a second call.
        std::uintmax_t quotient = value / 10;
        *--p = digits[value - quotient * 10];
        value = quotient;
    }
    for (auto small = static_cast<std::uint32_t>(value); small != 0; small /= 10)
        *--p = digits[small % 10];
    return p;
}

void putPadded(Sink& sink, const Conversion& c, const char* sign, std::size_t signLength,
               std::size_t zeros, const char* body, std::size_t bodyLength)
{
    std::size_t used = signLength + zeros + bodyLength;
    std::size_t padding = c.width > used ? c.width - used : 0;
    if (!c.left)
        putRepeated(sink, ' ', padding);
    putRun(sink, sign, signLength);
    putRepeated(sink, '0', zeros);
    putRun(sink, body, bodyLength);
    if (c.left)
        putRepeated(sink, ' ', padding);
}

void putInteger(Sink& sink, const Conversion& c, std::uintmax_t magnitude, bool negative)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = writeDigits(magnitude, c.letter == 'X', end);
    if (magnitude == 0)
        *--first = '0';
    auto count = static_cast<std::size_t>(end - first);

    std::size_t signLength = negative ? 1 : 0;
    std::size_t zeros = 0;
    if (c.zero && !c.left && c.width > signLength + count)
        zeros = c.width - signLength - count;
    putPadded(sink, c, "-", signLength, zeros, first, count);
}

void putSigned(Sink& sink, const Conversion& c, std::intmax_t value)
{
    // The magnitude in unsigned arithmetic, where INTMAX_MIN has one too.
    auto magnitude = static_cast<std::uintmax_t>(value);
    if (value < 0)
        magnitude = 0 - magnitude;
    putInteger(sink, c, magnitude, value < 0);
}

void putString(Sink& sink, const Conversion& c, const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    putPadded(sink, c, "", 0, 0, text, length);
}

// One conversion, `p` just past its '%'; false when it is none of ours.
bool convert(Sink& sink, const char*& p, std::va_list& args)
{
    Conversion c;
    readFlags(p, c);
    readWidth(p, c);
    readLength(p, c);
    c.letter = *p;
    switch (c.letter) {
    case 'd':
    case 'i': putSigned(sink, c, signedArgument(c.length, args)); break;
    case 'u':
    case 'X': putInteger(sink, c, unsignedArgument(c.length, args), false); break;
    case 's': putString(sink, c, va_arg(args, const char*)); break;
    default: return false;
    }
    ++p;
    return true;
}

}  // namespace

int formatText(char* buffer, std::size_t size, const char* format, std::va_list args)
{
    Sink sink{buffer, size > 0 ? size - 1 : 0, 0};
    // va_list is an array type on some hosts; a copy is an object that
    // every routine can take by reference.
    std::va_list rest;
    va_copy(rest, args);
    bool understood = true;
    for (const char* p = format; *p && understood;) {
        if (*p != '%')
            put(sink, *p++);
        else
            understood = convert(sink, ++p, rest);
    }
    va_end(rest);
    if (size > 0)
        buffer[sink.length < sink.room ? sink.length : sink.room] = '\0';
    return understood ? static_cast<int>(sink.length) : -1;
}
