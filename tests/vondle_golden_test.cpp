// SPDX-License-Identifier: BSD-2-Clause
// vondle as a whole: each case writes its files into a scratch folder, runs
// the built program there and compares every byte of standard output and
// the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "dos_export.h"
#include "fixtures.h"
#include "program_runner.h"

namespace {

const std::string kUsage =
    "\n\nDRAVELIN'S Version 3.0 EXE HEADER PROGRAM"
    "\n\nCOMMAND LINE:"
    "\n\n    vondle filespec[.EXE] [-argument] [>out_filespec]"
    "\n\nOptional Argument:"
    "\n\n    -X    DO NOT Print Relocation Addresses.\n";

GoldenCase posixOnly(GoldenCase c)
{
    c.names = NameReading::Posix;
    return c;
}

GoldenCase namesOf(NameReading reading, GoldenCase c)
{
    c.names = reading;
    return c;
}

// ---------------------------------------------------------------------------
// The sample PROG.EXE: 4660 bytes, two relocation entries at 0x1E.

std::string sampleExe()
{
    std::string bytes = sampleProgramStart();
    bytes.resize(4660, '\xCC');
    return bytes;
}

const std::string kSampleReport = vondleReport(sampleProgramReport());

// The report of the sample written out in full, once, so that the report
// builder the other cases use is itself held to every byte.
TEST(VondleWorkedExample, ReportIsExactlyAsDocumented)
{
    const std::string expected =
        "\n\nVONDLE - Dravelin EXE File Header Program\n"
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
        "\nRelocation Addresses:"
        "\n\t\t\t1   : 0000:0010 - 00010h"
        "\n\t\t\t2   : 1234:0005 - 12345h"
        "\n";
    EXPECT_EQ(kSampleReport, expected);

    ScratchDir scratch;
    scratch.write("PROG.EXE", sampleExe());
    RunOptions options;
    options.workDir = scratch.path();
    ProgramRun run = runProgram(vondleProgram(), {"prog"}, options);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 0);
}

std::string sampleReportUnlisted()
{
    VondleReport report = sampleProgramReport();
    report.listed = false;
    return vondleReport(report);
}

// ---------------------------------------------------------------------------
// A 32-byte program for the name cases; its checksum tells which file of
// several was opened.

std::string smallExe(std::uint16_t checksum)
{
    return headerBytes({0x5A4D, 0x0020, 1, 1, 2, 0, 0, 0x0010, 0x0100, checksum, 0, 1, 0x001C, 0}) +
           words({0x0003, 0x0002});
}

std::string smallReport(const std::string& programName, const std::string& checksum = "0001")
{
    return vondleReport({.program = programName,
                         .size = "20h - 32d",
                         .checksum = checksum + "h",
                         .cs = "0001h",
                         .csIp = "0001:0000 - 00010h",
                         .ss = "0010h",
                         .sp = "0100h",
                         .ssSp = "0010:0100 - 00200h",
                         .count = "1",
                         .listed = true,
                         .entries = "\n\t\t\t1   : 0002:0003 - 00023h"});
}

// vondle on one file, BASE.EXE, typed in lower case, and its report.
GoldenCase reportOn(std::string name, const std::string& base, std::string bytes, VondleReport report)
{
    report.program = base + ".EXE";
    std::string typed = base;
    for (char& c : typed)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {std::move(name), {{report.program, std::move(bytes)}}, {typed}, vondleReport(report), 0};
}

// The report of a file that ends inside its header: every word it lacks
// reads FFFF, the table offset among them.
VondleReport cutShort(const std::string& size, const std::string& headerSize,
                      const std::string& count, const std::string& entries = "")
{
    return {.size = size,
            .overlay = "-1",
            .headerSize = headerSize,
            .checksum = "FFFFh",
            .cs = "FFFFh",
            .ip = "FFFFh",
            .csIp = "FFFF:FFFF - 10FFEFh",
            .ss = "FFFFh",
            .sp = "FFFFh",
            .ssSp = "FFFF:FFFF - 10FFEFh",
            .count = count,
            .first = "FFFFh",
            .listed = true,
            .entries = entries};
}

// A count of 0 lists nothing, and with a non-zero CS the file reads as packed.
VondleReport packedAndUnlisted(VondleReport report)
{
    report.packed = true;
    report.listed = false;
    return report;
}

// A listing of `count` entries that all lie past the end of the file.
std::string entriesPastTheEnd(int count)
{
    std::string listing;
    for (int n = 1; n <= count; ++n) {
        std::string number = std::to_string(n);
        number.resize(std::max<std::size_t>(number.size(), 4), ' ');
        listing += "\n\t\t\t" + number + ": FFFF:FFFF - 10FFEFh";
    }
    return listing;
}

std::string notFound(const std::string& typed)
{
    return kVondleBanner + "File: " + typed + " - not found\n";
}

std::string notExe(const std::string& typed)
{
    return kVondleBanner + "File: " + typed + " - not .EXE\n";
}

// vondle on `typed` among `files`: it opens the small program as PROGRAM
// (with the checksum that tells which file it was), or finds nothing.
GoldenCase found(std::string name, std::vector<Entry> files, std::string typed,
                 const std::string& program, const std::string& checksum = "0001")
{
    return {std::move(name), std::move(files), {std::move(typed)}, smallReport(program, checksum), 0};
}

GoldenCase missing(std::string name, std::vector<Entry> files, const std::string& typed)
{
    return {std::move(name), std::move(files), {typed}, notFound(typed), 1};
}

// ---------------------------------------------------------------------------

std::vector<GoldenCase> reportCases()
{
    const std::vector<Entry> sample{{"PROG.EXE", sampleExe()}};
    const std::string unlisted = sampleReportUnlisted();
    // Each header's fourteen words in file order: signature, last page,
    // pages, count, paragraphs, min, max, SS, SP, checksum, IP, CS,
    // table, overlay.
    const std::string packed = headerBytes({0x5A4D, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0x0012, 0x1C, 0});
    const std::string ipOnly = headerBytes({0x5A4D, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0x0100, 0, 0x1C, 0});
    // Three words as stored, then a lone byte 0x01: headerParagraphs 0xFF01.
    // The table offset reads FFFF, past the end: both entries FFFF:FFFF.
    const std::string nine = "MZ" + words({0x0111, 0x0222, 2}) + "\x01";
    const std::string nineCount0 = "MZ" + words({0x0111, 0x0222, 0}) + "\x01";
    // Offset 0: the header's own words are listed, "MZ" as the first offset.
    const std::string tableAt0 = headerBytes({0x5A4D, 0x0123, 0x0004, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // One whole entry, one whose offset has only the file's last byte, one
    // wholly past the end.
    const std::string tablePastEnd = headerBytes({0x5A4D, 0, 1, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0}) +
                                     words({0x0005, 0x1234}) + "\x77";
    const std::string tableBeyond = headerBytes({0x5A4D, 0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0x8000, 0});
    const std::string count8000 =
        headerBytes({0x5A4D, 0, 1, 0x8000, 2, 0, 0, 0, 0, 0, 0, 0x0012, 0x1C, 0}) + words({0x0001, 0x0002});
    const std::string wide =
        headerBytes({0x5A4D, 0, 1, 0, 0x1000, 0, 0, 0xFFFF, 0xFFFF, 0xABCD, 0x0000, 0x8000, 0x001C, 0x8000});
    const std::string count7FFF = headerBytes({0x5A4D, 0, 1, 0x7FFF, 2, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0});
    const std::string bare = headerBytes({0x5A4D, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0});

    return {
        {"worked_example", sample, {"prog"}, kSampleReport, 0},
        {"second_argument_foo", sample, {"prog", "foo"}, unlisted, 0},
        {"second_argument_X", sample, {"prog", "-X"}, unlisted, 0},
        {"second_argument_empty", sample, {"prog", ""}, unlisted, 0},
        {"third_argument_ignored", sample, {"prog", "-X", "more"}, unlisted, 0},
        reportOn("packed_warning", "P", packed, {.packed = true, .cs = "0012h", .csIp = "0012:0000 - 00120h"}),
        reportOn("no_warning_and_no_listing_when_cs_and_count_are_0", "P", ipOnly,
                 {.ip = "0100h", .csIp = "0000:0100 - 00100h"}),
        // A non-zero count never warns: the small program has CS 0001 and
        // one entry (see the name cases).
        reportOn("file_of_only_MZ", "MZ", "MZ", cutShort("2h - 2d", "FFF0h", "-1")),
        reportOn("file_of_9_bytes", "NINE", nine, cutShort("9h - 9d", "F010h", "2", entriesPastTheEnd(2))),
        // The count of 0 with CS FFFF warns, as any packed file does.
        reportOn("file_of_9_bytes_count_0_warns", "NINE", nineCount0,
                 packedAndUnlisted(cutShort("9h - 9d", "F010h", "0"))),
        reportOn("table_at_offset_0", "T", tableAt0,
                 {.count = "2", .first = "0000h", .listed = true,
                  .entries = "\n\t\t\t1   : 0123:5A4D - 06C7Dh\n\t\t\t2   : 0002:0004 - 00024h"}),
        reportOn("table_running_past_the_end", "T", tablePastEnd,
                 {.size = "21h - 33d", .count = "3", .listed = true,
                  .entries = "\n\t\t\t1   : 1234:0005 - 12345h\n\t\t\t2   : FFFF:FF77 - 10FF67h"
                             "\n\t\t\t3   : FFFF:FFFF - 10FFEFh"}),
        reportOn("table_wholly_past_the_end", "T", tableBeyond,
                 {.count = "1", .first = "8000h", .listed = true, .entries = entriesPastTheEnd(1)}),
        // Read as a signed count, 0x8000 is negative: headings, no entry.
        // And being non-zero, it never warns, CS or not.
        reportOn("count_0x8000", "C", count8000,
                 {.size = "20h - 32d", .cs = "0012h", .csIp = "0012:0000 - 00120h", .count = "-32768",
                  .listed = true}),
        // Wide values: CS 0x8000, a six-digit SS:SP, the header size cut to
        // 16 bits (0x1000 paragraphs), a negative overlay number, hex in
        // capitals.
        reportOn("wide_values", "W", wide,
                 {.packed = true, .overlay = "-32768", .headerSize = "0000h", .checksum = "ABCDh",
                  .cs = "8000h", .csIp = "8000:0000 - 80000h", .ss = "FFFFh", .sp = "FFFFh",
                  .ssSp = "FFFF:FFFF - 10FFEFh"}),
        // Lengths past the signed and the unsigned 32-bit range print in full.
        {"length_80000000", {{"BIG.EXE", bare, EntryKind::File, 0x80000000}}, {"big"},
         vondleReport({.program = "BIG.EXE", .size = "80000000h - 2147483648d"}), 0},
        {"length_123456789", {{"BIG.EXE", bare, EntryKind::File, 0x123456789}}, {"big"},
         vondleReport({.program = "BIG.EXE", .size = "123456789h - 4886718345d"}), 0},
        // The largest count that lists: entry numbers outgrow their 4
        // columns, and the listing outgrows any one output buffer.
        reportOn("count_0x7FFF_lists_every_entry", "L", count7FFF,
                 {.count = "32767", .listed = true, .entries = entriesPastTheEnd(0x7FFF)}),
    };
}

std::vector<GoldenCase> messageCases()
{
    const std::string zm = "ZM" + headerBytes({}).substr(2);
    const std::string lowerMz = "mz" + headerBytes({}).substr(2);
    return {
        {"usage_without_banner", {}, {}, kUsage, 1},
        missing("not_found_as_typed", {}, "nosuch"),
        missing("not_found_as_typed_with_extension", {}, "NoSuch.Com"),
        missing("empty_argument_names_dot_EXE", {}, ""),
        {"not_exe_ZM", {{"ZM.EXE", zm}}, {"zm"}, notExe("zm"), 1},
        {"not_exe_empty", {{"EMPTY.EXE", ""}}, {"empty"}, notExe("empty"), 1},
        {"not_exe_lone_M", {{"M.EXE", "M"}}, {"m"}, notExe("m"), 1},
        {"not_exe_lower_case_mz", {{"LC.EXE", lowerMz}}, {"Lc.exe"}, notExe("Lc.exe"), 1},
    };
}

std::vector<GoldenCase> nameCases()
{
    const std::string one = smallExe(1);
    const std::string other = smallExe(9);  // a file the name must not open
    const std::string longName(100, 'a');
    const std::string longUpper(100, 'A');
    // A path longer than any report line a fixed buffer would hold.
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(150, 'f');
    const std::string tooLong(300, 'q');

    return {
        found("typed_prog", {{"PROG.EXE", one}}, "prog", "PROG.EXE"),
        found("typed_Prog_Exe", {{"PROG.EXE", one}}, "Prog.Exe", "PROG.EXE"),
        found("typed_prog_", {{"PROG.EXE", one}}, "prog.", "PROG.EXE"),
        found("typed_prog_com", {{"PROG.EXE", one}}, "prog.com", "PROG.EXE"),
        found("typed_PROG_EXE", {{"PROG.EXE", one}}, "PROG.EXE", "PROG.EXE"),
        found("finds_lower_case_file", {{"prog.exe", one}}, "prog", "PROG.EXE"),
        found("finds_mixed_case_file", {{"Prog.Exe", one}}, "PROG", "PROG.EXE"),
        // The stored names hold a and z, the two ends of the letters folded.
        found("finds_lower_case_a_and_z", {{"zap.exe", one}}, "ZAP", "ZAP.EXE"),
        found("finds_mixed_case_a_and_z", {{"Azaz.exe", one}}, "aZAz.com", "AZAZ.EXE"),
        // "PROG.exe" comes first in byte order ('R' 0x52 before 'r' 0x72).
        posixOnly(found("several_matches_take_the_first_in_byte_order",
                        {{"prog.exe", one}, {"Prog.Exe", smallExe(2)}, {"pROG.EXE", smallExe(4)},
                         {"PROG.exe", smallExe(3)}, {"PROG.EXE.bak", smallExe(5)}},
                        "prog", "PROG.EXE", "0003")),
        posixOnly(found("exact_name_wins_over_other_cases", {{"PROG.exe", smallExe(3)}, {"PROG.EXE", one}},
                        "prog", "PROG.EXE")),
        // Read whole, the dot in the folder's name would make TOOLS.EXE.
        found("dotted_directory", {{"tools.new/PROG.EXE", one}, {"TOOLS.EXE", other}}, "tools.new/prog",
              "tools.new/PROG.EXE"),
        found("dotted_directory_finds_lower_case_file", {{"tools.new/prog.exe", one}}, "tools.new/Prog.com",
              "tools.new/PROG.EXE"),
        found("dot_slash", {{"PROG.EXE", one}, {".EXE", other}}, "./prog", "./PROG.EXE"),
        // A last component that begins with a dot is cut at that dot, as
        // any other extension is: nothing is left of it but .EXE.
        found("leading_dot_names_dot_EXE", {{".EXE", one}, {".PROG.EXE", other}}, ".prog", ".EXE"),
        found("leading_dot_behind_a_directory", {{"dir/.EXE", one}, {"dir/.PROG.EXE", other}}, "dir/.prog",
              "dir/.EXE"),
        {"dot_dot_slash", {{"bin/PROG.EXE", one}, {"work", "", EntryKind::Directory}}, {"../bin/prog"},
         smallReport("../bin/PROG.EXE"), 0, "work"},
        posixOnly(found("lower_case_directory_stays_as_typed", {{"bin/PROG.EXE", one}, {"BIN/PROG.EXE", other}},
                        "bin/prog", "bin/PROG.EXE")),
        posixOnly(missing("directory_is_not_matched_without_case", {{"bin/PROG.EXE", one}}, "Bin/prog")),
        // A backslash is an ordinary byte of a POSIX name: one component.
        posixOnly(found("backslash_is_part_of_the_name", {{"TOOLS.EXE", one}}, "tools.new\\prog", "TOOLS.EXE")),
        found("dash_X_alone_is_a_file_name", {{"-X.EXE", one}}, "-X", "-X.EXE"),
        found("letters_outside_ASCII_stay", {{"CAF\xC3\xA9.EXE", one}}, "caf\xC3\xA9", "CAF\xC3\xA9.EXE"),
        found("name_longer_than_79", {{longUpper + ".EXE", one}}, longName + ".com", longUpper + ".EXE"),
        posixOnly(found("path_longer_than_512", {{deep + "/" + longUpper + ".EXE", one}}, deep + "/" + longName,
                        deep + "/" + longUpper + ".EXE")),
        missing("name_longer_than_the_file_system_allows", {}, tooLong),
        // Only ASCII letters are matched without case: E-acute is not e-acute.
        posixOnly(missing("letters_outside_ASCII_are_not_matched_without_case", {{"caf\xC3\xA9.exe", one}},
                          "caf\xC3\x89")),
        missing("directory_named_X_EXE", {{"X.EXE", "", EntryKind::Directory}}, "x"),
        missing("directory_found_without_case", {{"x.exe", "", EntryKind::Directory}}, "x"),
        posixOnly(missing("fifo_named_P_EXE", {{"P.EXE", "", EntryKind::Fifo}}, "p")),
    };
}

// A case name of letters, digits and underscores from what is typed.
std::string typedCaseName(const std::string& prefix, const std::string& typed)
{
    std::string name = prefix + typed;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// DOS's own reading of names, which the Windows build shares but for the
// drive: devices are no files, in any folder and with any extension, and
// must not wait for a keyboard; wildcards match nothing; the backslash and
// a drive's colon end the directory part, which stays as typed.
std::vector<GoldenCase> dosNameCases()
{
    const std::string one = smallExe(1);
    std::vector<GoldenCase> cases;
    for (const char* device : {"con", "CON", "nul", "aux", "prn", "com1", "lpt1", "con.txt",
                               "NUL.EXE", "sub\\con", "sub/nul", "sub\\aux.com"})
        cases.push_back(missing(typedCaseName("device_", device), {{"SUB/PROG.EXE", one}}, device));
    for (const char* pattern : {"p*", "prog*", "*", "p?og", "????", "?rog.exe", "*.*", "s*/prog"}) {
        cases.push_back(missing(typedCaseName("wildcard_", pattern),
                                {{"PROG.EXE", one}, {"P.EXE", smallExe(2)}, {"SUB/PROG.EXE", smallExe(3)}},
                                pattern));
    }
    const std::vector<GoldenCase> dosAndWindows = {
        found("backslash_ends_the_directory_part", {{"SUB/PROG.EXE", one}}, "sub\\prog", "sub\\PROG.EXE"),
        // Read as one component, the name would be cut at the folder's dot.
        found("backslash_after_a_dotted_directory", {{"TOOLS.NEW/PROG.EXE", one}, {"TOOLS.EXE", smallExe(9)}},
              "tools.new\\prog", "tools.new\\PROG.EXE"),
        found("backslash_and_slash_mixed", {{"A/B/PROG.EXE", one}}, "a\\b/Prog", "a\\b/PROG.EXE"),
        // Read as one component, the name would be cut at its leading dot.
        found("dot_backslash", {{"PROG.EXE", one}}, ".\\prog", ".\\PROG.EXE"),
        {"dot_dot_backslash", {{"BIN/PROG.EXE", one}, {"WORK", "", EntryKind::Directory}}, {"..\\bin\\prog"},
         smallReport("..\\bin\\PROG.EXE"), 0, "WORK"},
        missing("backslash_directory_missing", {{"PROG.EXE", one}}, "sub\\prog"),
    };
    // The drive letter keeps its case, as any directory part does.
    const std::vector<GoldenCase> dosAlone = {
        found("drive_colon_ends_the_directory_part", {{"PROG.EXE", one}}, "c:prog", "c:PROG.EXE"),
        found("drive_then_folder", {{"SUB/PROG.EXE", one}}, "C:sub\\prog.com", "C:sub\\PROG.EXE"),
    };
    for (const GoldenCase& c : dosAndWindows)
        cases.push_back(namesOf(NameReading::DosAndWindows, c));
    for (const GoldenCase& c : dosAlone)
        cases.push_back(namesOf(NameReading::Dos, c));
    return cases;
}

// Names in other scripts than Latin's, on every host: opened, reported
// and upper-cased (a to z alone, as letters_outside_ASCII_stay shows for
// an accent) as the same UTF-8 bytes, whichever characters the Windows
// code page lacks.
std::vector<GoldenCase> scriptNameCases()
{
    const std::string one = smallExe(1);
    const std::string cyrillicExe = kCyrillicName + ".EXE";
    return {
        found("cyrillic", {{cyrillicExe, one}}, kCyrillicName, cyrillicExe),
        found("cjk", {{kCjkName + ".EXE", one}}, kCjkName, kCjkName + ".EXE"),
        found("astral_plane", {{kAstralName + ".EXE", one}}, kAstralName, kAstralName + ".EXE"),
        found("greek_extension_is_cut", {{kGreekName + ".EXE", one}}, kGreekName + kGreekExtension,
              kGreekName + ".EXE"),
        found("ascii_letters_beside_cyrillic_ones", {{"BUG-" + kCyrillicLowerName + ".EXE", one}},
              "bug-" + kCyrillicLowerName + ".com", "BUG-" + kCyrillicLowerName + ".EXE"),
        found("cyrillic_directory_stays", {{kCyrillicLowerName + "/PROG.EXE", one}}, kCyrillicLowerName + "/prog",
              kCyrillicLowerName + "/PROG.EXE"),
        missing("cyrillic_not_found", {{"PROG.EXE", one}}, kCyrillicName),
        missing("astral_plane_not_found", {{kAstralName + ".EXE", one}}, kAstralName + kAstralName),
        // A POSIX host matches ASCII letters alone without case (see
        // letters_outside_ASCII_are_not_matched_without_case); a Windows
        // file system ignores the case of every letter.
        namesOf(NameReading::DosAndWindows,
                found("windows_ignores_cyrillic_case", {{kCyrillicUpperName + ".EXE", one}}, kCyrillicName,
                      cyrillicExe)),
    };
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, Output)
{
    const GoldenCase& c = GetParam();
    exportForDos("vondle", c);
    if (!readsNamesHere(c.names))
        GTEST_SKIP() << "names as another host reads them";
    if (const char* why = whyNodeCannotRun(c))
        GTEST_SKIP() << why;
    ScratchDir scratch;
    ASSERT_TRUE(makeEntries(scratch, c.entries));
    expectGoldenRun(vondleProgram(), c, scratch);
}

INSTANTIATE_TEST_SUITE_P(vondle_report, Golden, ::testing::ValuesIn(reportCases()), caseName);
INSTANTIATE_TEST_SUITE_P(vondle_message, Golden, ::testing::ValuesIn(messageCases()), caseName);
INSTANTIATE_TEST_SUITE_P(vondle_name, Golden, ::testing::ValuesIn(nameCases()), caseName);
INSTANTIATE_TEST_SUITE_P(vondle_dos_name, Golden, ::testing::ValuesIn(dosNameCases()), caseName);
INSTANTIATE_TEST_SUITE_P(vondle_script_name, Golden, ::testing::ValuesIn(scriptNameCases()), caseName);

// Output that cannot be written ends the run with status 1 and one line on
// the error stream, whatever the run would have ended with.
TEST(ExeHeaderReportOutput, UnwritableOutputIsOneErrorLineAndStatus1)
{
    const std::vector<std::vector<std::string>> argLists = {
        {"prog"}, {"prog", "-X"}, {}, {"nosuch"}};
    for (const std::vector<std::string>& args : argLists) {
        SCOPED_TRACE(args.empty() ? "(no argument)" : args[0] + " " + std::to_string(args.size()));
        ScratchDir scratch;
        scratch.write("PROG.EXE", sampleExe());
        RunOptions options;
        options.workDir = scratch.path();
        options.stdoutPath = "/dev/full";
        ProgramRun run = runProgram(vondleProgram(), args, options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }
}

}  // namespace
