// A read that fails during the relocation listing: what was already due is
// printed, the current listing line is ended, then the read-error message,
// and the run ends with status 1. Only a stream built to fail reaches this,
// so the report routine is run on one directly; the run ends the process,
// hence a death test, whose child sends standard output to its error stream
// for the parent to compare byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "output.h"
#include "program_runner.h"
#include "report.h"
#include "scripted_stream.h"

namespace {

// The sample PROG.EXE: two entries at 0x1E, 0000:0010 and 1234:0005.
const HeaderFields kFields{0x5A4D, 0x0034, 0x000A, 2,      0x0020, 0,      0xFFFF,
                           0x0100, 0x0800, 0,      0x0034, 0x0012, 0x001E, 0};

std::string sampleBytes()
{
    return headerBytes(kFields) + words({0}) + words({0x0010, 0x0000, 0x0005, 0x1234});
}

ExeHeader sampleHeader()
{
    ScriptedStream stream = openScriptedStream(sampleBytes());
    return readExeHeader(stream.get());
}

const std::string kReportHead =
    "\n\n"
    "Program                     = PROG.EXE\n"
    "Program size                = 1234h - 4660d\n"
    "Overlay Number              = 0\n"
    "Size of header              = 0200h\n"
    "Checksum                    = 0000h\n"
    "\n"
    "Code Segment                = 0012h\n"
    "Instruction Pointer         = 0034h\n"
    "CS:IP                       = 0012:0034 - 00154h\n"
    "\n"
    "Stack Segment               = 0100h\n"
    "Stack Offset                = 0800h\n"
    "SS:SP                       = 0100:0800 - 01800h\n"
    "\n"
    "Number of relocation items  = 2\n"
    "First Relocation Address    = 001Eh\n"
    "\n\t\t\t    Locations"
    "\nRelocation Addresses:";

[[noreturn]] void reportToErrorStream(std::FILE* stream)
{
    std::fflush(stdout);
    dup2(2, 1);
    ReportInput input{"prog", "PROG.EXE", 4660, sampleHeader(), true};
    printReport(input, stream);
    std::fflush(stdout);
    std::_Exit(99);  // printReport came back: the failure went unnoticed
}

}  // namespace

TEST(ExeHeaderReport, ListsEveryEntryOfAStreamThatReadsWell)
{
    std::string captured;
    captureOutput(&captured);
    ScriptedStream stream = openScriptedStream(sampleBytes());
    printReport(ReportInput{"prog", "PROG.EXE", 4660, sampleHeader(), true}, stream.get());
    captureOutput(nullptr);
    EXPECT_EQ(captured, kReportHead +
                            "\n\t\t\t1   : 0000:0010 - 00010h"
                            "\n\t\t\t2   : 1234:0005 - 12345h"
                            "\n");
}

TEST(ExeHeaderReport, ReadErrorInTheSecondEntryEndsTheLineThenReports)
{
    std::fflush(stdout);
    // The second entry is bytes 0x22 to 0x25; its very last byte fails.
    ScriptedStream stream = openScriptedStream(sampleBytes(), 0x25);
    EXPECT_EXIT(reportToErrorStream(stream.get()), ::testing::ExitedWithCode(1),
                ::testing::Eq(kReportHead +
                              "\n\t\t\t1   : 0000:0010 - 00010h"
                              "\n"
                              "File: prog - read error\n"));
}

TEST(ExeHeaderReport, ReadErrorInTheFirstEntryFollowsTheHeadings)
{
    std::fflush(stdout);
    ScriptedStream stream = openScriptedStream(sampleBytes(), 0x1E);
    EXPECT_EXIT(reportToErrorStream(stream.get()), ::testing::ExitedWithCode(1),
                ::testing::Eq(kReportHead + "\nFile: prog - read error\n"));
}
