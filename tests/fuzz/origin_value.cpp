// SPDX-License-Identifier: BSD-2-Clause
// Any text as the -H value, checked against a model of its rules: white
// space (09h to 0Dh and 20h) skipped, then a field of at most five
// characters, an optional sign among them, of hexadecimal digits and no
// radix prefix; no digit gives no value, a minus sign negates in 32 bits,
// and FFFFFFFF gives no value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "origin_value.h"

namespace {

std::optional<std::uint32_t> modelValue(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view field = text.substr(start, 5);
    bool negative = field[0] == '-';
    if (field[0] == '+' || field[0] == '-')
        field.remove_prefix(1);
    constexpr std::string_view kDigits = "0123456789ABCDEFabcdef";
    std::uint64_t magnitude = 0;
    std::size_t digitCount = 0;
    for (char c : field) {
        std::size_t digit = kDigits.find(c);
        if (digit == std::string_view::npos)
            break;
        magnitude = magnitude * 16 + (digit < 16 ? digit : digit - 6);
        ++digitCount;
    }
    if (digitCount == 0)
        return std::nullopt;
    std::uint64_t value = negative ? (std::uint64_t{1} << 32) - magnitude : magnitude;
    if (static_cast<std::uint32_t>(value) == 0xFFFFFFFF)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void report(const char* what, std::string_view text, std::optional<std::uint32_t> got,
            std::optional<std::uint32_t> expected)
{
    std::fprintf(stderr, "%s for \"%.*s\": %s%08X, expected %s%08X\n", what,
                 static_cast<int>(text.size()), text.data(), got ? "" : "no value ",
                 got.value_or(0), expected ? "" : "no value ", expected.value_or(0));
    std::abort();
}

// The model itself against the worked examples (the text after -H).
void checkModel(const char* text, std::optional<std::uint32_t> expected)
{
    std::optional<std::uint32_t> got = modelValue(text);
    if (got != expected)
        report("the model is wrong", text, got, expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    checkModel("100", 0x100);
    checkModel("ff", 0xFF);
    checkModel("123456", 0x12345);
    checkModel("000100", 0x10);
    checkModel("+1234", 0x1234);
    checkModel("+12345", 0x1234);
    checkModel("-100", 0xFFFFFF00);
    checkModel("-0", 0);
    checkModel("0x200", 0);
    checkModel("1FFzz", 0x1FF);
    checkModel(" \t\n\v\f\r7", 7);
    checkModel("FFFFF", 0xFFFFF);
    checkModel("-FFFF", 0xFFFF0001);
    for (const char* noValue : {"", "zz", "-", "+", "   ", "-1", "-01", "-001", "-0001", "- 1"})
        checkModel(noValue, std::nullopt);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // As an argument arrives: a C string, ending at the first NUL.
    std::string argument(reinterpret_cast<const char*>(data), size);
    std::string_view text(argument.c_str());
    std::optional<std::uint32_t> got = tresk::readOriginValue(argument.c_str());
    std::optional<std::uint32_t> expected = modelValue(text);
    if (got != expected)
        report("mismatch", text, got, expected);
    return 0;
}
