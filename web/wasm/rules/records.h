// SPDX-License-Identifier: BSD-2-Clause
// The records through which the rules module answers the page. Each call
// of rules_entry.cpp fills one in the module's memory, and
// web/engine/program-rules.js reads it through a table of the same fields, each
// field's name, byte offset and type. The asserts below hold every record
// to the size and offsets that its table gives, so that a field moved
// here stops the build until the table is changed with it;
// tests/web/program_rules_test.js then holds what the page reads to the
// native programs.
//
// A record is one struct and its asserts here, and one table there. The
// module is wasm32: a pointer is one 32-bit word, and a flag is a 32-bit
// word too (0 or 1), so that every field is a word at an offset that is a
// multiple of 4.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rules {

static_assert(sizeof(const char*) == 4, "the page reads a pointer as one 32-bit word");

// tresk's view of one of the two files.
struct ComparedFile {
    std::uint32_t isMz;
    std::uint32_t start;  // where its compared bytes begin
    std::uint32_t count;  // how many there are
};
static_assert(sizeof(ComparedFile) == 12);
static_assert(offsetof(ComparedFile, isMz) == 0);
static_assert(offsetof(ComparedFile, start) == 4);
static_assert(offsetof(ComparedFile, count) == 8);

// A tresk run: row k of its report holds first's byte at first.start + k
// and second's at second.start + k, at address origin + k.
struct CompareLayout {
    std::uint32_t runs;  // 0 where the usage screen or a message ends the run
    std::uint32_t origin;
    ComparedFile first;
    ComparedFile second;
};
static_assert(sizeof(CompareLayout) == 32);
static_assert(offsetof(CompareLayout, runs) == 0);
static_assert(offsetof(CompareLayout, origin) == 4);
static_assert(offsetof(CompareLayout, first) == 8);
static_assert(offsetof(CompareLayout, second) == 20);

// One stretch of the header's bytes: a word of the fixed part or an entry
// of the relocation table.
struct Field {
    std::uint32_t offset;
    std::uint32_t length;
    const char* key;             // the record's name of a word; null for an entry
    const char* name;            // what it holds
    const char* label;           // the report's line that shows it, or null
    const char* pairLabel;       // the line that shows it beside another word, or null
    std::uint32_t value;         // a word's value; an entry's segment << 16 | offset
    std::uint32_t entry;         // an entry's number, from 1; 0 for a word
    std::uint32_t pointsAt;      // an entry's linear address in the load image
    std::uint32_t pointsAtFile;  // and the file offset of that place
};
static_assert(sizeof(Field) == 40);
static_assert(offsetof(Field, offset) == 0);
static_assert(offsetof(Field, length) == 4);
static_assert(offsetof(Field, key) == 8);
static_assert(offsetof(Field, name) == 12);
static_assert(offsetof(Field, label) == 16);
static_assert(offsetof(Field, pairLabel) == 20);
static_assert(offsetof(Field, value) == 24);
static_assert(offsetof(Field, entry) == 28);
static_assert(offsetof(Field, pointsAt) == 32);
static_assert(offsetof(Field, pointsAtFile) == 36);

// A header as vondle reads it, the places it names, and its fields.
struct HeaderLayout {
    std::uint32_t isMz;
    std::uint32_t fixedPartSize;
    std::uint32_t headerSize;
    std::int32_t sizedLength;      // the file's length as the header sizes it
    std::uint32_t tableOffset;
    std::uint32_t listedEntries;   // the relocation entries the listing shows
    std::uint32_t packed;
    std::uint32_t entryPoint;      // CS:IP as a linear address in the load image
    std::uint32_t entryPointFile;  // and the file offset of that place
    std::uint32_t stack;           // SS:SP likewise
    std::uint32_t stackFile;
    std::uint32_t fieldCount;
    const Field* fields;
};
static_assert(sizeof(HeaderLayout) == 52);
static_assert(offsetof(HeaderLayout, isMz) == 0);
static_assert(offsetof(HeaderLayout, fixedPartSize) == 4);
static_assert(offsetof(HeaderLayout, headerSize) == 8);
static_assert(offsetof(HeaderLayout, sizedLength) == 12);
static_assert(offsetof(HeaderLayout, tableOffset) == 16);
static_assert(offsetof(HeaderLayout, listedEntries) == 20);
static_assert(offsetof(HeaderLayout, packed) == 24);
static_assert(offsetof(HeaderLayout, entryPoint) == 28);
static_assert(offsetof(HeaderLayout, entryPointFile) == 32);
static_assert(offsetof(HeaderLayout, stack) == 36);
static_assert(offsetof(HeaderLayout, stackFile) == 40);
static_assert(offsetof(HeaderLayout, fieldCount) == 44);
static_assert(offsetof(HeaderLayout, fields) == 48);

}  // namespace rules
