// SPDX-License-Identifier: BSD-2-Clause
// The number behind -H: a five-character field of sign and hex digits.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "origin_value.h"

namespace {

struct OriginCase {
    const char* text;  // what follows the letter H
    std::optional<std::uint32_t> value;
};

const OriginCase kOriginCases[] = {
    {"100", 0x100},
    {"ff", 0xFF},
    {"FfA", 0xFFA},
    {"123456", 0x12345},       // five digits read, the sixth ignored
    {"000100", 0x10},          // leading zeros count toward the five
    {"fffff", 0xFFFFF},
    {"9", 0x9},                // the last decimal digit
    {"a", 0xA},                // the two ends of the lower-case letters
    {"f", 0xF},
    {"+1234", 0x1234},         // the sign takes one of the five places
    {"+12345", 0x1234},
    {"-100", 0xFFFFFF00},      // negated in 32 bits
    {"-FFFF", 0xFFFF0001},
    {"-0", 0},
    {"-00001", 0},             // the 1 is the sixth character of the field
    {"-1", std::nullopt},      // 0xFFFFFFFF stands for no value
    {"-01", std::nullopt},
    {"-001", std::nullopt},
    {"-0001", std::nullopt},
    {"0x200", 0},              // no radix prefix: reading stops at the x
    {"1FFzz", 0x1FF},
    {"7-", 7},
    {"", std::nullopt},
    {"zz", std::nullopt},
    {"x10", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"+-1", std::nullopt},
    {"- 1", std::nullopt},     // white space is skipped only before the sign
    {" ", std::nullopt},
    {" \t\n\v\f\r", std::nullopt},
    {"  1F", 0x1F},
    {"\t\n\v\f\r 12345", 0x12345},  // white space does not count toward the five
    {" -100", 0xFFFFFF00},
    {"\b1", std::nullopt},     // the bytes just below tab and just above
    {"\x0E" "1", std::nullopt},  // carriage return are no white space
    {"\xA0" "100", std::nullopt},  // only ASCII white space is skipped
    {"\xB9", std::nullopt},
};

TEST(OriginValue, WorkedExamples)
{
    for (const OriginCase& c : kOriginCases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(tresk::readOriginValue(c.text), c.value);
    }
}

}  // namespace
