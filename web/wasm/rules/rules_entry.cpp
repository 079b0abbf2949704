// SPDX-License-Identifier: BSD-2-Clause
// The page's second entry into the programs' code (web/engine/program-rules.js
// calls it): what tresk makes of two files' first bytes, their lengths and
// the option words, and what vondle makes of one file's header, from the
// same routines the programs run, so that the page decodes no rule again.
// Each call fills a record of records.h in the module's memory; the
// strings it points at stay until the next call of the same kind.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "exe_header.h"
#include "head_stream.h"
#include "input_file.h"
#include "name_rule.h"
#include "options.h"
#include "records.h"
#include "report_words.h"

namespace {

using rules::ComparedFile;
using rules::CompareLayout;
using rules::Field;
using rules::HeaderLayout;

// What the call was given could not be read as the file: too few of its
// first bytes, or no memory for the stream.
constexpr int kHeadTooShort = 1;

// A file's first bytes as a stream, or null.
std::FILE* openHead(const unsigned char* head, std::size_t size, double fileLength)
{
    return openHeadStream(head, size, static_cast<std::uint64_t>(fileLength));
}

// tresk's look at one file: its kind, then how many bytes behind the
// header are compared (none for a file too large, which ends the run).
int readComparedFile(const unsigned char* head, std::size_t size, double length, ComparedFile& file,
                     bool& tooLarge)
{
    std::FILE* stream = openHead(head, size, length);
    if (!stream)
        return kHeadTooShort;
    tresk::FileKind kind = tresk::readFileKind(stream);
    bool failed = std::ferror(stream);
    std::fclose(stream);
    if (failed)
        return kHeadTooShort;
    std::optional<std::uint32_t> count =
        tresk::comparedCount(static_cast<std::uint64_t>(length), kind.headerSize);
    tooLarge = tooLarge || !count;
    file = ComparedFile{kind.isMz, kind.headerSize, count.value_or(0)};
    return 0;
}

std::vector<Field> fields;
std::deque<std::string> fieldTexts;  // a deque: adding to it moves no text

const char* keptText(std::string text)
{
    fieldTexts.push_back(std::move(text));
    return fieldTexts.back().c_str();
}

// The load image begins where the header ends.
std::uint32_t inFile(const ExeHeader& header, std::uint32_t imageOffset)
{
    return headerSizeBytes(header.headerParagraphs) + imageOffset;
}

void addWords(const ExeHeader& header)
{
    for (const vondle::ReportedWord& reported : vondle::kReportedWords)
        fields.push_back(Field{headerWordOffset(reported.word), 2, reported.key, reported.name,
                               reported.label, reported.pairLabel, header.*reported.word, 0, 0, 0});
}

// The entries the listing shows, read as vondle reads them.
bool addEntries(const ExeHeader& header, std::FILE* stream)
{
    int count = vondle::listedEntryCount(header);
    std::fseek(stream, header.relocationTableOffset, SEEK_SET);
    for (int n = 1; n <= count; ++n) {
        RelocationEntry entry = readRelocationEntry(stream);
        if (std::ferror(stream))
            return false;
        std::uint32_t linear = linearAddress(entry.segment, entry.offset);
        char line[32];
        std::snprintf(line, sizeof line, vondle::kRelocationLineFormat, n, entry.segment, entry.offset,
                      linear);
        const char* label = keptText(line);
        const char* name = keptText("Relocation entry " + std::to_string(n));
        std::uint32_t at = header.relocationTableOffset + 4 * static_cast<std::uint32_t>(n - 1);
        fields.push_back(Field{at, 4, nullptr, name, label, nullptr,
                               std::uint32_t{entry.segment} << 16 | entry.offset,
                               static_cast<std::uint32_t>(n), linear, inFile(header, linear)});
    }
    return true;
}

std::string programName;

}  // namespace

extern "C" {

// The compare tool's layout: each file's compared bytes and the origin of
// the report's addresses for the option words after the two names.
int rulesCompareLayout(const unsigned char* firstHead, std::size_t firstSize, double firstLength,
                       const unsigned char* secondHead, std::size_t secondSize, double secondLength,
                       const char* const* words, int wordCount, CompareLayout* layout)
{
    bool tooLarge = false;
    if (readComparedFile(firstHead, firstSize, firstLength, layout->first, tooLarge) != 0 ||
        readComparedFile(secondHead, secondSize, secondLength, layout->second, tooLarge) != 0)
        return kHeadTooShort;
    tresk::OptionReading options = tresk::readOptions(words, wordCount, layout->second.isMz);
    layout->runs = options.runs && !tooLarge;
    layout->origin = options.displayOrigin;
    return 0;
}

// How many of the file's first bytes rulesHeaderLayout reads: the fixed
// part and the relocation table as far as the listing goes.
double rulesHeaderExtent(const unsigned char* head, std::size_t size, double fileLength)
{
    std::FILE* stream = openHead(head, size, fileLength);
    if (!stream)
        return -1;
    ExeHeader header = readExeHeader(stream);
    bool failed = std::ferror(stream);
    std::fclose(stream);
    if (failed)
        return -1;
    std::uint32_t tableEnd =
        header.relocationTableOffset + 4 * static_cast<std::uint32_t>(vondle::listedEntryCount(header));
    return tableEnd > kFixedPartSize ? tableEnd : kFixedPartSize;
}

// The header tool's layout: the header as vondle reads it, the places it
// names, and where each of its words and listed entries lies.
int rulesHeaderLayout(const unsigned char* head, std::size_t size, double fileLength,
                      HeaderLayout* layout)
{
    fields.clear();
    fieldTexts.clear();
    std::FILE* stream = openHead(head, size, fileLength);
    if (!stream)
        return kHeadTooShort;
    ExeHeader header = readExeHeader(stream);
    addWords(header);
    bool read = !std::ferror(stream) && addEntries(header, stream);
    std::fclose(stream);
    if (!read)
        return kHeadTooShort;
    std::uint32_t entryPoint = linearAddress(header.initialCs, header.initialIp);
    std::uint32_t stack = linearAddress(header.initialSs, header.initialSp);
    *layout = HeaderLayout{isMzHeader(header),
                           kFixedPartSize,
                           headerSizeBytes(header.headerParagraphs),
                           static_cast<std::int32_t>(sizedFileLength(header)),
                           header.relocationTableOffset,
                           static_cast<std::uint32_t>(vondle::listedEntryCount(header)),
                           vondle::looksPacked(header),
                           entryPoint,
                           inFile(header, entryPoint),
                           stack,
                           inFile(header, stack),
                           static_cast<std::uint32_t>(fields.size()),
                           fields.data()};
    return 0;
}

// The linear address of segment:offset, each taken as a 16-bit word.
std::uint32_t rulesLinearAddress(std::uint32_t segment, std::uint32_t offset)
{
    return linearAddress(static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset));
}

// The name vondle opens for the name typed.
const char* rulesProgramName(const char* typed)
{
    programName = vondle::buildProgramName(typed);
    return programName.c_str();
}

}  // extern "C"
