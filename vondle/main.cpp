// SPDX-License-Identifier: BSD-2-Clause
// vondle: the header report of one MZ executable.
#include <cstdio>
#include <string>

#include "confine.h"
#include "exe_header.h"
#include "host.h"
#include "name_rule.h"
#include "output.h"
#include "report.h"

namespace vondle {
namespace {

[[noreturn]] void printUsage()
{
    outString("\n\nDRAVELIN'S Version 3.0 EXE HEADER PROGRAM");
    outString("\n\nCOMMAND LINE:");
    outString("\n\n    vondle filespec[.EXE] [-argument] [>out_filespec]");
    outString("\n\nOptional Argument:");
    outString("\n\n    -X    DO NOT Print Relocation Addresses.\n");
    finish(1);
}

[[noreturn]] void runVondle(int argc, char** argv)
{
    startOutput("vondle");
    if (argc < 2)
        printUsage();
    outString("\n\nVONDLE - Dravelin EXE File Header Program\n");

    const char* typedName = argv[1];
    std::string programName = buildProgramName(typedName);
    std::FILE* stream = openProgram(programName);
    if (!stream) {
        outFormat("File: %s - not found\n", typedName);
        finish(1);
    }
    confineProcess({stream});

    ExeHeader header = readExeHeader(stream);
    if (std::ferror(stream))
        failRead(typedName);
    if (!isMzHeader(header)) {
        outFormat("File: %s - not .EXE\n", typedName);
        finish(1);
    }

    ReportInput input{typedName, programName, fileLength(stream), header, argc < 3};
    printReport(input, stream);
    finish(0);
}

}  // namespace
}  // namespace vondle

#ifdef _WIN32
// Linked with -municode: the runtime hands over the command line in UTF-16,
// where the narrow one would hold "?" for every character that the ANSI
// code page lacks.
int wmain(int argc, wchar_t** argv) { vondle::runVondle(argc, utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { vondle::runVondle(argc, argv); }
#endif
