// SPDX-License-Identifier: BSD-2-Clause
// Any bytes as two files and a display origin, through tresk's start-up
// (the MZ test and the header skip), both cursors and the comparison
// report; the report must be exactly what a plain model of the difference
// rule, worked out on the bytes in memory, gives.
//
// Input: origin (4 bytes, little-endian; FFFFFFFF stands for no -H value,
// so the default origin rule applies), the first file's length (2 bytes,
// little-endian, cut to what is left), then the first file and the second.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compare.h"
#include "file_cursor.h"
#include "input_file.h"
#include "memory_file.h"
#include "output.h"

namespace {

using tresk::compareFiles;
using tresk::comparedLength;
using tresk::FileCursor;
using tresk::FileKind;
using tresk::fileKindOf;

constexpr std::uint32_t kNoOrigin = 0xFFFFFFFF;

// --- The program's way: its own start-up routines, cursors and report.

std::string programReport(std::string_view file1, std::string_view file2, std::uint32_t origin)
{
    std::FILE* stream1 = openMemoryFile(file1);
    std::FILE* stream2 = openMemoryFile(file2);
    std::setvbuf(stream1, nullptr, _IONBF, 0);
    std::setvbuf(stream2, nullptr, _IONBF, 0);
    FileKind kind1 = fileKindOf(stream1, "FILE1");
    FileKind kind2 = fileKindOf(stream2, "FILE2");
    if (origin == kNoOrigin)
        origin = kind2.isMz ? 0 : 0x100;

    std::string report;
    {
        FileCursor first(stream1, kind1.headerSize, comparedLength(stream1, kind1.headerSize, "FILE1"),
                         "FILE1");
        FileCursor second(stream2, kind2.headerSize, comparedLength(stream2, kind2.headerSize, "FILE2"),
                          "FILE2");
        captureOutput(&report);
        compareFiles(first, second, origin);
        captureOutput(nullptr);
    }
    std::fclose(stream1);
    std::fclose(stream2);
    return report;
}

// --- The model: the rule applied to the bytes in memory.

bool startsWithMz(std::string_view file)
{
    return file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
}

// The bytes that take part: all of them, or what follows an MZ header
// (none when the header claims more than the file holds). A header word
// that lies past the end reads as FF bytes.
std::string_view comparedBytes(std::string_view file)
{
    if (!startsWithMz(file))
        return file;
    auto byteAt = [&](std::size_t i) -> std::size_t {
        return i < file.size() ? static_cast<unsigned char>(file[i]) : 0xFF;
    };
    std::size_t skipped = 16 * (byteAt(8) + 256 * byteAt(9));
    return skipped < file.size() ? file.substr(skipped) : std::string_view();
}

std::string modelReport(std::string_view file1, std::string_view file2, std::uint32_t origin)
{
    if (origin == kNoOrigin)
        origin = startsWithMz(file2) ? 0 : 0x100;
    std::string_view a = comparedBytes(file1);
    std::string_view b = comparedBytes(file2);
    std::string report;
    int lastDelta = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        int delta = static_cast<unsigned char>(b[i]) - static_cast<unsigned char>(a[i]);
        if (delta == 0)
            continue;
        if (report.empty())
            report = "\nAddress  File1  File2\n-------  -----  -----\n";
        if (delta == lastDelta)
            continue;
        char row[64];
        std::snprintf(row, sizeof row, "%5Xh    %02Xh    %02Xh\n",
                      static_cast<unsigned>(static_cast<std::uint32_t>(i) + origin),
                      static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]));
        report += row;
        lastDelta = delta;
    }
    if (a.size() < b.size())
        report += "File1 shorter than File2\n";
    else if (b.size() < a.size())
        report += "File2 shorter than File1\n";
    return report;
}

void check(std::string_view file1, std::string_view file2, std::uint32_t origin)
{
    std::string got = programReport(file1, file2, origin);
    std::string expected = modelReport(file1, file2, origin);
    if (got != expected) {
        std::fprintf(stderr, "report mismatch (origin %08X)\n--- program:\n%s--- model:\n%s",
                     origin, got.c_str(), expected.c_str());
        std::abort();
    }
}

// The model itself against a few hand-worked reports.
void checkModel(std::string_view file1, std::string_view file2, std::uint32_t origin,
                std::string_view rows)
{
    std::string expected(rows);
    if (!rows.empty() && rows[0] == ' ')
        expected = "\nAddress  File1  File2\n-------  -----  -----\n" + expected;
    if (modelReport(file1, file2, origin) != expected) {
        std::fprintf(stderr, "the model is wrong on a worked case\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace std::string_view_literals;
    checkModel("ABC", "ABC", kNoOrigin, "");
    checkModel("", "A", kNoOrigin, "File1 shorter than File2\n");
    checkModel("ABC", "AB", kNoOrigin, "File2 shorter than File1\n");
    checkModel("A\0A"sv, "B\0B"sv, kNoOrigin, "  100h    41h    42h\n");
    checkModel("AAA", "BCB", kNoOrigin,
               "  100h    41h    42h\n  101h    41h    43h\n  102h    41h    42h\n");
    checkModel("\x00\xFF"sv, "\x01\x00"sv, kNoOrigin, "  100h    00h    01h\n  101h    FFh    00h\n");
    checkModel("ABC", "@B", kNoOrigin, "  100h    41h    40h\nFile2 shorter than File1\n");
    checkModel("A", "B", 0, "    0h    41h    42h\n");
    checkModel("MZ\0\0\0\0\0\0\1\0\0\0\0\0\0\0A"sv, "A", 0x10, "");
    checkModel("A", "MZ"sv, kNoOrigin, "File2 shorter than File1\n");
    checkModel("AAB", "AAC", 0xFFFFFFFE, "    0h    42h    43h\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    std::uint32_t origin = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24;
    std::size_t firstLength = data[4] | data[5] << 8;
    std::string_view files(reinterpret_cast<const char*>(data) + 6, size - 6);
    firstLength = std::min(firstLength, files.size());
    check(files.substr(0, firstLength), files.substr(firstLength), origin);
    return 0;
}
