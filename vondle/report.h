// SPDX-License-Identifier: BSD-2-Clause
// The header report and the relocation listing.
#pragma once

#include <cstdio>
#include <string>

#include "exe_header.h"

namespace vondle {

struct ReportInput {
    const char* typedName;         // for messages, as the user typed it
    std::string programName;       // shown on the report's first line
    std::uint64_t fileLength;
    ExeHeader header;
    bool listRelocations;
};

// Writes the report for a file whose header has been read and found MZ.
// The stream is needed for the listing; a read error there ends the run.
void printReport(const ReportInput& input, std::FILE* stream);

[[noreturn]] void failRead(const char* typedName);

}  // namespace vondle
