// SPDX-License-Identifier: BSD-2-Clause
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

#include "fixtures.h"
#include "output.h"
#include "program_runner.h"
#include "report.h"
#include "scripted_stream.h"

namespace {

using vondle::printReport;
using vondle::ReportInput;

// The sample PROG.EXE: two entries at 0x1E, 0000:0010 and 1234:0005.
ExeHeader sampleHeader()
{
    ScriptedStream stream = openScriptedStream(sampleProgramStart());
    return readExeHeader(stream.get());
}

// The report up to the entries that were listed when the read failed.
std::string listedUpTo(const std::string& entries)
{
    VondleReport report = sampleProgramReport();
    report.entries = entries;
    return reportLines(report);
}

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
    ScriptedStream stream = openScriptedStream(sampleProgramStart());
    printReport(ReportInput{"prog", "PROG.EXE", 4660, sampleHeader(), true}, stream.get());
    captureOutput(nullptr);
    EXPECT_EQ(captured, listedUpTo("\n\t\t\t1   : 0000:0010 - 00010h"
                                   "\n\t\t\t2   : 1234:0005 - 12345h"));
}

TEST(ExeHeaderReport, ReadErrorInTheSecondEntryEndsTheLineThenReports)
{
    std::fflush(stdout);
    // The second entry is bytes 0x22 to 0x25; its very last byte fails.
    ScriptedStream stream = openScriptedStream(sampleProgramStart(), 0x25);
    EXPECT_EXIT(reportToErrorStream(stream.get()), ::testing::ExitedWithCode(1),
                ::testing::Eq(listedUpTo("\n\t\t\t1   : 0000:0010 - 00010h") +
                              "File: prog - read error\n"));
}

TEST(ExeHeaderReport, ReadErrorInTheFirstEntryFollowsTheHeadings)
{
    std::fflush(stdout);
    ScriptedStream stream = openScriptedStream(sampleProgramStart(), 0x1E);
    EXPECT_EXIT(reportToErrorStream(stream.get()), ::testing::ExitedWithCode(1),
                ::testing::Eq(listedUpTo("") + "File: prog - read error\n"));
}
