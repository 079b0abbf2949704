// SPDX-License-Identifier: BSD-2-Clause
// vondle as a whole: each case writes its files into a scratch folder, runs
// the built program there and compares every byte of standard output and
// the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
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

// The report of a file that ends inside its header: every word it lacks
// reads FFFF, the table offset among them.
VondleReport cutShort(const std::string& program, const std::string& size,
                      const std::string& headerSize, const std::string& count,
                      const std::string& entries = "")
{
    return {.program = program,
            .size = size,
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

std::string notFound(const std::string& typed)
{
    return kVondleBanner + "File: " + typed + " - not found\n";
}

std::string notExe(const std::string& typed)
{
    return kVondleBanner + "File: " + typed + " - not .EXE\n";
}

// ---------------------------------------------------------------------------

std::vector<GoldenCase> reportCases()
{
    std::vector<GoldenCase> cases;
    cases.push_back({"worked_example", {{"PROG.EXE", sampleExe()}}, {"prog"}, kSampleReport, 0});
    cases.push_back({"second_argument_foo",
                     {{"PROG.EXE", sampleExe()}},
                     {"prog", "foo"},
                     sampleReportUnlisted(),
                     0});
    cases.push_back({"second_argument_X",
                     {{"PROG.EXE", sampleExe()}},
                     {"prog", "-X"},
                     sampleReportUnlisted(),
                     0});
    cases.push_back({"second_argument_empty",
                     {{"PROG.EXE", sampleExe()}},
                     {"prog", ""},
                     sampleReportUnlisted(),
                     0});
    cases.push_back({"third_argument_ignored",
                     {{"PROG.EXE", sampleExe()}},
                     {"prog", "-X", "more"},
                     sampleReportUnlisted(),
                     0});

    cases.push_back({"packed_warning",
                     {{"P.EXE",
                       headerBytes({0x5A4D, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0x0012, 0x1C, 0})}},
                     {"p"},
                     vondleReport({.program = "P.EXE",
                                   .packed = true,
                                   .cs = "0012h",
                                   .csIp = "0012:0000 - 00120h"}),
                     0});
    cases.push_back({"no_warning_and_no_listing_when_cs_and_count_are_0",
                     {{"P.EXE",
                       headerBytes({0x5A4D, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0x0100, 0, 0x1C, 0})}},
                     {"p"},
                     vondleReport({.program = "P.EXE",
                                   .ip = "0100h",
                                   .csIp = "0000:0100 - 00100h"}),
                     0});
    // A non-zero count never warns: the small program has CS 0001 and one
    // entry (see the name cases).

    cases.push_back({"file_of_only_MZ",
                     {{"MZ.EXE", "MZ"}},
                     {"mz"},
                     vondleReport(cutShort("MZ.EXE", "2h - 2d", "FFF0h", "-1")),
                     0});
    // Three words as stored, then a lone byte 0x01: headerParagraphs 0xFF01.
    // The table offset reads FFFF, past the end: both entries FFFF:FFFF.
    cases.push_back({"file_of_9_bytes",
                     {{"NINE.EXE", "MZ" + words({0x0111, 0x0222, 2}) + "\x01"}},
                     {"nine"},
                     vondleReport(cutShort("NINE.EXE", "9h - 9d", "F010h", "2",
                                           "\n\t\t\t1   : FFFF:FFFF - 10FFEFh"
                                           "\n\t\t\t2   : FFFF:FFFF - 10FFEFh")),
                     0});
    // The count of 0 with CS FFFF warns, as any packed file does.
    cases.push_back({"file_of_9_bytes_count_0_warns",
                     {{"NINE.EXE", "MZ" + words({0x0111, 0x0222, 0}) + "\x01"}},
                     {"nine"},
                     vondleReport(packedAndUnlisted(cutShort("NINE.EXE", "9h - 9d", "F010h", "0"))),
                     0});
    // Offset 0: the header's own words are listed, "MZ" as the first offset.
    cases.push_back({"table_at_offset_0",
                     {{"T.EXE",
                       headerBytes({0x5A4D, 0x0123, 0x0004, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0})}},
                     {"t"},
                     vondleReport({.program = "T.EXE",
                                   .count = "2",
                                   .first = "0000h",
                                   .listed = true,
                                   .entries = "\n\t\t\t1   : 0123:5A4D - 06C7Dh"
                                              "\n\t\t\t2   : 0002:0004 - 00024h"}),
                     0});
    // One whole entry, one whose offset has only the file's last byte, one
    // wholly past the end.
    cases.push_back({"table_running_past_the_end",
                     {{"T.EXE",
                       headerBytes({0x5A4D, 0, 1, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0}) +
                                    words({0x0005, 0x1234}) + "\x77"}},
                     {"t"},
                     vondleReport({.program = "T.EXE",
                                   .size = "21h - 33d",
                                   .count = "3",
                                   .listed = true,
                                   .entries = "\n\t\t\t1   : 1234:0005 - 12345h"
                                              "\n\t\t\t2   : FFFF:FF77 - 10FF67h"
                                              "\n\t\t\t3   : FFFF:FFFF - 10FFEFh"}),
                     0});
    cases.push_back({"table_wholly_past_the_end",
                     {{"T.EXE",
                       headerBytes({0x5A4D, 0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0x8000, 0})}},
                     {"t"},
                     vondleReport({.program = "T.EXE",
                                   .count = "1",
                                   .first = "8000h",
                                   .listed = true,
                                   .entries = "\n\t\t\t1   : FFFF:FFFF - 10FFEFh"}),
                     0});
    // Read as a signed count, 0x8000 is negative: headings, no entry. And
    // being non-zero, it never warns, CS or not.
    cases.push_back({"count_0x8000",
                     {{"C.EXE",
                       headerBytes({0x5A4D, 0, 1, 0x8000, 2, 0, 0, 0, 0, 0, 0, 0x0012, 0x1C, 0}) +
                                    words({0x0001, 0x0002})}},
                     {"c"},
                     vondleReport({.program = "C.EXE",
                                   .size = "20h - 32d",
                                   .cs = "0012h",
                                   .csIp = "0012:0000 - 00120h",
                                   .count = "-32768",
                                   .listed = true}),
                     0});
    // Wide values: CS 0x8000, a six-digit SS:SP, the header size cut to 16
    // bits (0x1000 paragraphs), a negative overlay number, hex in capitals.
    cases.push_back({"wide_values",
                     {{"W.EXE",
                       headerBytes({0x5A4D, 0, 1, 0, 0x1000, 0, 0, 0xFFFF, 0xFFFF, 0xABCD,
                                             0x0000, 0x8000, 0x001C, 0x8000})}},
                     {"w"},
                     vondleReport({.program = "W.EXE",
                                   .packed = true,
                                   .overlay = "-32768",
                                   .headerSize = "0000h",
                                   .checksum = "ABCDh",
                                   .cs = "8000h",
                                   .csIp = "8000:0000 - 80000h",
                                   .ss = "FFFFh",
                                   .sp = "FFFFh",
                                   .ssSp = "FFFF:FFFF - 10FFEFh"}),
                     0});
    // Lengths past the signed and the unsigned 32-bit range print in full.
    for (std::uint64_t length : {std::uint64_t{0x80000000}, std::uint64_t{0x123456789}}) {
        std::string hex = length == 0x80000000 ? "80000000" : "123456789";
        std::string decimal = length == 0x80000000 ? "2147483648" : "4886718345";
        cases.push_back({"length_" + hex,
                         {{"BIG.EXE",
                           headerBytes({0x5A4D, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0}),
                           EntryKind::File, length}},
                         {"big"},
                         vondleReport({.program = "BIG.EXE", .size = hex + "h - " + decimal + "d"}),
                         0});
    }
    // The largest count that lists: entry numbers outgrow their 4 columns,
    // and the listing outgrows any one output buffer.
    std::string longListing;
    for (int n = 1; n <= 0x7FFF; ++n) {
        std::string number = std::to_string(n);
        number.resize(std::max<std::size_t>(number.size(), 4), ' ');
        longListing += "\n\t\t\t" + number + ": FFFF:FFFF - 10FFEFh";
    }
    cases.push_back({"count_0x7FFF_lists_every_entry",
                     {{"L.EXE",
                       headerBytes({0x5A4D, 0, 1, 0x7FFF, 2, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0})}},
                     {"l"},
                     vondleReport({.program = "L.EXE",
                                   .count = "32767",
                                   .listed = true,
                                   .entries = longListing}),
                     0});
    return cases;
}

std::vector<GoldenCase> messageCases()
{
    std::vector<GoldenCase> cases;
    cases.push_back({"usage_without_banner", {}, {}, kUsage, 1});
    cases.push_back({"not_found_as_typed", {}, {"nosuch"}, notFound("nosuch"), 1});
    cases.push_back({"not_found_as_typed_with_extension",
                     {},
                     {"NoSuch.Com"},
                     notFound("NoSuch.Com"),
                     1});
    cases.push_back({"empty_argument_names_dot_EXE", {}, {""}, notFound(""), 1});
    cases.push_back({"not_exe_ZM",
                     {{"ZM.EXE", "ZM" + headerBytes({}).substr(2)}},
                     {"zm"},
                     notExe("zm"),
                     1});
    cases.push_back({"not_exe_empty", {{"EMPTY.EXE", ""}}, {"empty"}, notExe("empty"), 1});
    cases.push_back({"not_exe_lone_M", {{"M.EXE", "M"}}, {"m"}, notExe("m"), 1});
    cases.push_back({"not_exe_lower_case_mz",
                     {{"LC.EXE", "mz" + headerBytes({}).substr(2)}},
                     {"Lc.exe"},
                     notExe("Lc.exe"),
                     1});
    return cases;
}

std::vector<GoldenCase> nameCases()
{
    std::vector<GoldenCase> cases;
    for (const char* typed : {"prog", "Prog.Exe", "prog.", "prog.com", "PROG.EXE"}) {
        std::string name = std::string("typed_") + typed;
        std::replace(name.begin(), name.end(), '.', '_');
        cases.push_back({name, {{"PROG.EXE", smallExe(1)}}, {typed}, smallReport("PROG.EXE"), 0});
    }
    cases.push_back({"finds_lower_case_file",
                     {{"prog.exe", smallExe(1)}},
                     {"prog"},
                     smallReport("PROG.EXE"),
                     0});
    cases.push_back({"finds_mixed_case_file",
                     {{"Prog.Exe", smallExe(1)}},
                     {"PROG"},
                     smallReport("PROG.EXE"),
                     0});
    // The stored names hold a and z, the two ends of the letters folded.
    cases.push_back({"finds_lower_case_a_and_z",
                     {{"zap.exe", smallExe(1)}},
                     {"ZAP"},
                     smallReport("ZAP.EXE"),
                     0});
    cases.push_back({"finds_mixed_case_a_and_z",
                     {{"Azaz.exe", smallExe(1)}},
                     {"aZAz.com"},
                     smallReport("AZAZ.EXE"),
                     0});
    // "PROG.exe" comes first in byte order ('R' 0x52 before 'r' 0x72).
    cases.push_back(posixOnly({"several_matches_take_the_first_in_byte_order",
                               {{"prog.exe", smallExe(1)},
                                {"Prog.Exe", smallExe(2)},
                                {"pROG.EXE", smallExe(4)},
                                {"PROG.exe", smallExe(3)},
                                {"PROG.EXE.bak", smallExe(5)}},
                               {"prog"},
                               smallReport("PROG.EXE", "0003"),
                               0}));
    cases.push_back(posixOnly({"exact_name_wins_over_other_cases",
                               {{"PROG.exe", smallExe(3)}, {"PROG.EXE", smallExe(1)}},
                               {"prog"},
                               smallReport("PROG.EXE", "0001"),
                               0}));
    // Read whole, the dot in the folder's name would make TOOLS.EXE.
    cases.push_back({"dotted_directory",
                     {{"tools.new/PROG.EXE", smallExe(1)}, {"TOOLS.EXE", smallExe(9)}},
                     {"tools.new/prog"},
                     smallReport("tools.new/PROG.EXE"),
                     0});
    cases.push_back({"dotted_directory_finds_lower_case_file",
                     {{"tools.new/prog.exe", smallExe(1)}},
                     {"tools.new/Prog.com"},
                     smallReport("tools.new/PROG.EXE"),
                     0});
    cases.push_back({"dot_slash",
                     {{"PROG.EXE", smallExe(1)}, {".EXE", smallExe(9)}},
                     {"./prog"},
                     smallReport("./PROG.EXE"),
                     0});
    // A last component that begins with a dot is cut at that dot, as any
    // other extension is: nothing is left of it but .EXE.
    cases.push_back({"leading_dot_names_dot_EXE",
                     {{".EXE", smallExe(1)}, {".PROG.EXE", smallExe(9)}},
                     {".prog"},
                     smallReport(".EXE"),
                     0});
    cases.push_back({"leading_dot_behind_a_directory",
                     {{"dir/.EXE", smallExe(1)}, {"dir/.PROG.EXE", smallExe(9)}},
                     {"dir/.prog"},
                     smallReport("dir/.EXE"),
                     0});
    cases.push_back({"dot_dot_slash",
                     {{"bin/PROG.EXE", smallExe(1)}, {"work", "", EntryKind::Directory}},
                     {"../bin/prog"},
                     smallReport("../bin/PROG.EXE"),
                     0,
                     "work"});
    cases.push_back(posixOnly({"lower_case_directory_stays_as_typed",
                               {{"bin/PROG.EXE", smallExe(1)}, {"BIN/PROG.EXE", smallExe(9)}},
                               {"bin/prog"},
                               smallReport("bin/PROG.EXE"),
                               0}));
    cases.push_back(posixOnly({"directory_is_not_matched_without_case",
                               {{"bin/PROG.EXE", smallExe(1)}},
                               {"Bin/prog"},
                               notFound("Bin/prog"),
                               1}));
    // A backslash is an ordinary byte of a POSIX name: one component.
    cases.push_back(posixOnly({"backslash_is_part_of_the_name",
                               {{"TOOLS.EXE", smallExe(1)}},
                               {"tools.new\\prog"},
                               smallReport("TOOLS.EXE"),
                               0}));
    cases.push_back({"dash_X_alone_is_a_file_name",
                     {{"-X.EXE", smallExe(1)}},
                     {"-X"},
                     smallReport("-X.EXE"),
                     0});
    cases.push_back({"letters_outside_ASCII_stay",
                     {{"CAF\xC3\xA9.EXE", smallExe(1)}},
                     {"caf\xC3\xA9"},
                     smallReport("CAF\xC3\xA9.EXE"),
                     0});

    std::string longName(100, 'a');
    std::string longUpper(100, 'A');
    cases.push_back({"name_longer_than_79",
                     {{longUpper + ".EXE", smallExe(1)}},
                     {longName + ".com"},
                     smallReport(longUpper + ".EXE"),
                     0});
    // A path longer than any report line a fixed buffer would hold.
    std::string deep =
        std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(150, 'f');
    cases.push_back(posixOnly({"path_longer_than_512",
                               {{deep + "/" + longUpper + ".EXE", smallExe(1)}},
                               {deep + "/" + longName},
                               smallReport(deep + "/" + longUpper + ".EXE"),
                               0}));
    std::string tooLong(300, 'q');
    cases.push_back({"name_longer_than_the_file_system_allows",
                     {},
                     {tooLong},
                     notFound(tooLong),
                     1});

    // Only ASCII letters are matched without case: E-acute is not e-acute.
    cases.push_back(posixOnly({"letters_outside_ASCII_are_not_matched_without_case",
                               {{"caf\xC3\xA9.exe", smallExe(1)}},
                               {"caf\xC3\x89"},
                               notFound("caf\xC3\x89"),
                               1}));
    cases.push_back({"directory_named_X_EXE",
                     {{"X.EXE", "", EntryKind::Directory}},
                     {"x"},
                     notFound("x"),
                     1});
    cases.push_back({"directory_found_without_case",
                     {{"x.exe", "", EntryKind::Directory}},
                     {"x"},
                     notFound("x"),
                     1});
    cases.push_back(posixOnly({"fifo_named_P_EXE",
                               {{"P.EXE", "", EntryKind::Fifo}},
                               {"p"},
                               notFound("p"),
                               1}));
    return cases;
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
    std::vector<GoldenCase> cases;
    for (const char* device : {"con", "CON", "nul", "aux", "prn", "com1", "lpt1", "con.txt",
                               "NUL.EXE", "sub\\con", "sub/nul", "sub\\aux.com"}) {
        cases.push_back({typedCaseName("device_", device),
                         {{"SUB/PROG.EXE", smallExe(1)}},
                         {device},
                         notFound(device),
                         1});
    }
    for (const char* pattern : {"p*", "prog*", "*", "p?og", "????", "?rog.exe", "*.*", "s*/prog"}) {
        cases.push_back({typedCaseName("wildcard_", pattern),
                         {{"PROG.EXE", smallExe(1)},
                          {"P.EXE", smallExe(2)},
                          {"SUB/PROG.EXE", smallExe(3)}},
                         {pattern},
                         notFound(pattern),
                         1});
    }
    cases.push_back(namesOf(NameReading::DosAndWindows,
                            {"backslash_ends_the_directory_part",
                             {{"SUB/PROG.EXE", smallExe(1)}},
                             {"sub\\prog"},
                             smallReport("sub\\PROG.EXE"),
                             0}));
    // Read as one component, the name would be cut at the folder's dot.
    cases.push_back(namesOf(NameReading::DosAndWindows,
                            {"backslash_after_a_dotted_directory",
                             {{"TOOLS.NEW/PROG.EXE", smallExe(1)}, {"TOOLS.EXE", smallExe(9)}},
                             {"tools.new\\prog"},
                             smallReport("tools.new\\PROG.EXE"),
                             0}));
    cases.push_back(namesOf(NameReading::DosAndWindows,
                            {"backslash_and_slash_mixed",
                             {{"A/B/PROG.EXE", smallExe(1)}},
                             {"a\\b/Prog"},
                             smallReport("a\\b/PROG.EXE"),
                             0}));
    // Read as one component, the name would be cut at its leading dot.
    cases.push_back(namesOf(NameReading::DosAndWindows,
                            {"dot_backslash",
                             {{"PROG.EXE", smallExe(1)}},
                             {".\\prog"},
                             smallReport(".\\PROG.EXE"),
                             0}));
    cases.push_back(namesOf(NameReading::DosAndWindows,
                            {"dot_dot_backslash",
                             {{"BIN/PROG.EXE", smallExe(1)}, {"WORK", "", EntryKind::Directory}},
                             {"..\\bin\\prog"},
                             smallReport("..\\bin\\PROG.EXE"),
                             0,
                             "WORK"}));
    cases.push_back(namesOf(NameReading::DosAndWindows,
                            {"backslash_directory_missing",
                             {{"PROG.EXE", smallExe(1)}},
                             {"sub\\prog"},
                             notFound("sub\\prog"),
                             1}));
    // The drive letter keeps its case, as any directory part does.
    cases.push_back(namesOf(NameReading::Dos,
                            {"drive_colon_ends_the_directory_part",
                             {{"PROG.EXE", smallExe(1)}},
                             {"c:prog"},
                             smallReport("c:PROG.EXE"),
                             0}));
    cases.push_back(namesOf(NameReading::Dos,
                            {"drive_then_folder",
                             {{"SUB/PROG.EXE", smallExe(1)}},
                             {"C:sub\\prog.com"},
                             smallReport("C:sub\\PROG.EXE"),
                             0}));
    return cases;
}

// Names in other scripts than Latin's, on every host: opened, reported
// and upper-cased (a to z alone, as letters_outside_ASCII_stay shows for
// an accent) as the same UTF-8 bytes, whichever characters the Windows
// code page lacks.
std::vector<GoldenCase> scriptNameCases()
{
    std::vector<GoldenCase> cases;
    auto found = [&](const std::string& name, const std::string& typed, const std::string& file) {
        cases.push_back({name, {{file, smallExe(1)}}, {typed}, smallReport(file), 0});
    };
    found("cyrillic", kCyrillicName, kCyrillicName + ".EXE");
    found("cjk", kCjkName, kCjkName + ".EXE");
    found("astral_plane", kAstralName, kAstralName + ".EXE");
    found("greek_extension_is_cut", kGreekName + kGreekExtension, kGreekName + ".EXE");
    found("ascii_letters_beside_cyrillic_ones", "bug-" + kCyrillicLowerName + ".com",
          "BUG-" + kCyrillicLowerName + ".EXE");
    found("cyrillic_directory_stays", kCyrillicLowerName + "/prog",
          kCyrillicLowerName + "/PROG.EXE");
    cases.push_back({"cyrillic_not_found", {{"PROG.EXE", smallExe(1)}}, {kCyrillicName},
                     notFound(kCyrillicName), 1});
    cases.push_back({"astral_plane_not_found", {{kAstralName + ".EXE", smallExe(1)}},
                     {kAstralName + kAstralName}, notFound(kAstralName + kAstralName), 1});
    // A POSIX host matches ASCII letters alone without case (see
    // letters_outside_ASCII_are_not_matched_without_case); a Windows file
    // system ignores the case of every letter.
    cases.push_back(namesOf(NameReading::DosAndWindows,
                            {"windows_ignores_cyrillic_case",
                             {{kCyrillicUpperName + ".EXE", smallExe(1)}},
                             {kCyrillicName},
                             smallReport(kCyrillicName + ".EXE"),
                             0}));
    return cases;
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
