// SPDX-License-Identifier: BSD-2-Clause
// What several test files build their cases from: fixture entries in a
// scratch folder, whole-program cases, and the programs' fixed texts.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "program_runner.h"

enum class EntryKind { File, Directory, Fifo, Symlink };

struct Entry {
    std::string path;   // inside the scratch folder; its folders are made too
    std::string bytes;  // a file's bytes; a symbolic link's target
    EntryKind kind = EntryKind::File;
    std::uint64_t length = 0;  // when larger than bytes: a sparse tail of zeros
};

Entry sparse(const std::string& path, std::uint64_t length, const std::string& start = "");
Entry symlinkTo(const std::string& path, const std::string& target);

// False when this file system cannot hold the entries (a sparse file of
// 4 GiB, a FIFO, a symbolic link).
bool makeEntries(const ScratchDir& scratch, const std::vector<Entry>& entries);

// Whose reading of a name a case holds to, where hosts read names
// differently; a host that reads them otherwise skips the case.
enum class NameReading {
    Any,
    Posix,          // a backslash is part of a name, case is kept
    DosAndWindows,  // a backslash and a drive's colon end the directory part
    Dos,            // DOS alone: a drive letter names the drive the case's folder is on
};

// True when the host whose build the tests run reads names as `reading`.
bool readsNamesHere(NameReading reading);

// Names in several scripts, as the programs read and write them on every
// host: UTF-8 bytes, whatever code page a Windows system has. Code page
// 1252, a Western Windows's, holds none of the Cyrillic, CJK and Greek
// letters; the lady beetle lies beyond the 16-bit plane (a surrogate pair
// in UTF-16); the accented letter is in 1252, as a byte of its own (E9h,
// where UTF-8 has two).
inline const std::string kCyrillicName = "\xD0\x96\xD1\x83\xD0\xBA";        // Zhuk
inline const std::string kCyrillicLowerName = "\xD0\xB6\xD1\x83\xD0\xBA";   // zhuk
inline const std::string kCyrillicUpperName = "\xD0\x96\xD0\xA3\xD0\x9A";   // ZHUK
inline const std::string kCjkName = "\xE7\x94\xB2\xE8\x99\xAB";            // jiachong
inline const std::string kGreekName = "\xCF\x83\xCE\xBA\xCE\xB1\xCE\xB8\xCE\xAC\xCF\x81\xCE\xB9";  // skathari
inline const std::string kGreekExtension = ".\xCE\xB5\xCE\xBE\xCE\xB5";    // .exe in Greek letters
inline const std::string kAstralName = "\xF0\x9F\x90\x9E";                   // U+1F41E
inline const std::string kAcuteName = "caf\xC3\xA9";                           // cafe, e-acute

// One run of a built program: its files, arguments, exact standard output
// and exit status.
struct GoldenCase {
    std::string name;
    std::vector<Entry> entries;
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string workDir = "";  // inside the scratch folder
    NameReading names = NameReading::Any;
    bool stdinClosed = false;  // started without standard input
};

// Why the programs under node cannot run case `c` as the case means it, or
// null (always null for other builds): node hands a program its
// arguments as UTF-8 text, and emscripten's file layer there opens a FIFO
// with a blocking open.
const char* whyNodeCannotRun(const GoldenCase& c);

void PrintTo(const GoldenCase& c, std::ostream* os);
std::string caseName(const ::testing::TestParamInfo<GoldenCase>& info);

// Runs `program` on the case in `scratch`, where its entries are made,
// and checks every byte of both streams and the status.
void expectGoldenRun(const std::string& program, const GoldenCase& c, const ScratchDir& scratch);

// ---- the programs' fixed texts ----

inline const std::string kTreskUsage =
    "\n\nDRAVELIN'S Version 3.0 BINARY COMPARISON PROGRAM"
    "\n\nCOMMAND LINE:"
    "\n\n    tresk filespec1 filespec2 [-argument] [>out_filespec]"
    "\n\nOptional Argument:"
    "\n\n    -H<hex#>    PSP Header size or Code Origin\n";

inline const std::string kTreskHeading = "\nAddress  File1  File2\n-------  -----  -----\n";

// The banner and the two file lines, which every tresk run past the
// argument count writes first.
std::string treskFileLines(const std::string& first, const std::string& second);

inline const std::string kVondleBanner = "\n\nVONDLE - Dravelin EXE File Header Program\n";

inline const std::string kListingHeadings = "\n\t\t\t    Locations\nRelocation Addresses:";

// vondle's report of one program, each value as printed. The defaults are
// those of a file of the 28 header bytes alone, all zero but the signature,
// a header of 2 paragraphs and the table offset 0x1C.
struct VondleReport {
    std::string program = "";
    bool packed = false;  // the warning line after the name
    std::string size = "1Ch - 28d";
    std::string overlay = "0";
    std::string headerSize = "0020h";
    std::string checksum = "0000h";
    std::string cs = "0000h";
    std::string ip = "0000h";
    std::string csIp = "0000:0000 - 00000h";
    std::string ss = "0000h";
    std::string sp = "0000h";
    std::string ssSp = "0000:0000 - 00000h";
    std::string count = "0";
    std::string first = "001Ch";
    bool listed = false;     // the listing's headings
    std::string entries = "";  // then its lines, each after "\n\t\t\t"
};

// The report from the line end after the banner to its last line end.
std::string reportLines(const VondleReport& report);
// All that a run which reports writes: the banner, then the report.
std::string vondleReport(const VondleReport& report);

// The sample PROG.EXE: a 0x20-paragraph header whose two relocation
// entries, 0000:0010 and 1234:0005, start at 0x1E. Its bytes up to the end
// of the table, and its report for a file of 4660 bytes, listed.
std::string sampleProgramStart();
VondleReport sampleProgramReport();
