// SPDX-License-Identifier: BSD-2-Clause
#include "report.h"

#include "output.h"
#include "report_words.h"

namespace vondle {

namespace {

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

void failRead(const char* typedName)
{
    outFormat("File: %s - read error\n", typedName);
    finish(1);
}

void printReport(const ReportInput& input, std::FILE* stream)
{
    const ExeHeader& h = input.header;
    outString("\n\n");
    outFormat("%-28s= %s\n", kProgramLabel, input.programName.c_str());
    if (looksPacked(h))
        outString("WARNING:  File is Packed!\n\n");
    outFormat("%-28s= %" PRIX64 "h - %" PRIu64 "d\n", kProgramSizeLabel, input.fileLength,
              input.fileLength);
    outFormat("%-28s= %i\n", kOverlayNumberLabel, static_cast<std::int16_t>(h.overlayNumber));
    outFormat("%-28s= %04Xh\n", kSizeOfHeaderLabel,
              static_cast<std::uint16_t>(headerSizeBytes(h.headerParagraphs)));
    outFormat("%-28s= %04Xh\n", kChecksumLabel, h.checksum);
    outString("\n");
    outFormat("%-28s= %04Xh\n", kCodeSegmentLabel, h.initialCs);
    outFormat("%-28s= %04Xh\n", kInstructionPointerLabel, h.initialIp);
    outFormat("%-28s= %04X:%04X - %05" PRIX32 "h\n", kEntryPointLabel, h.initialCs, h.initialIp,
              linearAddress(h.initialCs, h.initialIp));
    outString("\n");
    outFormat("%-28s= %04Xh\n", kStackSegmentLabel, h.initialSs);
    outFormat("%-28s= %04Xh\n", kStackOffsetLabel, h.initialSp);
    outFormat("%-28s= %04X:%04X - %05" PRIX32 "h\n", kStackPointerLabel, h.initialSs, h.initialSp,
              linearAddress(h.initialSs, h.initialSp));
    outString("\n");
    outFormat("%-28s= %i\n", kRelocationItemsLabel, static_cast<std::int16_t>(h.relocationCount));
    outFormat("%-28s= %04Xh\n", kFirstRelocationLabel, h.relocationTableOffset);
    if (h.relocationCount != 0 && input.listRelocations)
        printRelocationListing(input, stream);
    outString("\n");
}

}  // namespace vondle
