// SPDX-License-Identifier: BSD-2-Clause
#include "report.h"

#include <cinttypes>

#include "output.h"

void failRead(const char* typedName)
{
    outFormat("File: %s - read error\n", typedName);
    finish(1);
}

static void printRelocationListing(const ReportInput& input, std::FILE* stream)
{
    outString("\n\t\t\t    Locations");
    outString("\nRelocation Addresses:");
    // The table is read wherever its offset points: inside the header or
    // past the end of the file (where every word reads FFFF) alike.
    std::fseek(stream, input.header.relocationTableOffset, SEEK_SET);
    int count = static_cast<std::int16_t>(input.header.relocationCount);
    for (int n = 1; n <= count; ++n) {
        RelocationEntry entry = readRelocationEntry(stream);
        if (std::ferror(stream)) {
            outString("\n");
            failRead(input.typedName);
        }
        outFormat("\n\t\t\t%-4d: %04X:%04X - %05" PRIX32 "h", n, entry.segment, entry.offset,
                  linearAddress(entry.segment, entry.offset));
    }
}

void printReport(const ReportInput& input, std::FILE* stream)
{
    const ExeHeader& h = input.header;
    outString("\n\n");
    outFormat("Program                     = %s\n", input.programName.c_str());
    if (h.relocationCount == 0 && h.initialCs != 0)
        outString("WARNING:  File is Packed!\n\n");
    outFormat("Program size                = %" PRIX64 "h - %" PRIu64 "d\n", input.fileLength,
              input.fileLength);
    outFormat("Overlay Number              = %i\n", static_cast<std::int16_t>(h.overlayNumber));
    outFormat("Size of header              = %04Xh\n",
              static_cast<std::uint16_t>(headerSizeBytes(h.headerParagraphs)));
    outFormat("Checksum                    = %04Xh\n", h.checksum);
    outString("\n");
    outFormat("Code Segment                = %04Xh\n", h.initialCs);
    outFormat("Instruction Pointer         = %04Xh\n", h.initialIp);
    outFormat("CS:IP                       = %04X:%04X - %05" PRIX32 "h\n", h.initialCs,
              h.initialIp, linearAddress(h.initialCs, h.initialIp));
    outString("\n");
    outFormat("Stack Segment               = %04Xh\n", h.initialSs);
    outFormat("Stack Offset                = %04Xh\n", h.initialSp);
    outFormat("SS:SP                       = %04X:%04X - %05" PRIX32 "h\n", h.initialSs,
              h.initialSp, linearAddress(h.initialSs, h.initialSp));
    outString("\n");
    outFormat("Number of relocation items  = %i\n", static_cast<std::int16_t>(h.relocationCount));
    outFormat("First Relocation Address    = %04Xh\n", h.relocationTableOffset);
    if (h.relocationCount != 0 && input.listRelocations)
        printRelocationListing(input, stream);
    outString("\n");
}
