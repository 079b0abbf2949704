// SPDX-License-Identifier: BSD-2-Clause
#include "fixtures.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// Only `start` is stored as bytes; makeEntries stretches the file to `length` afterwards. A
// `length` no larger than `start` has no effect, since files are never shortened.
Entry sparse(const std::string& path, std::uint64_t length, const std::string& start)
{
    return Entry{path, start, EntryKind::File, length};
}

// The target goes into the link unchecked, so it may name nothing; a relative one is read from the
// link's own folder.
Entry symlinkTo(const std::string& path, const std::string& target)
{
    return Entry{path, target, EntryKind::Symlink};
}

// Entries are made in the order given, and the first failure leaves the earlier ones in place. A
// folder must be listed before anything inside it: after "a/b", the folder "a" already exists as a
// parent, so mkdir fails on it.
bool makeEntries(const ScratchDir& scratch, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        std::filesystem::path path = scratch.file(entry.path);
        std::error_code failed;
        // This also returns false when the folders already exist, so the error code decides, not
        // the result.
        std::filesystem::create_directories(path.parent_path(), failed);
        if (failed)
            return false;
        switch (entry.kind) {
        case EntryKind::File:
            // A failed write throws instead of returning false.
            scratch.write(entry.path, entry.bytes);
            if (entry.length > entry.bytes.size() &&
                truncate(path.c_str(), static_cast<off_t>(entry.length)) != 0)
                return false;
            break;
        case EntryKind::Directory:
            if (mkdir(path.c_str(), 0755) != 0)
                return false;
            break;
        case EntryKind::Fifo:
            if (mkfifo(path.c_str(), 0600) != 0)
                return false;
            break;
        case EntryKind::Symlink:
            if (symlink(entry.bytes.c_str(), path.c_str()) != 0)
                return false;
            break;
        }
    }
    return true;
}

bool readsNamesHere(NameReading reading)
{
    switch (reading) {
    case NameReading::Any:
        return true;
    case NameReading::Posix:
        return !runningWindowsBuild();
    case NameReading::DosAndWindows:
        return runningWindowsBuild();
    // The tests' own host is never DOS, so these cases are always skipped here.
    case NameReading::Dos:
        return false;
    }
    return false;
}

// True when `text` is well-formed UTF-8: shortest forms, no surrogates,
// nothing above U+10FFFF.
static bool isUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a character: 80h to BFh only continue one, C0h
        // and C1h could only start overlong forms of ASCII, and F5h up would pass U+10FFFF. A lone
        // E9h at the end claims three bytes and fails the length test below.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2
                           : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // The second byte's range; the later ones are always 80h to BFh.
        unsigned char lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        // ED 9F ends at U+D7FF, just before the surrogates, and F4 8F at U+10FFFF. The lower
        // bounds reject overlong forms: E0 9F BF would be U+07FF, which fits in two bytes.
        unsigned char highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? lowest : 0x80) || next > (k == 1 ? highest : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

const char* whyNodeCannotRun(const GoldenCase& c)
{
    if (!runningNodeBuild())
        return nullptr;
    for (const std::string& arg : c.args)
        if (!isUtf8(arg))
            return "node hands the program its arguments as UTF-8 text, where this "
                   "case's bytes would become U+FFFD";
    for (const Entry& entry : c.entries)
        if (entry.kind == EntryKind::Fifo)
            return "node's file layer (emscripten's NODERAWFS) opens a FIFO without "
                   "O_NONBLOCK, so the open waits for a writer";
    return nullptr;
}

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest makes this part of the test's name, so it must be unique in its suite and hold only
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; }

void expectGoldenRun(const std::string& program, const GoldenCase& c, const ScratchDir& scratch)
{
    RunOptions options;
    options.workDir = c.workDir.empty() ? scratch.path() : scratch.file(c.workDir);
    options.stdinClosed = c.stdinClosed;
    // On the Windows build runProgram has already turned CR LF into "\n", so one expected text
    // serves every host.
    ProgramRun run = runProgram(program, c.args, options);
    // A run killed at the timeout has partial output and a signal's status, so nothing more is
    // compared. This returns from this function only; the caller goes on.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "");
}

std::string treskFileLines(const std::string& first, const std::string& second)
{
    return "\n\nTRESK - Dravelin Binary File Comparison\n\nFile1: " + first + "\nFile2: " + second;
}

std::string sampleProgramStart()
{
    // The 14 header words take 28 bytes and one zero word pads to 1Eh, where the table starts.
    // Each entry is offset first, then segment. Ten pages with 34h bytes in the last give 9 * 512
    // + 52 = 4660.
    return headerBytes({0x5A4D, 0x0034, 0x000A, 2, 0x0020, 0, 0xFFFF, 0x0100, 0x0800, 0, 0x0034,
                        0x0012, 0x001E, 0}) +
           words({0}) + words({0x0010, 0x0000, 0x0005, 0x1234});
}

std::string reportLines(const VondleReport& r)
{
    std::string lines = "\n\n"
                        "Program                     = " + r.program + "\n";
    if (r.packed)
        lines += "WARNING:  File is Packed!\n\n";
    lines += "Program size                = " + r.size + "\n"
             "Overlay Number              = " + r.overlay + "\n"
             "Size of header              = " + r.headerSize + "\n"
             "Checksum                    = " + r.checksum + "\n"
             "\n"
             "Code Segment                = " + r.cs + "\n"
             "Instruction Pointer         = " + r.ip + "\n"
             "CS:IP                       = " + r.csIp + "\n"
             "\n"
             "Stack Segment               = " + r.ss + "\n"
             "Stack Offset                = " + r.sp + "\n"
             "SS:SP                       = " + r.ssSp + "\n"
             "\n"
             "Number of relocation items  = " + r.count + "\n"
             "First Relocation Address    = " + r.first + "\n";
    // `entries` is ignored unless `listed` is set. The headings end without a line end because
    // each entry brings its own in front.
    if (r.listed)
        lines += kListingHeadings + r.entries;
    // This ends the last entry of a listing; without one it leaves a blank line.
    return lines + "\n";
}

std::string vondleReport(const VondleReport& report) { return kVondleBanner + reportLines(report); }

VondleReport sampleProgramReport()
{
    // The fields left out keep their defaults, which fit the header's zero checksum and overlay.
    // Linear addresses are segment * 16 + offset: 0012:0034 gives 120h + 34h = 154h.
    return {.program = "PROG.EXE",
            .size = "1234h - 4660d",
            .headerSize = "0200h",
            .cs = "0012h",
            .ip = "0034h",
            .csIp = "0012:0034 - 00154h",
            .ss = "0100h",
            .sp = "0800h",
            .ssSp = "0100:0800 - 01800h",
            .count = "2",
            .first = "001Eh",
            .listed = true,
            .entries = "\n\t\t\t1   : 0000:0010 - 00010h"
                       "\n\t\t\t2   : 1234:0005 - 12345h"};
}
