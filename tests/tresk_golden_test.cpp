// SPDX-License-Identifier: BSD-2-Clause
// tresk as a whole: fixture files in a scratch folder, the built program
// run on them, its exact standard output and exit status compared.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "dos_export.h"
#include "fixtures.h"
#include "program_runner.h"

namespace {

// What a run that reaches the comparison writes: the file lines, the line
// end before the comparison, then the comparison's own report.
std::string compared(const std::string& report, const std::string& first = "a",
                     const std::string& second = "b")
{
    // With an empty report, as for identical files, the file lines and this one line end are the
    // whole expected output.
    return treskFileLines(first, second) + "\n" + report;
}

// `missing` is passed apart from the two names because the caller decides which of them the
// message names; with "x" and "y" both absent it is "y".
std::string notFound(const std::string& first, const std::string& second, const std::string& missing)
{
    return treskFileLines(first, second) + "\n\nFile not found: " + missing + "\n";
}

// `place` counts from 0 among the arguments after the two file names, so a bad third argument
// gives 0 and a bad fourth gives 1. The file lines are fixed to "a" and "b", so a case with other
// names has to spell its text out.
std::string invalidArgument(int place)
{
    return treskFileLines("a", "b") + "Invalid Argument: " + std::to_string(place) + "\n\n" + kTreskUsage;
}

// An MZ header declaring `paragraphs` header paragraphs, zero-filled to
// `size` bytes (at least the 28 bytes of the header record).
std::string mzHeader(std::uint16_t paragraphs, std::size_t size)
{
    // Only the paragraph count is set; the default signature 0x5A4D is stored low byte first and
    // so gives the bytes "MZ".
    std::string header = headerBytes(HeaderFields{.headerParagraphs = paragraphs});
    // A `size` below 28 would cut the record itself. Size and declaration are independent:
    // mzHeader(0x0004, 0x30) declares 64 bytes of header but holds 48.
    header.resize(size, '\0');
    return header;
}

// Built from a range, so zero bytes count: bytes({0x41, 0x00, 0x41}) has length 3, where a plain
// string literal would end at the zero.
std::string bytes(std::initializer_list<unsigned char> values)
{
    return std::string(values.begin(), values.end());
}

// The other options keep their defaults, among them the limit of 20 seconds; the fault cases
// change single fields on the returned copy.
RunOptions inFolder(const std::string& folder)
{
    RunOptions options;
    options.workDir = folder;
    return options;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A plainer case than the ::GoldenCase of the fixtures, which it hides inside this namespace:
// files are name and content pairs, with no entry kind. runCases turns each one into the fixtures'
// form for the export.
struct GoldenCase {
    const char* label;
    Files files;  // a name with a slash makes its folder too
    std::vector<std::string> args;
    std::string out;
    int status;
    // Which hosts read the names the way the case expects. A case that leaves it out runs on every
    // host.
    NameReading names = NameReading::Any;
};

// Runs a table of cases inside one test. A failed EXPECT lets the loop go on, while the ASSERT on
// making the files returns from here and leaves the later cases unrun.
void runCases(const std::vector<GoldenCase>& cases)
{
    for (const GoldenCase& c : cases) {
        // Many cases share one test, so the label is what tells which of them a failure belongs
        // to.
        SCOPED_TRACE(c.label);
        std::vector<Entry> entries;
        for (const auto& [name, content] : c.files)
            entries.push_back({name, content});
        // The export comes before the host check, so cases this host cannot read, such as the
        // drive letter ones, are still handed to the DOS side.
        exportForDos("tresk", {c.label, entries, c.args, c.out, c.status, "", c.names});
        if (!readsNamesHere(c.names))
            continue;
        // Made anew in each round and removed at its end, so that no file of one case can be found
        // by the next, which matters where a name has to be missing.
        ScratchDir scratch;
        ASSERT_TRUE(makeEntries(scratch, entries));
        ProgramRun run = runProgram(treskProgram(), c.args, inFolder(scratch.path()));
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status);
        // This holds for the cases with status 1 too: usage, missing files and invalid arguments
        // are all expected on standard output, as part of `c.out`.
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(run.timedOut);
    }
}

// Two files "a" and "b" compared with the default origin unless options say.
GoldenCase comparison(const char* label, std::string first, std::string second,
                      std::string report, std::vector<std::string> options = {})
{
    std::vector<std::string> args{"a", "b"};
    args.insert(args.end(), options.begin(), options.end());
    // The status is 0 whatever the report says: differing bytes or lengths are a result, not a
    // failure.
    return {label, {{"a", std::move(first)}, {"b", std::move(second)}}, args,
            compared(report), 0};
}

// A row is expected where a pair differs and its delta, second byte minus first, is not that of
// the row before. An equal pair in between does not reset this: 41/42, 00/00, 41/42 gives one row.
// Deltas are not reduced to a byte, so +1 and -255 count as different. The heading comes only with
// a first row, and the line about the shorter file comes last.
TEST(TreskReport, DifferenceTable)
{
    // 65536 is 10000h, so with the default origin 100h the pair after these bytes stands at
    // 10100h, which fills the five address columns exactly.
    std::string equal64k(65536, '\x5A');
    // Addresses are right-aligned in five columns and grow beyond them when needed: origin -100h
    // is printed as FFFFFF00h. With -H-2 three rows run through FFFFFFFEh and FFFFFFFFh to 0h,
    // which shows the 32-bit wrap.
    runCases({
        comparison("identical files", "ABC", "ABC", ""),
        comparison("both empty", "", "", ""),
        comparison("first empty", "", "A", "File1 shorter than File2\n"),
        comparison("second empty", "A", "", "File2 shorter than File1\n"),
        comparison("first shorter", "AB", "ABC", "File1 shorter than File2\n"),
        comparison("second shorter", "ABC", "AB", "File2 shorter than File1\n"),
        comparison("one differing pair", "A", "B", kTreskHeading + "  100h    41h    42h\n"),
        comparison("same delta across an equal pair", bytes({0x41, 0x00, 0x41}),
                   bytes({0x42, 0x00, 0x42}), kTreskHeading + "  100h    41h    42h\n"),
        comparison("same delta, other bytes", "AP", "BQ", kTreskHeading + "  100h    41h    42h\n"),
        comparison("deltas +1 +2 +1", "AAA", "BCB",
                   kTreskHeading + "  100h    41h    42h\n  101h    41h    43h\n  102h    41h    42h\n"),
        comparison("deltas -1 +1", "AB", "@C",
                   kTreskHeading + "  100h    41h    40h\n  101h    42h    43h\n"),
        comparison("deltas +1 and -255 differ", bytes({0x00, 0xFF}), bytes({0x01, 0x00}),
                   kTreskHeading + "  100h    00h    01h\n  101h    FFh    00h\n"),
        comparison("difference, then second shorter", "ABC", "@B",
                   kTreskHeading + "  100h    41h    40h\nFile2 shorter than File1\n"),
        comparison("origin 0", "A", "B", kTreskHeading + "    0h    41h    42h\n", {"-H0"}),
        comparison("65536 equal bytes, then a difference", equal64k + "A", equal64k + "B",
                   kTreskHeading + "10100h    41h    42h\n"),
        comparison("eight-digit address widens the row", "A", "B",
                   kTreskHeading + "FFFFFF00h    41h    42h\n", {"-H-100"}),
        comparison("address wraps modulo 2^32", "AAA", "BCB",
                   kTreskHeading + "FFFFFFFEh    41h    42h\nFFFFFFFFh    41h    43h\n"
                              "    0h    41h    42h\n",
                   {"-H-2"}),
    });
}

// The expected texts fix the order of the checks. A count of arguments other than two to four
// gives the usage alone, without file lines. Next come the file lines and the missing files, and
// only then the options, so a missing file hides a bad option. When both files are missing the
// second is named.
TEST(TreskStartup, ArgumentsAndOpening)
{
    Files ab{{"a", "A"}, {"b", "B"}};
    runCases({
        {"no arguments", ab, {}, kTreskUsage, 1},
        {"one argument", ab, {"a"}, kTreskUsage, 1},
        {"five arguments", ab, {"a", "b", "-H1", "-H2", "-H3"}, kTreskUsage, 1},
        {"both missing: the second is named", ab, {"x", "y"}, notFound("x", "y", "y"), 1},
        {"first missing", ab, {"x", "b"}, notFound("x", "b", "x"), 1},
        {"second missing", ab, {"a", "y"}, notFound("a", "y", "y"), 1},
        {"missing file before a bad option", ab, {"x", "b", "-X"}, notFound("x", "b", "x"), 1},
        {"missing file before a non-option", ab, {"a", "y", "H100"}, notFound("a", "y", "y"), 1},
        {"no extension is added", {{"c.com", "C"}, {"b", "B"}}, {"c", "b"}, notFound("c", "b", "c"), 1},
    });
}

// At most five characters of the value are read, a sign included: 123456 gives 12345h, 000100
// gives 10h and +12345 gives 1234h. Reading stops at the first character that is no hex digit, so
// 0x200 gives 0. A value without digits, or one of -1, leaves the origin as it was.
TEST(TreskStartup, Options)
{
    Files ab{{"a", "A"}, {"b", "B"}};
    // The files differ in their first and only byte, so the address in the row is the origin
    // itself. The return type is written out because a bare braced list gives a lambda nothing to
    // deduce.
    auto origin = [&](const char* label, std::vector<std::string> options, const char* row) {
        std::vector<std::string> args{"a", "b"};
        args.insert(args.end(), options.begin(), options.end());
        return GoldenCase{label, ab, args, compared(kTreskHeading + row), 0};
    };
    // The results with two options agree with reading them from the last to the first: of two bad
    // ones the fourth is reported, a fourth without a dash gives the usage before a bad third is
    // seen, and the leftmost usable origin stands. Byte 0xE8 is 'h' (0x68) with the top bit set;
    // its literal is split because the escape would otherwise take in the digits after it.
    runCases({
        {"no dash", ab, {"a", "b", "H100"}, treskFileLines("a", "b") + kTreskUsage, 1},
        {"-H100 then -X", ab, {"a", "b", "-H100", "-X"}, invalidArgument(1), 1},
        {"-X then -H100", ab, {"a", "b", "-X", "-H100"}, invalidArgument(0), 1},
        {"-X then -Y: only the fourth is reported", ab, {"a", "b", "-X", "-Y"}, invalidArgument(1), 1},
        {"lone dash", ab, {"a", "b", "-"}, invalidArgument(0), 1},
        {"lone dash fourth", ab, {"a", "b", "-H10", "-"}, invalidArgument(1), 1},
        {"lower-case letter other than h", ab, {"a", "b", "-x"}, invalidArgument(0), 1},
        {"byte 0xE8 is no letter", ab, {"a", "b", "-\xE8" "100"}, invalidArgument(0), 1},
        {"value apart from its letter", ab, {"a", "b", "-H", "100"}, treskFileLines("a", "b") + kTreskUsage, 1},
        {"non-option fourth before an invalid third", ab, {"a", "b", "-X", "H"},
         treskFileLines("a", "b") + kTreskUsage, 1},
        origin("-H100", {"-H100"}, "  100h    41h    42h\n"),
        origin("-h100", {"-h100"}, "  100h    41h    42h\n"),
        origin("-Hff", {"-Hff"}, "   FFh    41h    42h\n"),
        origin("-H123456: five digits", {"-H123456"}, "12345h    41h    42h\n"),
        origin("-H000100", {"-H000100"}, "   10h    41h    42h\n"),
        origin("-H+12345", {"-H+12345"}, " 1234h    41h    42h\n"),
        origin("-H-0", {"-H-0"}, "    0h    41h    42h\n"),
        origin("-H-1 unchanged", {"-H-1"}, "  100h    41h    42h\n"),
        origin("-H0x200", {"-H0x200"}, "    0h    41h    42h\n"),
        origin("-H1FFzz", {"-H1FFzz"}, "  1FFh    41h    42h\n"),
        origin("-H alone unchanged", {"-H"}, "  100h    41h    42h\n"),
        origin("-Hzz unchanged", {"-Hzz"}, "  100h    41h    42h\n"),
        origin("-H- unchanged", {"-H-"}, "  100h    41h    42h\n"),
        origin("-H10 and -H20: the leftmost stands", {"-H10", "-H20"}, "   10h    41h    42h\n"),
        origin("-Hzz and -H20", {"-Hzz", "-H20"}, "   20h    41h    42h\n"),
        origin("-H20 and -H", {"-H20", "-H"}, "   20h    41h    42h\n"),
        origin("-H-1 and -H20", {"-H-1", "-H20"}, "   20h    41h    42h\n"),
    });
}

// Names that DOS reads as no file: devices, in any folder and with any
// extension (CON must not wait for a keyboard), wildcards even where they
// would match, folders. Every host finds none of them.
TEST(TreskStartup, NamesThatAreNoFiles)
{
    // "a" and "ab" are there to be matched by `a*`, and "ab" by `a?`, so a program that expanded
    // wildcards would find a file. "sub/a" makes the folder that other cases name.
    Files files{{"a", "A"}, {"b", "B"}, {"ab", "AB"}, {"sub/a", "A"}};
    // The message has to repeat the name as typed, with its case, backslashes and trailing slash.
    auto missing = [&](const char* label, const char* first, const char* second,
                       const char* named) {
        return GoldenCase{label, files, {first, second}, notFound(first, second, named), 1};
    };
    runCases({
        missing("CON first", "CON", "b", "CON"),
        missing("con second", "a", "con", "con"),
        missing("NUL first", "NUL", "b", "NUL"),
        missing("nul second", "a", "nul", "nul"),
        missing("AUX", "AUX", "b", "AUX"),
        missing("PRN", "a", "PRN", "PRN"),
        missing("COM1", "COM1", "b", "COM1"),
        missing("LPT1", "a", "lpt1", "lpt1"),
        missing("CON with an extension", "CON.TXT", "b", "CON.TXT"),
        missing("NUL with an extension", "a", "nul.dat", "nul.dat"),
        missing("CON in a folder", "sub\\CON", "b", "sub\\CON"),
        missing("NUL in a folder, slash", "a", "sub/NUL", "sub/NUL"),
        missing("AUX in a folder with an extension", "sub\\aux.x", "b", "sub\\aux.x"),
        missing("two devices: the second is named", "CON", "NUL", "NUL"),
        missing("star", "a*", "b", "a*"),
        missing("lone star", "a", "*", "*"),
        missing("question mark", "a?", "b", "a?"),
        missing("lone question mark", "a", "?", "?"),
        missing("star dot star", "*.*", "b", "*.*"),
        missing("folder first", "sub", "b", "sub"),
        missing("folder second", "a", "sub", "sub"),
        missing("folder with a slash", "sub/", "b", "sub/"),
        missing("the current folder", ".", "b", "."),
    });
}

// DOS and Windows: the backslash separates folders. DOS alone: the drive
// letter names the drive whose current folder is the case's.
TEST(TreskStartup, DosNames)
{
    // The "a" in the folder holds "C" and the one outside holds "A", so a row with 43h proves that
    // the folder was followed and 41h that it was not.
    Files files{{"a", "A"}, {"b", "B"}, {"sub/a", "C"}};
    runCases({
        {"backslash", files, {"sub\\a", "b"},
         compared(kTreskHeading + "  100h    43h    42h\n", "sub\\a", "b"), 0,
         NameReading::DosAndWindows},
        {"drive letter", files, {"c:a", "b"}, compared(kTreskHeading + "  100h    41h    42h\n", "c:a", "b"),
         0, NameReading::Dos},
        {"drive letter and folder", files, {"a", "C:sub\\a"},
         compared(kTreskHeading + "  100h    41h    43h\n", "a", "C:sub\\a"), 0, NameReading::Dos},
    });
}

// Names in any script are opened and named as the same UTF-8 bytes on
// every host, found or not.
TEST(TreskStartup, NamesInAnyScript)
{
    std::string cyrillic = kCyrillicName + ".EXE";
    std::string cjk = kCjkName + ".bin";
    std::string greek = kGreekName + kGreekExtension;
    // The contents tell which files were opened: "AB" against "AC" first differs at 101h, "A"
    // against "B" at 100h. The Cyrillic name is left out on purpose, for the case that misses it.
    Files files{{kAcuteName + ".exe", "AB"}, {cjk, "AC"}, {greek, "A"}, {kAstralName, "B"}};
    runCases({
        {"accented and CJK", files, {kAcuteName + ".exe", cjk},
         compared(kTreskHeading + "  101h    42h    43h\n", kAcuteName + ".exe", cjk), 0},
        {"Greek and beyond the 16-bit plane", files, {greek, kAstralName},
         compared(kTreskHeading + "  100h    41h    42h\n", greek, kAstralName), 0},
        {"Cyrillic second missing", files, {kAcuteName + ".exe", cyrillic},
         notFound(kAcuteName + ".exe", cyrillic, cyrillic), 1},
        {"beyond the 16-bit plane first missing", files, {kAstralName + kAstralName, cjk},
         notFound(kAstralName + kAstralName, cjk, kAstralName + kAstralName), 1},
    });
}

// The header size is the paragraph count times 16: 2 gives 20h bytes and 0120h gives 1200h. Each
// file's own header is skipped before the bytes are paired, but only a second file with MZ moves
// the default origin to 0. An explicit -H100 wins over that, while -H-1 leaves the 0 in place.
TEST(TreskStartup, ExecutableHeaders)
{
    // 28 header bytes and 4 of padding: headerParagraphs 2 declares all 32.
    std::string exe32 = mzHeader(0x0002, 0x20);
    // Stored low byte first, 0x4D5A gives "ZM". The 28 bytes are then plain data and the
    // difference stands at 100h + 1Ch = 11Ch. Were the one declared paragraph skipped, the address
    // would be lower.
    std::string zm = headerBytes(HeaderFields{.signature = 0x4D5A, .headerParagraphs = 1});
    // 0x414D gives "MA": the first byte fits and the second does not, so both have to be checked.
    std::string mOther = headerBytes(HeaderFields{.signature = 0x414D, .headerParagraphs = 1});
    // A header as long as the file or longer leaves nothing to compare, and the file counts as
    // empty. In the 9-byte file the paragraph count has only its low byte 2; the missing high byte
    // reads FFh, giving FF02h, far more than the file holds. Two such files, or one beside an
    // empty file, give an empty report.
    runCases({
        comparison("second file MZ: origin 0", "AC", exe32 + "AB",
                   kTreskHeading + "    1h    43h    42h\n"),
        comparison("second file MZ with -H100", "AC", exe32 + "AB",
                   kTreskHeading + "  101h    43h    42h\n", {"-H100"}),
        comparison("second file MZ with -H-1: origin stays 0", "AC", exe32 + "AB",
                   kTreskHeading + "    1h    43h    42h\n", {"-H-1"}),
        comparison("only the first file MZ: origin 0x100, only its header skipped", exe32 + "AC",
                   "AB", kTreskHeading + "  101h    43h    42h\n"),
        comparison("both MZ, headers of different sizes", mzHeader(0x0120, 0x1200) + "AC",
                   exe32 + "AB", kTreskHeading + "    1h    43h    42h\n"),
        comparison("headerParagraphs 0x0120: 0x1200 bytes skipped", mzHeader(0x0120, 0x1200) + "AC",
                   "AB", kTreskHeading + "  101h    43h    42h\n"),
        comparison("headerParagraphs 0x0002: 0x20 bytes skipped", exe32 + "AC", "AB",
                   kTreskHeading + "  101h    43h    42h\n"),
        comparison("Z then M is no header", zm + "A", zm + "B", kTreskHeading + "  11Ch    41h    42h\n"),
        comparison("M then another byte is no header", mOther + "A", mOther + "B",
                   kTreskHeading + "  11Ch    41h    42h\n"),
        comparison("a lone M", "M", "N", kTreskHeading + "  100h    4Dh    4Eh\n"),
        comparison("MZ alone: the missing bytes count as FFh, limit 0", "MZ", "A",
                   "File1 shorter than File2\n"),
        comparison("header equals the length: limit 0", exe32, "A", "File1 shorter than File2\n"),
        comparison("second file's header equals its length", "A", exe32,
                   "File2 shorter than File1\n"),
        comparison("both files only headers", exe32, mzHeader(0x0120, 0x1200), ""),
        comparison("9-byte MZ file: header larger than the file", bytes({'M', 'Z', 1, 2, 3, 4, 5, 6, 2}),
                   "A", "File1 shorter than File2\n"),
        comparison("header declares more than the file holds", mzHeader(0x0004, 0x30) + "ABCD", "",
                   ""),
        comparison("header larger than the second file", "A", mzHeader(0x0004, 0x30) + "AB",
                   "File2 shorter than File1\n"),
    });
}

TEST(TreskFaultCases, NamesThatAreNotRegularFiles)
{
    ScratchDir scratch;
    scratch.write("b", "B");
    ASSERT_EQ(mkdir(scratch.file("folder").c_str(), 0755), 0);
    RunOptions options = inFolder(scratch.path());
    // Reading /dev/zero has no end. The limit turns such a run into a kill, whose status is 128
    // plus the signal number and not the 1 expected below.
    options.timeoutSeconds = 10;

    // On POSIX a folder can be opened for reading, so a successful open alone does not show that
    // the name is a regular file.
    ProgramRun folder = runProgram(treskProgram(), {"folder", "b"}, options);
    EXPECT_EQ(folder.out, notFound("folder", "b", "folder"));
    EXPECT_EQ(folder.status, 1);

    ProgramRun device = runProgram(treskProgram(), {"/dev/zero", "b"}, options);
    EXPECT_EQ(device.out, notFound("/dev/zero", "b", "/dev/zero"));
    EXPECT_EQ(device.status, 1);
}

TEST(TreskFaultCases, FifoWithoutWriter)
{
    // The fixtures' kind of case, only to ask whether this host can run it.
    ::GoldenCase withFifo{"fifo", {{"fifo", "", EntryKind::Fifo}}, {"b", "fifo"}, "", 1};
    // A null result means the case can run. Otherwise the skip leaves the test here, before any
    // FIFO is made, and gives the returned text as its reason.
    if (const char* why = whyNodeCannotRun(withFifo))
        GTEST_SKIP() << why;
    ScratchDir scratch;
    scratch.write("b", "B");
    ASSERT_EQ(mkfifo(scratch.file("fifo").c_str(), 0644), 0);
    RunOptions options = inFolder(scratch.path());
    options.timeoutSeconds = 10;

    // No writer ever opens the FIFO: an open that waited for one would hang.
    ProgramRun fifo = runProgram(treskProgram(), {"b", "fifo"}, options);
    // Checked apart from the status, so that a blocked open shows up as a timeout and not merely
    // as a wrong status.
    EXPECT_FALSE(fifo.timedOut);
    EXPECT_EQ(fifo.out, notFound("b", "fifo", "fifo"));
    EXPECT_EQ(fifo.status, 1);
}

// A sparse file of `length` bytes, or false when the file system refuses one.
bool writeSparseFile(const std::string& path, off_t length)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // Growing an empty file this way writes no data: the new range reads as zero bytes and, where
    // sparse files are supported, takes almost no disk space. The descriptor is closed whether or
    // not it worked.
    bool made = ftruncate(fd, length) == 0;
    close(fd);
    return made;
}

TEST(TreskFaultCases, FilesOf4GiBAndMore)
{
    ScratchDir scratch;
    // The shift is done in off_t because 1 << 32 does not fit a 32-bit int.
    constexpr off_t k4GiB = off_t{1} << 32;
    // The first refusal ends the chain and skips the whole test; files already made go with the
    // scratch folder.
    if (!writeSparseFile(scratch.file("big"), k4GiB) ||
        !writeSparseFile(scratch.file("bigger"), k4GiB + 5) ||
        !writeSparseFile(scratch.file("largest"), k4GiB - 1))
        GTEST_SKIP() << "the file system refuses sparse files of 4 GiB";
    // Byte 01h differs from the zeros of the sparse files, so the case that gets as far as
    // comparing has a row to print.
    scratch.write("b", "\x01");

    // These cases share files made once, so unlike the tables above they name none and do not go
    // through runCases.
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    // Cut to 32 bits, 4 GiB would read as length 0 and 4 GiB + 5 as length 5; both have to be
    // refused instead. When both files are too large the first is named, whereas of two missing
    // files it is the second.
    const Case cases[] = {
        {{"big", "b"}, treskFileLines("big", "b") + "\n\nFile too large: big\n", 1},
        {{"b", "bigger"}, treskFileLines("b", "bigger") + "\n\nFile too large: bigger\n", 1},
        {{"bigger", "big"}, treskFileLines("bigger", "big") + "\n\nFile too large: bigger\n", 1},
        // Options are read before the lengths are taken.
        {{"big", "b", "-X"}, treskFileLines("big", "b") + "Invalid Argument: 0\n\n" + kTreskUsage, 1},
        // One byte short of 4 GiB still fits the 32-bit counts; the second
        // file ends after one pair, so little of the first is read.
        {{"largest", "b"},
         compared(kTreskHeading + "  100h    00h    01h\nFile2 shorter than File1\n", "largest", "b"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ProgramRun run = runProgram(treskProgram(), c.args, inFolder(scratch.path()));
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(TreskFaultCases, OutputThatCannotBeWritten)
{
    // /dev/full refuses every write with "no space left", but not every system has it.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    ScratchDir scratch;
    scratch.write("a", "AAAA");
    scratch.write("b", "ABCD");
    // A report with rows, the usage, and a comparison without differences. The first and last
    // would end with status 0 if their output could be written; the usage ends with 1 anyway, so
    // there the error line is what counts.
    for (std::vector<std::string> args : {std::vector<std::string>{"a", "b"},
                                          std::vector<std::string>{"a"},
                                          std::vector<std::string>{"a", "a"}}) {
        SCOPED_TRACE(args.size());
        RunOptions options = inFolder(scratch.path());
        options.stdoutPath = "/dev/full";
        ProgramRun run = runProgram(treskProgram(), args, options);
        EXPECT_EQ(run.status, 1);
        // Has to stop the test: on an empty string find gives npos and size() - 1 wraps to the
        // same value, so the next check would pass.
        ASSERT_FALSE(run.err.empty());
        // The first line end must also be the last byte, which rules out both a second line and an
        // unfinished one.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "exactly one line: " << run.err;
    }
}

// A name of `length` (1 to 12) letters in DOS's 8.3 form, so that the DOS
// build can run the same case.
std::string shortName(char letter, std::size_t length)
{
    // Up to 8 letters need no extension. Longer names give four characters to ".dat": 9 becomes
    // five letters and the extension, 12 becomes eight and the extension.
    if (length <= 8)
        return std::string(length, letter);
    return std::string(length - 4, letter) + ".dat";
}

// A comparison whose whole output is exactly `total` bytes: a row for every
// pair (the deltas alternate, so each pair starts a new run), 21 bytes
// each, and the names' lengths making up the rest.
GoldenCase outputOfLength(const char* label, std::size_t total)
{
    // The length with both names empty and no rows. `total` must be at least 2 more than this, or
    // the unsigned subtraction below wraps.
    const std::size_t fixed = compared(kTreskHeading, "", "").size();
    // Five address columns, "h", then twice four spaces and a three-character byte, and the line
    // end: 5 + 1 + 7 + 7 + 1. It holds only while addresses have at most five digits.
    const std::size_t rowLength = 21;
    // Two bytes are held back so that each name gets at least one letter.
    std::size_t rows = (total - fixed - 2) / rowLength;
    std::size_t namesLength = total - fixed - rows * rowLength;  // 2 to 22
    // The first name takes all it can up to 12 and leaves at least one letter for the second: 22
    // splits into 12 and 10, 13 into 12 and 1, 2 into 1 and 1.
    std::size_t firstLength = namesLength - 1 > 12 ? 12 : namesLength - 1;
    std::string first = shortName('f', firstLength);
    std::string second = shortName('s', namesLength - firstLength);

    std::string firstBytes(rows, 'A');
    std::string secondBytes;
    std::string report = kTreskHeading;
    // 'A' against 'B' and 'C' in turn gives deltas +1 and +2, so no pair repeats the delta before
    // it and none is left out of the report.
    for (std::size_t i = 0; i < rows; ++i) {
        bool even = i % 2 == 0;
        secondBytes += even ? 'B' : 'C';
        std::string address;
        // Digits come out lowest first and are put in front: for i = 10 the value 10Ah yields A,
        // 0, 1 and ends as "10A". Starting at 100h, the value is not zero, so the text is not
        // empty.
        for (std::size_t value = 0x100 + i; value != 0; value /= 16)
            address.insert(address.begin(), "0123456789ABCDEF"[value % 16]);
        report += std::string(5 - address.size(), ' ') + address +
                  (even ? "h    41h    42h\n" : "h    41h    43h\n");
    }
    // Both files have `rows` bytes, so no line about a shorter file adds to the length.
    GoldenCase c{label, {{first, firstBytes}, {second, secondBytes}}, {first, second},
                 compared(report, first, second), 0};
    // Tests the builder, not the program: a changed heading or row format would otherwise move the
    // reports off the buffer edges unnoticed. It is an EXPECT because an ASSERT cannot be used in
    // a function that returns a value.
    EXPECT_EQ(c.out.size(), total) << label;
    return c;
}

// The output buffer is 65536 bytes, 8192 in the DOS build: reports that
// end one byte short of, at and one byte past either size.
TEST(TreskReport, OutputAroundTheBufferSizes)
{
    // runCases compares the whole text, so a byte lost or written twice where the buffer is
    // emptied shows up as a difference.
    runCases({
        outputOfLength("8191 bytes", 8191),
        outputOfLength("8192 bytes", 8192),
        outputOfLength("8193 bytes", 8193),
        outputOfLength("65535 bytes", 65535),
        outputOfLength("65536 bytes", 65536),
        outputOfLength("65537 bytes", 65537),
    });
}

}  // namespace
