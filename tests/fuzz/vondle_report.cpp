// SPDX-License-Identifier: BSD-2-Clause
// Any bytes as the file vondle reports on: the header reader, the signature
// test and the whole report, without the listing and with it. The listing
// is checked against the entries read straight from the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exe_header.h"
#include "host.h"
#include "memory_file.h"
#include "output.h"
#include "report.h"

namespace {

using vondle::printReport;
using vondle::ReportInput;

// A listing of tens of thousands of lines takes milliseconds, and most
// mutated headers claim that many; above this count only the report
// without the listing is run, so the fuzzer keeps its pace. The loop is the
// same at any count.
constexpr int kLongestListing = 512;

std::string capturedReport(const ReportInput& input, std::FILE* stream)
{
    std::string report;
    captureOutput(&report);
    printReport(input, stream);
    captureOutput(nullptr);
    return report;
}

unsigned byteAt(std::string_view file, std::size_t offset)
{
    return offset < file.size() ? static_cast<unsigned char>(file[offset]) : 0xFF;
}

unsigned wordAt(std::string_view file, std::size_t offset)
{
    return byteAt(file, offset) | byteAt(file, offset + 1) << 8;
}

// The listing as the file's bytes give it: entry n at the table offset plus
// 4(n - 1), each byte past the end reading as FF; a count of 8000h and more
// is negative and lists nothing.
std::string expectedListing(std::string_view file)
{
    std::string listing = "\n\t\t\t    Locations\nRelocation Addresses:";
    int count = static_cast<std::int16_t>(wordAt(file, 6));
    std::size_t entryOffset = wordAt(file, 24);
    for (int n = 1; n <= count; ++n, entryOffset += 4) {
        unsigned offset = wordAt(file, entryOffset);
        unsigned segment = wordAt(file, entryOffset + 2);
        char line[64];
        std::snprintf(line, sizeof line, "\n\t\t\t%-4d: %04X:%04X - %05Xh", n, segment, offset,
                      segment * 16 + offset);
        listing += line;
    }
    return listing;
}

// The report on an MZ file, without the listing and with it; the second
// must be the first with the listing put in before its closing line end.
void checkReport(std::string_view file, std::FILE* stream, const ExeHeader& header)
{
    ReportInput input{"FUZZ", "FUZZ.EXE", fileLength(stream), header, false};
    std::string plain = capturedReport(input, stream);
    if (static_cast<std::int16_t>(wordAt(file, 6)) > kLongestListing)
        return;
    input.listRelocations = true;
    std::string listed = capturedReport(input, stream);

    std::string expected = plain;
    if (wordAt(file, 6) != 0)
        expected.insert(expected.size() - 1, expectedListing(file));
    if (listed != expected) {
        std::fprintf(stderr, "listing mismatch\n--- report:\n%s\n--- expected:\n%s\n",
                     listed.c_str(), expected.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view file(reinterpret_cast<const char*>(data), size);
    std::FILE* stream = openMemoryFile(file);
    ExeHeader header = readExeHeader(stream);
    if (std::ferror(stream))
        std::abort();
    bool startsWithMz = file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
    if (isMzHeader(header) != startsWithMz)
        std::abort();
    if (startsWithMz)
        checkReport(file, stream, header);
    std::fclose(stream);
    return 0;
}
