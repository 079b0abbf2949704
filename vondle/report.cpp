// SPDX-License-Identifier: BSD-2-Clause
#include "report.h"

#include <cstdarg>

#include "output.h"
#include "report_words.h"

namespace vondle {
namespace {

// One line of the report's body: its label padded to 28 characters, "= ",
// the value as `valueFormat` gives it, and the line end.
__attribute__((format(printf, 2, 3))) void printLine(const char* label, const char* valueFormat, ...)
{
    outFormat("%-28s= ", label);
    std::va_list values;
    va_start(values, valueFormat);
    outFormatList(valueFormat, values);
    va_end(values);
    outString("\n");
}

// Each row opens with its line feed instead of closing with one, so the last row is left
// unfinished for printReport's final line end.
void printRelocationListing(const ReportInput& input, std::FILE* stream)
{
    outString("\n\t\t\t    Locations");
    outString("\nRelocation Addresses:");
    // The table is read wherever its offset points: inside the header or
    // past the end of the file (where every word reads FFFF) alike.
    std::fseek(stream, input.header.relocationTableOffset, SEEK_SET);
    int count = listedEntryCount(input.header);
    for (int n = 1; n <= count; ++n) {
        RelocationEntry entry = readRelocationEntry(stream);
        // Tested before the row is written, so an entry that could not be read is not shown as
        // data. The line feed ends the open row, and failRead does not come back.
        if (std::ferror(stream)) {
            outString("\n");
            failRead(input.typedName);
        }
        outString("\n\t\t\t");
        outFormat(kRelocationLineFormat, n, entry.segment, entry.offset,
                  linearAddress(entry.segment, entry.offset));
    }
}

}  // namespace

// Declared as not returning, so finish must end the run; the caller above has no return after it.
void failRead(const char* typedName)
{
    outFormat("File: %s - read error\n", typedName);
    finish(1);
}

void printReport(const ReportInput& input, std::FILE* stream)
{
    const ExeHeader& h = input.header;
    outString("\n\n");
    printLine(kProgramLabel, "%s", input.programName.c_str());
    if (looksPacked(h))
        outString("WARNING:  File is Packed!\n\n");
    // Hexadecimal, then decimal: 4096 bytes read 1000h - 4096d.
    printLine(kProgramSizeLabel, "%" PRIX64 "h - %" PRIu64 "d", input.fileLength, input.fileLength);
    // Shown as a signed word, so FFFFh reads -1.
    printLine(kOverlayNumberLabel, "%i", static_cast<std::int16_t>(h.overlayNumber));
    // Only the low 16 bits are shown: 1000h paragraphs make 10000h bytes, printed as 0000h.
    printLine(kSizeOfHeaderLabel, "%04Xh",
              static_cast<std::uint16_t>(headerSizeBytes(h.headerParagraphs)));
    printLine(kChecksumLabel, "%04Xh", h.checksum);
    outString("\n");
    printLine(kCodeSegmentLabel, "%04Xh", h.initialCs);
    printLine(kInstructionPointerLabel, "%04Xh", h.initialIp);
    printLine(kEntryPointLabel, "%04X:%04X - %05" PRIX32 "h", h.initialCs, h.initialIp,
              linearAddress(h.initialCs, h.initialIp));
    outString("\n");
    printLine(kStackSegmentLabel, "%04Xh", h.initialSs);
    printLine(kStackOffsetLabel, "%04Xh", h.initialSp);
    printLine(kStackPointerLabel, "%04X:%04X - %05" PRIX32 "h", h.initialSs, h.initialSp,
              linearAddress(h.initialSs, h.initialSp));
    outString("\n");
    printLine(kRelocationItemsLabel, "%i", static_cast<std::int16_t>(h.relocationCount));
    printLine(kFirstRelocationLabel, "%04Xh", h.relocationTableOffset);
    // The raw word is tested here, while the listing counts it as signed: 8000h is nonzero, prints
    // as -32768 above, and gives the headings without rows.
    if (h.relocationCount != 0 && input.listRelocations)
        printRelocationListing(input, stream);
    // Ends the listing's last row; without a listing it leaves a blank line.
    outString("\n");
}

}  // namespace vondle
