// SPDX-License-Identifier: BSD-2-Clause
#include "format.h"

#include <climits>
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

enum class Length { None, Char, Short, Long, LongLong, Max, Size, Difference };

struct Conversion {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    std::size_t width = 0;
    int precision = -1;  // none
    Length length = Length::None;
    char letter = 0;
};

// Digits of a width or precision, held below INT_MAX so that a silly
// value cannot wrap.
int readNumber(const char*& p)
{
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        int digit = *p++ - '0';
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
    }
    return value;
}

void readFlags(const char*& p, Conversion& c)
{
    for (;; ++p) {
        if (*p == '-')
            c.left = true;
        else if (*p == '0')
            c.zero = true;
        else if (*p == '+')
            c.plus = true;
        else if (*p == ' ')
            c.space = true;
        else
            return;
    }
}

void readWidth(const char*& p, Conversion& c, std::va_list& args)
{
    if (*p != '*') {
        c.width = static_cast<std::size_t>(readNumber(p));
        return;
    }
    ++p;
    int width = va_arg(args, int);
    // A negative width from the argument list is a '-' flag and its size.
    if (width < 0) {
        c.left = true;
        c.width = width == INT_MIN ? static_cast<std::size_t>(INT_MAX) + 1
                                   : static_cast<std::size_t>(-width);
    } else {
        c.width = static_cast<std::size_t>(width);
    }
}

void readPrecision(const char*& p, Conversion& c, std::va_list& args)
{
    if (*p != '.')
        return;
    ++p;
    if (*p == '*') {
        ++p;
        int precision = va_arg(args, int);
        c.precision = precision < 0 ? -1 : precision;
    } else {
        c.precision = readNumber(p);
    }
}

void readLength(const char*& p, Conversion& c)
{
    switch (*p) {
    case 'h': c.length = p[1] == 'h' ? Length::Char : Length::Short; break;
    case 'l': c.length = p[1] == 'l' ? Length::LongLong : Length::Long; break;
    case 'j': c.length = Length::Max; break;
    case 'z': c.length = Length::Size; break;
    case 't': c.length = Length::Difference; break;
    default: return;
    }
    p += c.length == Length::Char || c.length == Length::LongLong ? 2 : 1;
}

// The argument of d or i, as its length letter says it was passed and
// narrowed to the type it names.
std::intmax_t signedArgument(Length length, std::va_list& args)
{
    switch (length) {
    case Length::Char: return static_cast<signed char>(va_arg(args, int));
    case Length::Short: return static_cast<short>(va_arg(args, int));
    case Length::Long: return va_arg(args, long);
    case Length::LongLong: return va_arg(args, long long);
    case Length::Max: return va_arg(args, std::intmax_t);
    // The signed type of size_t's width, which is ptrdiff_t's in both models.
    case Length::Size: return va_arg(args, std::ptrdiff_t);
    case Length::Difference: return va_arg(args, std::ptrdiff_t);
    case Length::None: break;
    }
    return va_arg(args, int);
}

std::uintmax_t unsignedArgument(Length length, std::va_list& args)
{
    switch (length) {
    case Length::Char: return static_cast<unsigned char>(va_arg(args, unsigned));
    case Length::Short: return static_cast<unsigned short>(va_arg(args, unsigned));
    case Length::Long: return va_arg(args, unsigned long);
    case Length::LongLong: return va_arg(args, unsigned long long);
    case Length::Max: return va_arg(args, std::uintmax_t);
    case Length::Size: return va_arg(args, std::size_t);
    // The unsigned type of ptrdiff_t's width, which is size_t's.
    case Length::Difference: return va_arg(args, std::size_t);
    case Length::None: break;
    }
    return va_arg(args, unsigned);
}

// Writes the digits of `value` backwards, ending at `end`; returns their
// first. Hexadecimal is shifts; decimal divides in 32 bits once the value
// fits, since a 64-bit division is a slow call on a 386.
char* writeDigits(std::uintmax_t value, bool hex, bool upper, char* end)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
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
    bool hex = c.letter == 'x' || c.letter == 'X';
    char* first = writeDigits(magnitude, hex, c.letter == 'X', end);
    auto count = static_cast<std::size_t>(end - first);
    // Zero prints as "0", but as nothing at all under a precision of 0.
    if (magnitude == 0 && c.precision != 0) {
        *--first = '0';
        count = 1;
    }

    bool isSigned = c.letter == 'd' || c.letter == 'i';
    const char* sign = negative ? "-" : !isSigned ? "" : c.plus ? "+" : c.space ? " " : "";
    std::size_t signLength = *sign ? 1 : 0;

    std::size_t zeros = 0;
    if (c.precision >= 0) {
        if (static_cast<std::size_t>(c.precision) > count)
            zeros = static_cast<std::size_t>(c.precision) - count;
    } else if (c.zero && !c.left && c.width > signLength + count) {
        zeros = c.width - signLength - count;
    }
    putPadded(sink, c, sign, signLength, zeros, first, count);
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
    if (!text)
        text = "(null)";
    // Under a precision no byte past it is read: the text need not end.
    std::size_t length = 0;
    while ((c.precision < 0 || length < static_cast<std::size_t>(c.precision)) && text[length])
        ++length;
    putPadded(sink, c, "", 0, 0, text, length);
}

// One conversion, `p` just past its '%'; false when it is none of ours.
bool convert(Sink& sink, const char*& p, std::va_list& args)
{
    Conversion c;
    readFlags(p, c);
    readWidth(p, c, args);
    readPrecision(p, c, args);
    readLength(p, c);
    c.letter = *p;
    switch (c.letter) {
    case 'd':
    case 'i': putSigned(sink, c, signedArgument(c.length, args)); break;
    case 'u':
    case 'x':
    case 'X': putInteger(sink, c, unsignedArgument(c.length, args), false); break;
    case 'c': {
        char ch = static_cast<char>(va_arg(args, int));
        putPadded(sink, c, "", 0, 0, &ch, 1);
        break;
    }
    case 's': putString(sink, c, va_arg(args, const char*)); break;
    case '%': put(sink, '%'); break;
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
    if (!understood || sink.length > INT_MAX)
        return -1;
    return static_cast<int>(sink.length);
}
