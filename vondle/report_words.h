// SPDX-License-Identifier: BSD-2-Clause
// The labels of the report's lines, and which words of the header each
// line shows: what the report and the page's header view share.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <iterator>

#include "exe_header.h"

namespace vondle {

// Each line of the report's body is its label padded to 28 characters,
// "= " and the value.
inline constexpr char kProgramLabel[] = "Program";
inline constexpr char kProgramSizeLabel[] = "Program size";
inline constexpr char kOverlayNumberLabel[] = "Overlay Number";
inline constexpr char kSizeOfHeaderLabel[] = "Size of header";
inline constexpr char kChecksumLabel[] = "Checksum";
inline constexpr char kCodeSegmentLabel[] = "Code Segment";
inline constexpr char kInstructionPointerLabel[] = "Instruction Pointer";
inline constexpr char kEntryPointLabel[] = "CS:IP";
inline constexpr char kStackSegmentLabel[] = "Stack Segment";
inline constexpr char kStackOffsetLabel[] = "Stack Offset";
inline constexpr char kStackPointerLabel[] = "SS:SP";
inline constexpr char kRelocationItemsLabel[] = "Number of relocation items";
inline constexpr char kFirstRelocationLabel[] = "First Relocation Address";

// A line of the relocation listing after its tabs: the entry's number
// (from 1), its segment and offset, and the linear address they make.
inline constexpr char kRelocationLineFormat[] = "%-4d: %04X:%04X - %05" PRIX32 "h";

// What the report makes of one word of the header: the record's name for
// it, what the word holds, the label of the line that shows it (null where
// no line does) and of the line that shows it beside another word (CS:IP,
// SS:SP), or null.
struct ReportedWord {
    std::uint16_t ExeHeader::*word;
    const char* key;
    const char* name;
    const char* label;
    const char* pairLabel;
};

// Every word of the header, in file order.
extern const ReportedWord kReportedWords[std::size(kHeaderWords)];

// No relocation entries and a code segment other than 0: the report warns
// that the file looks packed.
inline bool looksPacked(const ExeHeader& header)
{
    return header.relocationCount == 0 && header.initialCs != 0;
}

// How many entries the listing has: the count is a signed word, and a
// negative one lists none.
inline int listedEntryCount(const ExeHeader& header)
{
    int count = static_cast<std::int16_t>(header.relocationCount);
    return count > 0 ? count : 0;
}

}  // namespace vondle
