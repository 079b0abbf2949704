// SPDX-License-Identifier: BSD-2-Clause
// Damaged and hostile input: truncated and contradictory headers, names
// that are not regular files, files too large for 32-bit lengths, files
// that change or fail while they are read, output that cannot be written,
// and names with bytes that a shell or a terminal would treat specially.
// Each case gives the exact output and exit status of the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "compare.h"
#include "file_cursor.h"
#include "fixtures.h"
#include "output.h"
#include "program_runner.h"

namespace {

using tresk::compareFiles;
using tresk::FileCursor;

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr int kKilledBySigpipe = 128 + SIGPIPE;

class Faults : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override
    {
        if (runningWindowsBuild())
            GTEST_SKIP() << "these cases are about a POSIX host";
    }
    void runCase(const std::string& program)
    {
        if (const char* why = whyNodeCannotRun(GetParam()))
            GTEST_SKIP() << why;
        ScratchDir scratch;
        if (!makeEntries(scratch, GetParam().entries))
            GTEST_SKIP() << "this file system cannot hold the fixture";
        expectGoldenRun(program, GetParam(), scratch);
    }
};

class TreskFaults : public Faults {};
class VondleFaults : public Faults {};

// ---- tresk ----

const std::string kFile1Shorter = "File1 shorter than File2\n";
const std::string kFile2Shorter = "File2 shorter than File1\n";

GoldenCase compared(const std::string& name, const std::string& firstBytes,
                    const std::string& secondBytes, const std::string& report)
{
    return {name, {{"A", firstBytes}, {"B", secondBytes}}, {"A", "B"},
            treskFileLines("A", "B") + "\n" + report, 0};
}

GoldenCase ended(const std::string& name, std::vector<Entry> entries, const std::string& first,
                 const std::string& second, const std::string& message)
{
    return {name, std::move(entries), {first, second}, treskFileLines(first, second) + message, 1};
}

std::string notFound(const std::string& name) { return "\n\nFile not found: " + name + "\n"; }
std::string tooLarge(const std::string& name) { return "\n\nFile too large: " + name + "\n"; }
std::string readError(const std::string& name) { return "\n\nRead error: " + name + "\n"; }

std::vector<GoldenCase> treskShortFiles()
{
    // "MZ" followed by the first three header words and one byte of the
    // fourth: the header size reads as 0xFF01 paragraphs.
    std::string nineBytes = "MZ" + words({0x0111, 0x0222, 2}) + "\x01";
    HeaderFields oversized;
    oversized.pageCount = 1;
    oversized.headerParagraphs = 0x20;  // 512 bytes of header in a file of 128
    HeaderFields fitting = oversized;
    fitting.headerParagraphs = 2;
    std::string body(100, 'x');
    return {
        compared("both_empty", "", "", ""),
        compared("empty_against_one_byte", "", "x", kFile1Shorter),
        compared("one_byte_against_empty", "M", "", kFile2Shorter),
        compared("lone_M_is_compared_from_its_first_byte", "M", "N", kTreskHeading + "  100h    4Dh    4Eh\n"),
        compared("MZ_alone_against_MZ_alone", "MZ", "MZ", ""),
        compared("MZ_alone_against_plain_bytes", "MZ", "AB", kFile1Shorter),
        compared("plain_bytes_against_MZ_alone", "AB", "MZ", kFile2Shorter),
        compared("nine_bytes_of_MZ_header", nineBytes, "ABCDEFGHI", kFile1Shorter),
        compared("nine_bytes_of_MZ_header_second", "ABCDEFGHI", nineBytes, kFile2Shorter),
        compared("header_of_0_paragraphs_compares_from_byte_0", "MZ" + std::string(8, '\0'),
                 "MZ\x01" + std::string(7, '\0') + "\x05", kTreskHeading + "    2h    00h    01h\n" + kFile1Shorter),
        compared("header_larger_than_the_file", headerBytes(oversized) + body,
                 headerBytes(fitting) + body, kFile1Shorter),
        compared("header_larger_than_the_file_second", headerBytes(fitting) + body,
                 headerBytes(oversized) + body, kFile2Shorter),
    };
}

std::vector<GoldenCase> treskOddFiles()
{
    Entry b{"B", "b"};
    std::string big = "BIG";
    std::string mzStart = headerBytes({0x5A4D, 0, 1, 0, 2});
    return {
        ended("directory_second", {{"D", "", EntryKind::Directory}, b}, "B", "D", notFound("D")),
        ended("fifo_without_writer_first", {{"P", "", EntryKind::Fifo}, b}, "P", "B", notFound("P")),
        ended("fifos_without_writers_names_the_second", {{"P", "", EntryKind::Fifo}, {"Q", "", EntryKind::Fifo}}, "P",
              "Q", notFound("Q")),
        ended("dev_null", {b}, "/dev/null", "B", notFound("/dev/null")),
        ended("dev_zero", {b}, "B", "/dev/zero", notFound("/dev/zero")),
        ended("dev_null_and_dev_zero_names_the_second", {}, "/dev/null", "/dev/zero", notFound("/dev/zero")),
        ended("link_to_dev_zero", {symlinkTo("Z", "/dev/zero"), b}, "Z", "B", notFound("Z")),
        // Its header does not bring a file of 4 GiB within the counts.
        ended("sparse_4GiB_executable", {sparse(big, k4GiB, mzStart), b}, big, "B", tooLarge(big)),
        ended("sparse_4GiB_executable_second", {b, sparse(big, k4GiB + 0x200, mzStart)}, "B", big, tooLarge(big)),
        // Reading a process's own memory at offset 0 fails with EIO: a
        // regular file whose every read fails.
        ended("read_error_first", {b}, "/proc/self/mem", "B", readError("/proc/self/mem")),
        ended("read_error_second", {b}, "B", "/proc/self/mem", readError("/proc/self/mem")),
        ended("read_error_through_a_link", {symlinkTo("MEM", "/proc/self/mem"), b}, "MEM", "B",
              readError("MEM")),
    };
}

std::vector<GoldenCase> treskHostileArguments()
{
    std::string odd1 = "caf\xE9 \x80*?.bin";
    std::string odd2 = "\xFF\xFE ?*";
    std::string invalidOption = "Invalid Argument: 0\n\n" + kTreskUsage;
    return {
        {"names_with_high_bytes_spaces_star_and_question_mark",
         {{odd1, "ab"}, {odd2, "ac"}},
         {odd1, odd2},
         treskFileLines(odd1, odd2) + "\n" + kTreskHeading + "  101h    62h    63h\n",
         0},
        ended("missing_name_with_high_bytes_and_spaces", {{odd1, "ab"}}, odd1, "\xA0 no such \xFF",
              notFound("\xA0 no such \xFF")),
        ended("star_and_question_mark_are_not_expanded", {{"a", "1"}, {"b", "2"}}, "*", "?", notFound("?")),
        {"option_letter_H_with_the_high_bit_set",
         {{"A", "a"}, {"B", "b"}},
         {"A", "B", "-\xC8" "100"},
         treskFileLines("A", "B") + invalidOption,
         1},
        {"option_value_ends_at_a_high_byte",
         {{"A", "a"}, {"B", "b"}},
         {"A", "B", "-H1\xFF" "00"},
         treskFileLines("A", "B") + "\n" + kTreskHeading + "    1h    61h    62h\n",
         0},
    };
}

// Started as `tresk A B <&-`, the program gets descriptor 0 for the first
// file it opens: it must read, seek and measure that file there, with the
// filter allowing exactly those calls on it.
GoldenCase withStdinClosed(GoldenCase c)
{
    c.stdinClosed = true;
    return c;
}

std::vector<GoldenCase> treskWithoutStandardInput()
{
    // An executable first, so that its header is skipped by a seek on 0.
    std::string exe = headerBytes({0x5A4D, 0, 1, 0, 2}) + std::string(4, '\0') + "ab";
    return {
        withStdinClosed(compared("first_file_on_descriptor_0", exe, "ac",
                                 kTreskHeading + "  101h    62h    63h\n")),
    };
}

TEST_P(TreskFaults, Output)
{
    runCase(treskProgram());
}

INSTANTIATE_TEST_SUITE_P(tresk_short_files, TreskFaults, ::testing::ValuesIn(treskShortFiles()), caseName);
INSTANTIATE_TEST_SUITE_P(tresk_odd_files, TreskFaults, ::testing::ValuesIn(treskOddFiles()), caseName);
INSTANTIATE_TEST_SUITE_P(tresk_hostile_arguments, TreskFaults, ::testing::ValuesIn(treskHostileArguments()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(tresk_stdin_closed, TreskFaults, ::testing::ValuesIn(treskWithoutStandardInput()),
                         caseName);

// ---- vondle ----

// The fixtures below share every header field but these; CS:IP is 0:0
// and SS:SP 0:100.
std::string vondleReport(const std::string& program, const std::string& size,
                         const std::string& headerSize, const std::string& count,
                         const std::string& listing)
{
    return ::vondleReport({.program = program,
                           .size = size,
                           .headerSize = headerSize,
                           .sp = "0100h",
                           .ssSp = "0000:0100 - 00100h",
                           .count = count,
                           .listed = !listing.empty(),
                           .entries = listing});
}

std::string header(std::uint16_t relocationCount, std::uint16_t headerParagraphs)
{
    return headerBytes({0x5A4D, 0x20, 1, relocationCount, headerParagraphs, 0, 0, 0, 0x100, 0, 0, 0, 0x1C, 0});
}

// Entry n (from 1) of the full table: values spread over the whole range.
std::uint16_t entryOffset(std::uint32_t n) { return static_cast<std::uint16_t>(n * 0x9E37); }
std::uint16_t entrySegment(std::uint32_t n) { return static_cast<std::uint16_t>(n ^ 0xA5A5); }

std::string fullTableFile()
{
    std::string bytes = header(0x7FFF, 2);
    for (std::uint32_t n = 1; n <= 0x7FFF; ++n)
        bytes += words({entryOffset(n), entrySegment(n)});
    return bytes;
}

std::string fullTableListing()
{
    std::string listing;
    for (std::uint32_t n = 1; n <= 0x7FFF; ++n) {
        std::uint32_t segment = entrySegment(n), offset = entryOffset(n);
        char line[64];
        std::snprintf(line, sizeof line, "\n\t\t\t%-4u: %04X:%04X - %05Xh", n, segment, offset,
                      segment * 16 + offset);
        listing += line;
    }
    return listing;
}

GoldenCase vondleEnded(const std::string& name, std::vector<Entry> entries, const std::string& typed,
                       const std::string& message)
{
    return {name, std::move(entries), {typed}, kVondleBanner + "File: " + typed + message, 1};
}

std::vector<GoldenCase> vondleCases()
{
    std::string oneEntry = words({0x0010, 0x0001});
    std::string oneEntryListing = "\n\t\t\t1   : 0001:0010 - 00020h";
    std::string oddName = "\x80\xFF *?";
    return {
        {"header_larger_than_the_file",
         {{"HDR.EXE", header(1, 0x20) + oneEntry}},
         {"hdr"},
         vondleReport("HDR.EXE", "20h - 32d", "0200h", "1", oneEntryListing),
         0},
        {"relocation_count_0x7FFF_all_present",
         {{"FULL.EXE", fullTableFile()}},
         {"full"},
         vondleReport("FULL.EXE", "20018h - 131096d", "0020h", "32767", fullTableListing()),
         0},
        {"sparse_4GiB_reports_its_true_length",
         {sparse("BIG.EXE", k4GiB, header(1, 2) + oneEntry)},
         {"big"},
         vondleReport("BIG.EXE", "100000000h - 4294967296d", "0020h", "1", oneEntryListing),
         0},
        vondleEnded("link_to_dev_null", {symlinkTo("NULL.EXE", "/dev/null")}, "null", " - not found\n"),
        vondleEnded("link_to_dev_zero", {symlinkTo("ZERO.EXE", "/dev/zero")}, "zero", " - not found\n"),
        vondleEnded("dev_null_as_typed", {}, "/dev/null", " - not found\n"),
        vondleEnded("read_error_in_the_header", {symlinkTo("MEM.EXE", "/proc/self/mem")}, "mem",
                    " - read error\n"),
        {"name_with_high_bytes_spaces_star_and_question_mark",
         {{oddName + ".EXE", header(0, 2)}},
         {oddName},
         vondleReport(oddName + ".EXE", "1Ch - 28d", "0020h", "0", ""),
         0},
        {"name_with_high_bytes_upper_cases_only_a_to_z",
         {{"X\xE9 *?.EXE", header(0, 2)}},
         {"x\xE9 *?.com"},
         vondleReport("X\xE9 *?.EXE", "1Ch - 28d", "0020h", "0", ""),
         0},
        vondleEnded("missing_name_with_high_bytes", {}, "\xFF?* \x80", " - not found\n"),
        vondleEnded("star_is_not_expanded", {{"A.EXE", header(0, 2)}}, "*", " - not found\n"),
        // The listing seeks to the table on descriptor 0; the file found
        // without case is opened after the folder was read there.
        withStdinClosed({"stdin_closed_listing",
                         {{"HDR.EXE", header(1, 2) + oneEntry}},
                         {"hdr"},
                         vondleReport("HDR.EXE", "20h - 32d", "0020h", "1", oneEntryListing),
                         0}),
        withStdinClosed({"stdin_closed_found_without_case",
                         {{"hdr.exe", header(1, 2) + oneEntry}},
                         {"hdr"},
                         vondleReport("HDR.EXE", "20h - 32d", "0020h", "1", oneEntryListing),
                         0}),
    };
}

TEST_P(VondleFaults, Output)
{
    runCase(vondleProgram());
}

INSTANTIATE_TEST_SUITE_P(vondle, VondleFaults, ::testing::ValuesIn(vondleCases()), caseName);

// ---- output that cannot be written ----

struct OutputCase {
    const char* name;
    bool vondle;
    std::vector<std::string> args;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

// Reports of several megabytes, so that output fails while the run is
// still going and not only at its last flush: every byte of ZEROS and
// STEPS differs by a difference that changes each time, and FULL.EXE lists
// 32767 entries.
void writeLargeReportFixtures(const ScratchDir& scratch)
{
    std::string steps;
    for (int i = 0; i < 300000; ++i)
        steps.push_back(static_cast<char>(1 + i % 2));
    scratch.write("ZEROS", std::string(300000, '\0'));
    scratch.write("STEPS", steps);
    scratch.write("FULL.EXE", fullTableFile());
}

const OutputCase kTreskLargeReport{"tresk_large_report", false, {"ZEROS", "STEPS"}};
const OutputCase kVondleLargeListing{"vondle_large_listing", true, {"full"}};
const OutputCase kOutputCases[] = {
    kTreskLargeReport,
    {"tresk_not_found", false, {"ZEROS", "NOSUCH"}},
    kVondleLargeListing,
};

class UnwritableOutput : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override
    {
        if (runningWindowsBuild())
            GTEST_SKIP() << "these cases are about a POSIX host";
        writeLargeReportFixtures(scratch);
    }
    const std::string& program() const { return GetParam().vondle ? vondleProgram() : treskProgram(); }
    std::string failure(const std::string& reason) const
    {
        return std::string(GetParam().vondle ? "vondle" : "tresk") +
               ": cannot write standard output: " + reason + "\n";
    }
    ScratchDir scratch;
};

TEST_P(UnwritableOutput, FullDeviceGivesOneErrorLineAndStatus1)
{
    RunOptions options;
    options.workDir = scratch.path();
    options.stdoutPath = "/dev/full";
    ProgramRun run = runProgram(program(), GetParam().args, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.err, failure("No space left on device"));
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(output, UnwritableOutput, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                             return std::string(info.param.name);
                         });

// As `program | head -c 1`: the reader goes away after one byte, while
// most of a large report is still to come.
class ClosedPipe : public UnwritableOutput {
protected:
    ProgramRun runClosingAfterOneByte(bool ignoreSigpipe) const
    {
        RunOptions options;
        options.workDir = scratch.path();
        return runProgramClosingOutput(program(), GetParam().args, 1, ignoreSigpipe, options);
    }
};

TEST_P(ClosedPipe, EndsTheRunBySigpipe)
{
    if (runningNodeBuild())
        GTEST_SKIP() << "node ignores SIGPIPE, so its programs see the write fail (the next test)";
    ProgramRun run = runClosingAfterOneByte(false);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, kKilledBySigpipe);
}

// Started with SIGPIPE ignored, the program sees its write fail instead.
TEST_P(ClosedPipe, WithSigpipeIgnoredGivesOneErrorLineAndStatus1)
{
    ProgramRun run = runClosingAfterOneByte(true);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, "\n");
    EXPECT_EQ(run.err, failure("Broken pipe"));
    EXPECT_EQ(run.status, 1);
}

const OutputCase kLargeOutputCases[] = {kTreskLargeReport, kVondleLargeListing};

INSTANTIATE_TEST_SUITE_P(output, ClosedPipe, ::testing::ValuesIn(kLargeOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- files that change or fail while they are compared ----

// A real file read through a stream whose reads go to the file by offset,
// with two seams: right after read number `changeAfterRead` (0: before the
// first) the file is cut or extended to `newLength`, as another process
// might do between two refills of the cursor; and a read that starts at or
// past `failFrom` fails with EIO, as a bad sector would.
struct ChangingFile {
    int fd;
    std::uint64_t offset = 0;
    int reads = 0;
    int changeAfterRead = -1;
    std::uint64_t newLength = 0;
    std::uint64_t failFrom = UINT64_MAX;
};

void changeIfDue(ChangingFile& file)
{
    if (file.reads == file.changeAfterRead && ftruncate(file.fd, static_cast<off_t>(file.newLength)) != 0)
        ADD_FAILURE() << "ftruncate: " << std::strerror(errno);
}

ssize_t changingRead(void* cookie, char* into, std::size_t size)
{
    ChangingFile& file = *static_cast<ChangingFile*>(cookie);
    if (file.offset >= file.failFrom) {
        errno = EIO;
        return -1;
    }
    // Stop at `failFrom`, so that the failure comes on the next read.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, file.failFrom - file.offset));
    ssize_t got = pread(file.fd, into, size, static_cast<off_t>(file.offset));
    if (got > 0)
        file.offset += static_cast<std::uint64_t>(got);
    ++file.reads;
    changeIfDue(file);
    return got;
}

int changingSeek(void* cookie, off64_t* offset, int whence)
{
    ChangingFile& file = *static_cast<ChangingFile*>(cookie);
    if (whence != SEEK_SET)
        return -1;
    file.offset = static_cast<std::uint64_t>(*offset);
    return 0;
}

int changingClose(void* cookie)
{
    close(static_cast<ChangingFile*>(cookie)->fd);
    return 0;
}

// The file and its stream, together, so that the state the stream works
// on lives exactly as long as the stream.
struct ChangingStream {
    ChangingFile file;
    std::FILE* stream = nullptr;

    ChangingStream(const std::string& path, const ChangingFile& seams) : file(seams)
    {
        file.fd = open(path.c_str(), O_RDWR);
        if (file.fd < 0)
            return;
        cookie_io_functions_t functions{};
        functions.read = changingRead;
        functions.seek = changingSeek;
        functions.close = changingClose;
        stream = fopencookie(&file, "rb", functions);
        if (!stream) {
            close(file.fd);
            return;
        }
        // Unbuffered, as tresk opens its inputs, so a refill is one read.
        std::setvbuf(stream, nullptr, _IONBF, 0);
        changeIfDue(file);
    }
    ~ChangingStream()
    {
        if (stream)
            std::fclose(stream);
    }
    ChangingStream(const ChangingStream&) = delete;
    ChangingStream& operator=(const ChangingStream&) = delete;
};

struct ChangeCase {
    const char* label;
    bool changeFirst, changeSecond;
    int changeAfterRead;
    std::uint64_t newLength;
    std::string report;
};

constexpr std::uint32_t kChangedLength = 40000;

// The first file holds 40000 bytes of a pattern; the second the same bytes
// but one more at index 100. Both lengths are taken before any change.
std::string changeFixture(bool second)
{
    std::string bytes;
    for (std::uint32_t i = 0; i < kChangedLength; ++i)
        bytes.push_back(static_cast<char>(i * 31 + 7));
    if (second)
        bytes[100] = static_cast<char>(bytes[100] + 1);
    return bytes;
}

std::string rowAt100()
{
    char row[64];
    std::snprintf(row, sizeof row, "  164h    %02Xh    %02Xh\n", (100 * 31 + 7) & 0xFF, (100 * 31 + 8) & 0xFF);
    return kTreskHeading + row;
}

TEST(ChangingFiles, CursorEndsWhereTheBytesEndAndTheClosingLineSaysSo)
{
    const ChangeCase cases[] = {
        {"second shrinks after its first block", false, true, 1, 20000, rowAt100() + kFile2Shorter},
        {"first shrinks after its first block", true, false, 1, 20000, rowAt100() + kFile1Shorter},
        {"first shrinks to exactly one block", true, false, 1, 16383, rowAt100() + kFile1Shorter},
        {"both shrink to the same length", true, true, 1, 25000, rowAt100()},
        {"second is emptied before its first read", false, true, 0, 0, kFile2Shorter},
        {"first is emptied before its first read", true, false, 0, 0, kFile1Shorter},
        {"second grows after its first block", false, true, 1, 60000, rowAt100()},
        {"first grows before its first read", true, false, 0, 50000, rowAt100()},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir scratch;
        scratch.write("A", changeFixture(false));
        scratch.write("B", changeFixture(true));
        ChangingFile change{-1};
        change.changeAfterRead = c.changeAfterRead;
        change.newLength = c.newLength;
        ChangingStream first(scratch.file("A"), c.changeFirst ? change : ChangingFile{-1});
        ChangingStream second(scratch.file("B"), c.changeSecond ? change : ChangingFile{-1});
        ASSERT_TRUE(first.stream && second.stream);
        FileCursor firstCursor(first.stream, 0, kChangedLength, "A");
        FileCursor secondCursor(second.stream, 0, kChangedLength, "B");
        std::string report;
        captureOutput(&report);
        compareFiles(firstCursor, secondCursor, 0x100);
        captureOutput(nullptr);
        EXPECT_EQ(report, c.report);
    }
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What was already reported stays, and the failure follows it.
TEST(ChangingFiles, ReadFailingDuringTheComparisonEndsTheReportWithTheMessage)
{
    struct FailCase {
        const char* label;
        bool firstFails;
        std::size_t failFrom;
        std::string out;
    };
    const FailCase cases[] = {
        {"first file, second block", true, 16383, rowAt100() + readError("DISK A")},
        {"second file, second block", false, 16383, rowAt100() + readError("DISK B")},
        {"second file, partway through the third block", false, 2 * 16383 + 5, rowAt100() + readError("DISK B")},
        {"first file, first read", true, 0, readError("DISK A")},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir scratch;
        scratch.write("A", changeFixture(false));
        scratch.write("B", changeFixture(true));
        std::string outPath = scratch.file("stdout");
        ChangingFile failing{-1};
        failing.failFrom = c.failFrom;
        EXPECT_EXIT(
            {
                if (!std::freopen(outPath.c_str(), "w", stdout))
                    std::_Exit(2);
                ChangingStream first(scratch.file("A"), c.firstFails ? failing : ChangingFile{-1});
                ChangingStream second(scratch.file("B"), c.firstFails ? ChangingFile{-1} : failing);
                FileCursor firstCursor(first.stream, 0, kChangedLength, "DISK A");
                FileCursor secondCursor(second.stream, 0, kChangedLength, "DISK B");
                compareFiles(firstCursor, secondCursor, 0x100);
                std::_Exit(0);  // the failure went unnoticed
            },
            testing::ExitedWithCode(1), "");
        EXPECT_EQ(fileText(outPath), c.out);
    }
}

}  // namespace
