// SPDX-License-Identifier: BSD-2-Clause
// Once the programs have opened their files they run under a seccomp filter
// that lets through only what the rest of a run needs. These tests show
// that the built programs really are confined while they write their
// reports, that the reports are unchanged on every kind of output, and
// that a call outside the run's needs ends the process. (The failure paths
// under the filter, output to /dev/full or to a closed pipe, are cases of
// tests/fault_test.cpp, which runs the same confined programs.)
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "program_runner.h"

namespace {

constexpr int kKilledBySigsys = 128 + SIGSYS;

// Why this system cannot show confinement, or "" when it can: the probe
// loads a filter that allows everything. qemu-user, which runs the tests of
// other architectures here, refuses every filter, so the programs run
// unconfined under it, as they do on any kernel that refuses one.
const std::string& whyNoFilters()
{
    static const std::string why = [] {
        ScratchDir scratch;
        RunOptions options;
        options.workDir = scratch.path();
        ProgramRun run = runProgram(CONFINEMENT_PROBE, {"load-filter"}, options);
        if (run.status == 0 && run.out == "filter loaded\n")
            return std::string();
        return "this system runs no seccomp filter (qemu-user emulates none): probe says \"" +
               run.out.substr(0, run.out.find('\n')) + "\", status " + std::to_string(run.status);
    }();
    return why;
}

#define SKIP_WITHOUT_FILTERS()                  \
    do {                                        \
        if (!whyNoFilters().empty())            \
            GTEST_SKIP() << whyNoFilters();     \
    } while (false)

// The value of `field` ("Seccomp", "Seccomp_filters") in a status file of
// /proc, or "" when the kernel does not show it.
std::string statusField(const std::string& statusPath, const std::string& field)
{
    std::ifstream status(statusPath);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            std::size_t start = line.find_first_not_of(" \t", field.size() + 1);
            return start == std::string::npos ? "" : line.substr(start);
        }
    }
    return "";
}

struct HeldRun {
    std::string seccomp;         // the program's Seccomp field while it writes
    std::string seccompFilters;  // and its Seccomp_filters field
    ProgramRun run;
};

// Runs `program` with standard output into a pipe that is not read until
// the program's first write has arrived. Every program buffers its output
// until then, so by that time it has confined itself; with more output to
// come than the pipe holds, it is still there, blocked in its next write,
// when its status file is read. Then the rest is drained.
HeldRun runHeldAtFirstWrite(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workDir)
{
    StartOptions start;
    start.workDir = workDir;
    StartedProgram started = startProgram(program, args, start);
    HeldRun held;
    pollfd waitForOutput{started.out, POLLIN, 0};
    if (poll(&waitForOutput, 1, 20000) == 1) {
        std::string statusPath = "/proc/" + std::to_string(started.pid) + "/status";
        held.seccomp = statusField(statusPath, "Seccomp");
        held.seccompFilters = statusField(statusPath, "Seccomp_filters");
    }
    held.run = finishProgram(started, 20);
    return held;
}

// A pseudo-terminal in raw mode (so that it adds no carriage returns):
// master and slave, or -1 and -1 where the machine offers none. Neither
// side reaches a program started here but as its standard output.
std::pair<int, int> openRawTerminal()
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return {-1, -1};
    int slave = -1;
    termios mode;
    if (fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        (slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0 ||
        tcgetattr(slave, &mode) != 0) {
        close(master);
        if (slave >= 0)
            close(slave);
        return {-1, -1};
    }
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
    return {master, slave};
}

// Runs `program` with standard output on the terminal's slave side and
// returns what the terminal got. Both sides are closed.
ProgramRun runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, int master, int slave)
{
    StartOptions start;
    start.workDir = workDir;
    start.stdoutFd = slave;
    StartedProgram started = startProgram(program, args, start);
    close(slave);
    // The master reads EIO once the last holder of the terminal has gone.
    started.out = master;
    return finishProgram(started, 20);
}

std::string hex(const char* format, unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Two files that differ in every byte, by a difference that changes at
// every byte, so that every byte gets a row: well over a pipe's capacity.
constexpr std::uint32_t kRowCount = 20000;

std::string treskReport()
{
    std::string report = treskFileLines("ZEROS", "STEPS") + "\n" + kTreskHeading;
    for (std::uint32_t i = 0; i < kRowCount; ++i)
        report += hex("%5Xh", 0x100 + i) + "    00h    " + hex("%02Xh", 1 + i % 2) + "\n";
    return report;
}

void writeTreskFiles(const ScratchDir& scratch)
{
    std::string steps;
    for (std::uint32_t i = 0; i < kRowCount; ++i)
        steps.push_back(static_cast<char>(1 + i % 2));
    scratch.write("ZEROS", std::string(kRowCount, '\0'));
    scratch.write("STEPS", steps);
}

// An executable whose relocation table lists kRowCount entries.
std::string vondleFile()
{
    HeaderFields fields;
    fields.lastPageBytes = 0x10;
    fields.pageCount = 1;
    fields.relocationCount = static_cast<std::uint16_t>(kRowCount);
    fields.headerParagraphs = 0x1000;
    fields.initialCs = 0x0012;
    fields.relocationTableOffset = 0x1C;
    std::string bytes = headerBytes(fields);
    for (std::uint32_t n = 0; n < kRowCount; ++n)
        bytes += words({static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(n * 3)});
    return bytes;
}

std::string vondleReport()
{
    std::string entries;
    for (std::uint32_t n = 0; n < kRowCount; ++n) {
        std::uint32_t offset = n & 0xFFFF, segment = (n * 3) & 0xFFFF;
        char line[64];
        std::snprintf(line, sizeof line, "\n\t\t\t%-4u: %04X:%04X - %05Xh", n + 1, segment, offset,
                      segment * 16 + offset);
        entries += line;
    }
    std::uint32_t length = 28 + 4 * kRowCount;
    return ::vondleReport({.program = "MANY.EXE",
                           .size = hex("%X", length) + "h - " + std::to_string(length) + "d",
                           .headerSize = "0000h",
                           .cs = "0012h",
                           .csIp = "0012:0000 - 00120h",
                           .count = std::to_string(kRowCount),
                           .listed = true,
                           .entries = entries});
}

struct ConfinedCase {
    const char* name;
    bool vondle;
};

void PrintTo(const ConfinedCase& c, std::ostream* os) { *os << c.name; }

class ConfinedProgram : public ::testing::TestWithParam<ConfinedCase> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_FILTERS();
        if (GetParam().vondle)
            scratch.write("MANY.EXE", vondleFile());
        else
            writeTreskFiles(scratch);
    }
    const std::string& program() const { return GetParam().vondle ? vondleProgram() : treskProgram(); }
    std::vector<std::string> args() const
    {
        return GetParam().vondle ? std::vector<std::string>{"many"}
                                 : std::vector<std::string>{"ZEROS", "STEPS"};
    }
    std::string report() const { return GetParam().vondle ? vondleReport() : treskReport(); }

    ScratchDir scratch;
};

TEST_P(ConfinedProgram, IsConfinedWhileItWritesAndGivesTheExactReport)
{
    std::string ownMode = statusField("/proc/self/status", "Seccomp");
    if (ownMode.empty())
        GTEST_SKIP() << "this kernel shows no seccomp state";
    HeldRun held = runHeldAtFirstWrite(program(), args(), scratch.path());
    EXPECT_EQ(held.seccomp, "2") << "2 is the filter mode";
    std::string ownFilters = statusField("/proc/self/status", "Seccomp_filters");
    if (!ownFilters.empty()) {
        EXPECT_EQ(held.seccompFilters, std::to_string(std::stoi(ownFilters) + 1));
    }
    ASSERT_FALSE(held.run.timedOut);
    EXPECT_EQ(held.run.out, report());
    EXPECT_EQ(held.run.err, "");
    EXPECT_EQ(held.run.status, 0);
}

TEST_P(ConfinedProgram, WritesTheExactReportToAFile)
{
    std::string outPath = scratch.file("report.txt");
    scratch.write("report.txt", "");
    RunOptions options;
    options.workDir = scratch.path();
    options.stdoutPath = outPath;
    ProgramRun run = runProgram(program(), args(), options);
    std::ifstream written(outPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, report());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_P(ConfinedProgram, WritesTheExactReportToATerminal)
{
    auto [master, slave] = openRawTerminal();
    if (master < 0)
        GTEST_SKIP() << "no pseudo-terminal on this machine";
    ProgramRun run = runOnTerminal(program(), args(), scratch.path(), master, slave);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, report());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

const ConfinedCase kConfinedCases[] = {{"tresk", false}, {"vondle", true}};

INSTANTIATE_TEST_SUITE_P(confinement, ConfinedProgram, ::testing::ValuesIn(kConfinedCases),
                         [](const ::testing::TestParamInfo<ConfinedCase>& info) {
                             return std::string(info.param.name);
                         });

// The probe confines itself exactly as the programs do; see its source.
ProgramRun runProbe(const std::string& action, const ScratchDir& scratch)
{
    RunOptions options;
    options.workDir = scratch.path();
    return runProgram(CONFINEMENT_PROBE, {action, "INPUT.BIN"}, options);
}

std::string probeInput()
{
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    return bytes;
}

TEST(ConfinementProbe, EverythingARunNeedsIsAllowed)
{
    SKIP_WITHOUT_FILTERS();
    ScratchDir scratch;
    scratch.write("INPUT.BIN", probeInput());
    ProgramRun run = runProbe("run", scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, probeInput() + "length 100000, read 100000, second byte 7\n");
    EXPECT_EQ(run.err, "the error stream works\n");
}

// Calls that no run makes; the first of them ends the process. The seek
// and the lengths are allowed on the input only, whichever call this
// machine's C library makes for them (lseek or _llseek; fstat, fstatat64,
// newfstatat or statx), and with AT_EMPTY_PATH alone.
const char* const kForbiddenActions[] = {
    "open-again",      "open-other", "read-stdin",     "write-input",          "close-input",
    "stat-path",       "exec",       "fork",           "stat-path-empty-flag", "socket",
    "map-executable",  "map-input",  "make-executable", "seek-stdin",          "stat-stdout",
    "statx-path",      "statx-other-flags",
#if defined(__i386__) || defined(__s390x__)
    "map-by-record",
#endif
};

// Another architecture's entry into the kernel, whose numbers the
// filter's rules do not describe; none on the other architectures.
const std::vector<const char*> kOtherEntries = {
#if defined(__x86_64__)
    "i386-entry", "x32-entry",
#elif defined(__i386__)
    "x86-64-entry",
#endif
};

void expectKilledBySigsys(const char* action)
{
    SCOPED_TRACE(action);
    ScratchDir scratch;
    scratch.write("INPUT.BIN", probeInput());
    ProgramRun run = runProbe(action, scratch);
    EXPECT_EQ(run.status, kKilledBySigsys);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

// Whether this kernel makes the call at all, asked without the filter.
bool kernelMakes(const char* action)
{
    ScratchDir scratch;
    scratch.write("INPUT.BIN", probeInput());
    RunOptions options;
    options.workDir = scratch.path();
    ProgramRun run = runProgram(CONFINEMENT_PROBE, {"unconfined", action, "INPUT.BIN"}, options);
    return run.status == 0;
}

TEST(ConfinementProbe, AnyOtherCallEndsTheProcessWithSigsys)
{
    SKIP_WITHOUT_FILTERS();
    for (const char* action : kForbiddenActions)
        expectKilledBySigsys(action);
}

// A kernel without an entry (an x86-64 kernel booted without the i386 one)
// faults the call before the filter sees it: nothing to confine there.
TEST(ConfinementProbe, AnotherArchitecturesEntryEndsTheProcessWithSigsys)
{
    SKIP_WITHOUT_FILTERS();
    if (kOtherEntries.empty())
        GTEST_SKIP() << "this architecture has no other entry into the kernel";
    std::string missing;
    int tried = 0;
    for (const char* action : kOtherEntries) {
        if (!kernelMakes(action)) {
            missing += std::string(missing.empty() ? "" : ", ") + action;
            continue;
        }
        ++tried;
        expectKilledBySigsys(action);
    }
    if (tried == 0)
        GTEST_SKIP() << "this kernel has none of these entries: " << missing;
    if (!missing.empty())
        std::printf("this kernel lacks %s; not tried\n", missing.c_str());
}

}  // namespace
