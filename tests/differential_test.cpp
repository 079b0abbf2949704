// SPDX-License-Identifier: BSD-2-Clause
// compareFiles takes the pairs that both cursors already hold in bulk and
// formats its rows by hand. Here it runs beside the comparison written the
// plain way, one nextByte pair at a time with printf-formatted rows, on
// generated pairs of files, and the two reports must agree byte for byte.
// Built as the web build's comparison is, it also keeps the table of
// differing blocks (web/wasm/program/difference_blocks.h), which must agree
// with the blocks found here pair by pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "compare.h"
#ifdef DRAVELIN_RECORD_BLOCKS
#include "difference_blocks.h"
#endif
#include "file_cursor.h"
#include "host.h"
#include "output.h"
#include "program_runner.h"

namespace {

using tresk::compareFiles;
using tresk::FileCursor;

// The comparison loop exactly as it is defined, pair by pair.
void referenceCompare(FileCursor& first, FileCursor& second, std::uint32_t displayOrigin)
{
    int lastDelta = 0;
    bool headingPrinted = false;
    for (;;) {
        if (first.atEnd)
            break;
        int b1 = first.nextByte();
        if (first.atEnd)
            break;
        int b2 = second.nextByte();
        if (second.atEnd) {
            outString("File2 shorter than File1\n");
            return;
        }
        if (b1 == b2)
            continue;
        int delta = b2 - b1;
        if (!headingPrinted) {
            outString("\nAddress  File1  File2");
            outString("\n-------  -----  -----\n");
            headingPrinted = true;
        }
        if (delta == lastDelta)
            continue;
        std::uint32_t address = (first.position - 1) + displayOrigin;
        char row[64];
        int length = std::snprintf(row, sizeof row, "%5lXh    %02Xh    %02Xh\n",
                                   static_cast<unsigned long>(address), static_cast<unsigned>(b1),
                                   static_cast<unsigned>(b2));
        outText(row, static_cast<std::size_t>(length));
        lastDelta = delta;
    }
    second.nextByte();
    if (!second.atEnd)
        outString("File1 shorter than File2\n");
}

#ifdef DRAVELIN_RECORD_BLOCKS
// The table of the last comparison that kept one.
std::vector<std::uint32_t> publishedStarts;
std::vector<std::uint8_t> publishedFlags;
#endif

// Two files; each cursor starts behind its file's header bytes.
struct FilePair {
    std::string name;  // the generator and its seed, to reproduce a failure
    std::string first;
    std::string second;
    std::uint32_t firstHeader = 0;
    std::uint32_t secondHeader = 0;
};

using Comparison = void (*)(FileCursor&, FileCursor&, std::uint32_t);

std::FILE* openUnbuffered(const std::string& path)
{
    std::FILE* stream = openRegularFile(path.c_str());
    if (stream)
        std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// The report of `compare` on the pair's files, as the program sets them up.
std::string reportOf(Comparison compare, const ScratchDir& dir, const FilePair& pair,
                     std::uint32_t displayOrigin)
{
    std::FILE* firstStream = openUnbuffered(dir.file("first"));
    std::FILE* secondStream = openUnbuffered(dir.file("second"));
    if (!firstStream || !secondStream) {
        ADD_FAILURE() << "cannot open the files of " << pair.name;
        return {};
    }
    FileCursor first(firstStream, pair.firstHeader,
                     static_cast<std::uint32_t>(pair.first.size()) - pair.firstHeader, "first");
    FileCursor second(secondStream, pair.secondHeader,
                      static_cast<std::uint32_t>(pair.second.size()) - pair.secondHeader, "second");
    std::string report;
    captureOutput(&report);
    compare(first, second, displayOrigin);
    captureOutput(nullptr);
    std::fclose(firstStream);
    std::fclose(secondStream);
    return report;
}

#ifdef DRAVELIN_RECORD_BLOCKS
// The table of blocks as defined, from the pair's compared bytes one by one.
void expectSameBlocks(const FilePair& pair)
{
    using Blocks = tresk::DifferenceBlocks;
    const std::size_t interval = Blocks::kIntervalBytes;
    std::size_t compared = std::min(pair.first.size() - pair.firstHeader, pair.second.size() - pair.secondHeader);
    auto differs = [&](std::size_t at) {
        return pair.first[pair.firstHeader + at] != pair.second[pair.secondHeader + at];
    };
    std::vector<std::uint32_t> starts(compared / interval + 2, 0);
    std::vector<std::uint8_t> flags(starts.size(), 0);
    std::uint32_t count = 0;
    for (std::size_t at = 0; at < compared; ++at) {
        std::size_t entry = at / interval;
        if (at % interval == 0) {
            starts[entry] = count;
            // The page reads these bits as 1 and 2 (web/compare/difference-blocks.js).
            flags[entry] = at > 0 && differs(at - 1) && differs(at) ? 1 : 0;
            flags[entry] |= 2;
        }
        if (!differs(at))
            flags[entry] &= ~2;
        if (differs(at) && (at == 0 || !differs(at - 1)))
            ++count;
    }
    for (std::size_t entry = (compared + interval - 1) / interval; entry < starts.size(); ++entry)
        starts[entry] = count;
    EXPECT_EQ(publishedStarts, starts) << pair.name << ": the blocks begun before each interval";
    EXPECT_EQ(publishedFlags, flags) << pair.name << ": each interval's flags";
}
#endif

// Four digit counts and a wrap: 0 and 0x100 are the program's own origins,
// 0xFFF000 crosses into seven digits, 0xFFFFFFF0 wraps to 0 at index 16.
constexpr std::uint32_t kOrigins[] = {0, 0x100, 0xFFF000, 0xFFFFFFF0};

void expectSameReports(const std::vector<FilePair>& pairs)
{
    ScratchDir dir;
    for (const FilePair& pair : pairs) {
        dir.write("first", pair.first);
        dir.write("second", pair.second);
        for (std::uint32_t origin : kOrigins) {
            std::string expected = reportOf(referenceCompare, dir, pair, origin);
            std::string actual = reportOf(compareFiles, dir, pair, origin);
#ifdef DRAVELIN_RECORD_BLOCKS
            if (origin == kOrigins[0])
                expectSameBlocks(pair);
#endif
            if (actual == expected)
                continue;
            std::size_t at = 0;
            while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
                ++at;
            std::size_t from = at < 80 ? 0 : at - 80;
            ADD_FAILURE() << pair.name << ", origin 0x" << std::hex << origin << std::dec
                          << ": reports differ from byte " << at << " (expected "
                          << expected.size() << " bytes, got " << actual.size() << ")\n"
                          << "expected: ..." << expected.substr(from, 160) << "\n"
                          << "got:      ..." << actual.substr(from, 160);
        }
    }
}

// Bytes from a fixed seed. The engine's output is fully defined, unlike
// the standard distributions, so a seed gives the same bytes everywhere.
std::string randomBytes(std::mt19937& random, std::size_t count)
{
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A nonzero change, so the byte differs; the delta is anything from -255 to 255.
void changeByte(std::string& bytes, std::size_t at, std::mt19937& random)
{
    bytes[at] = static_cast<char>(bytes[at] + 1 + random() % 255);
}

std::string named(const std::string& what, unsigned seed)
{
    return what + " (seed " + std::to_string(seed) + ")";
}

TEST(DifferentialTest, ReferenceLoopGivesTheDocumentedReport)
{
    // The oracle itself, on one documented case: deltas +1 and -255 differ.
    ScratchDir dir;
    FilePair pair{"00 FF against 01 00", std::string("\x00\xFF", 2), std::string("\x01\x00", 2)};
    dir.write("first", pair.first);
    dir.write("second", pair.second);
    EXPECT_EQ(reportOf(referenceCompare, dir, pair, 0x100),
              "\nAddress  File1  File2\n-------  -----  -----\n"
              "  100h    00h    01h\n  101h    FFh    00h\n");
}

TEST(DifferentialTest, IndependentRandomBytes)
{
    // Nearly every pair differs and nearly every one prints a row.
    std::vector<FilePair> pairs;
    unsigned seed = 100;
    for (std::size_t size : {1u, 2u, 15u, 16382u, 16383u, 16384u, 16385u, 3u * 16383u, 100000u}) {
        std::mt19937 random(++seed);
        pairs.push_back({named("random, " + std::to_string(size) + " bytes", seed),
                         randomBytes(random, size), randomBytes(random, size)});
    }
    expectSameReports(pairs);
}

TEST(DifferentialTest, EqualFilesWithSparseDifferences)
{
    // Many equal bytes between differences, the bulk path's own case;
    // the large pair reaches addresses of six hexadecimal digits.
    std::vector<FilePair> pairs;
    for (unsigned seed = 200; seed < 206; ++seed) {
        std::mt19937 random(seed);
        std::size_t size = seed == 205 ? 0x118000 : 5 * 16383 + 77;
        std::string first = randomBytes(random, size);
        std::string second = first;
        for (int change = 0; change < 40; ++change)
            changeByte(second, random() % size, random);
        pairs.push_back({named("sparse differences", seed), first, second});
    }
    {
        // Every distance from 1 to 2100 between neighbouring differences, so
        // a difference lands on each offset of the scan's chunks and words.
        std::mt19937 random(207);
        std::string first = randomBytes(random, 2100 * 2101 / 2 + 1);
        std::string second = first;
        std::size_t at = 0;
        for (std::size_t gap = 1; gap <= 2100; ++gap) {
            at += gap;
            changeByte(second, at, random);
        }
        pairs.push_back({named("differences at every distance", 207), first, second});
    }
    {
        std::mt19937 random(206);
        std::string same = randomBytes(random, 3 * 16383 + 1);
        pairs.push_back({named("identical", 206), same, same});
    }
    expectSameReports(pairs);
}

TEST(DifferentialTest, OneDifferenceAtEachPlaceOfTheScan)
{
    // The scan takes the equal bytes after each difference in chunks and
    // in words: one difference at every position of the first 520 bytes
    // of a window, and of the last 520 before its end and the file's,
    // lands at each byte of a word and of a chunk of either scan, with a
    // rest of each length behind it. The second window starts 16383 bytes
    // in, an odd offset. The first byte differs too, so a scan that stopped
    // short on an equal byte would print a row for it.
    const std::size_t size = 2 * 16383 + 700;
    std::mt19937 random(700);
    std::string first = randomBytes(random, size);
    std::string firstChanged = first;
    changeByte(firstChanged, 0, random);
    std::vector<std::size_t> places;
    for (std::size_t at = 1; at <= 520; ++at) {
        places.push_back(at);
        places.push_back(16383 - 520 + at);
        places.push_back(16383 + at - 1);
        places.push_back(size - 520 + at - 1);
    }
    std::vector<FilePair> pairs;
    for (std::size_t at : places) {
        std::string second = firstChanged;
        changeByte(second, at, random);
        pairs.push_back({named("differences at 0 and " + std::to_string(at), 700), first, second});
    }
    expectSameReports(pairs);
}

TEST(DifferentialTest, EqualFilesOfEveryShortLength)
{
    // Lengths 0 to 600: a rest of every length behind the last whole chunk
    // and word, equal, with its last byte changed, and with its first byte
    // changed too.
    std::vector<FilePair> pairs;
    std::mt19937 random(701);
    std::string bytes = randomBytes(random, 600);
    for (std::size_t length = 0; length <= 600; ++length) {
        std::string first = bytes.substr(0, length);
        pairs.push_back({named("equal, " + std::to_string(length) + " bytes", 701), first, first});
        if (length == 0)
            continue;
        std::string second = first;
        changeByte(second, length - 1, random);
        pairs.push_back({named("last of " + std::to_string(length) + " bytes changed", 701), first,
                         second});
        if (length < 2)
            continue;
        changeByte(second, 0, random);
        pairs.push_back({named("first and last of " + std::to_string(length) + " bytes changed", 701),
                         first, second});
    }
    expectSameReports(pairs);
}

TEST(DifferentialTest, DifferencesAtWindowEdges)
{
    // A window holds 16383 bytes; the bulk scan ends at every edge.
    const std::size_t size = 4 * 16383 + 3;
    const std::vector<std::size_t> edges = {0,     1,     16381, 16382, 16383, 16384, 16385, 32765,
                                            32766, 32767, 32768, 49148, 49149, 49150, 65532, 65534};
    std::vector<FilePair> pairs;
    unsigned seed = 300;
    std::mt19937 random(seed);
    std::string first = randomBytes(random, size);
    for (std::size_t at : edges) {
        std::string second = first;
        changeByte(second, at, random);
        pairs.push_back({named("one difference at " + std::to_string(at), seed), first, second});
    }
    std::string allEdges = first;
    for (std::size_t at : edges)
        changeByte(allEdges, at, random);
    pairs.push_back({named("a difference at every edge", seed), first, allEdges});

    // Blocks across an edge, with one delta and with changing ones.
    std::string sameDelta = first;
    std::string newDeltas = first;
    for (std::size_t at = 16380; at < 16387; ++at) {
        sameDelta[at] = static_cast<char>(first[at] + 7);
        newDeltas[at] = static_cast<char>(first[at] + 1 + at % 3);
    }
    pairs.push_back({named("one delta across an edge", seed), first, sameDelta});
    pairs.push_back({named("new deltas across an edge", seed), first, newDeltas});

    // A block over two whole intervals that ends inside the next, then
    // others: the intervals a block covers, before the last block.
    std::string longRun = first;
    for (std::size_t at = 4000; at < 13000; ++at)
        changeByte(longRun, at, random);
    for (std::size_t at = 20000; at < 20010; ++at)
        changeByte(longRun, at, random);
    pairs.push_back({named("a block over whole intervals, then others", seed), first, longRun});
    expectSameReports(pairs);
}

TEST(DifferentialTest, DifferentLengths)
{
    // Which file ends first, and where: empty, at a window edge, mid-window,
    // with differences before the end.
    struct Lengths {
        std::size_t first;
        std::size_t second;
    };
    const Lengths lengths[] = {{0, 0},         {0, 1},         {1, 0},         {0, 16384},
                               {16383, 16384}, {16384, 16383}, {16383, 32766}, {32767, 32766},
                               {100, 50},      {50, 100},      {16382, 16383}, {49149, 49150}};
    std::vector<FilePair> pairs;
    unsigned seed = 400;
    for (const Lengths& length : lengths) {
        std::mt19937 random(++seed);
        std::string longer = randomBytes(random, std::max(length.first, length.second));
        std::string first = longer.substr(0, length.first);
        std::string second = longer.substr(0, length.second);
        std::string what = std::to_string(length.first) + " against " + std::to_string(length.second);
        pairs.push_back({named(what + " bytes, equal prefix", seed), first, second});
        std::size_t shorter = std::min(length.first, length.second);
        if (shorter == 0)
            continue;
        changeByte(second, shorter - 1, random);
        changeByte(second, random() % shorter, random);
        pairs.push_back({named(what + " bytes, differences before the end", seed), first, second});
    }
    expectSameReports(pairs);
}

TEST(DifferentialTest, RepeatingDeltas)
{
    // A row only where the delta changes; delta +1 and -255 (0xFF against
    // 0x00) are different deltas although they agree modulo 256.
    std::vector<FilePair> pairs;
    for (unsigned seed = 500; seed < 503; ++seed) {
        std::mt19937 random(seed);
        std::size_t size = 3 * 16383 + 11;
        std::string first = randomBytes(random, size);
        std::string plusOne = first;
        std::string fewDeltas = first;
        int delta = 1;
        for (std::size_t at = 0; at < size; ++at) {
            if (random() % 4 != 0)
                plusOne[at] = static_cast<char>(first[at] + 1);
            if (random() % 5000 == 0)
                delta = 1 + static_cast<int>(random() % 3);
            if (random() % 3 == 0)
                fewDeltas[at] = static_cast<char>(first[at] + delta);
        }
        pairs.push_back({named("plus one modulo 256 in most bytes", seed), first, plusOne});
        pairs.push_back({named("a few deltas, each held over thousands of bytes", seed), first, fewDeltas});
    }
    std::string lowBytes(40000, '\0');
    std::string highBytes(40000, '\xFF');
    pairs.push_back({"0xFF against 0x00 and back", highBytes, lowBytes});
    std::string alternating = lowBytes;
    for (std::size_t at = 0; at < alternating.size(); at += 2)
        alternating[at] = '\xFF';
    pairs.push_back({"deltas -255 and +255 alternating", alternating, highBytes.substr(0, 1) +
                                                                          alternating.substr(0, 39999)});
    expectSameReports(pairs);
}

TEST(DifferentialTest, HeaderSkips)
{
    // Positions count from each file's own header end, so the two files'
    // offsets differ while their windows still cover the same positions.
    struct Headers {
        std::uint32_t first;
        std::uint32_t second;
    };
    const Headers headers[] = {{512, 0}, {0, 512}, {0x20, 0x1200}, {16383, 16383}, {16384, 1}};
    std::vector<FilePair> pairs;
    unsigned seed = 600;
    for (const Headers& header : headers) {
        std::mt19937 random(++seed);
        std::string body = randomBytes(random, 3 * 16383 + 5);
        std::string changed = body;
        for (std::size_t at : {0u, 16382u, 16383u, 16384u, 30000u})
            changeByte(changed, at, random);
        std::string firstHeader = randomBytes(random, header.first);
        std::string secondHeader = randomBytes(random, header.second);
        std::string what = "headers " + std::to_string(header.first) + " and " +
                           std::to_string(header.second);
        pairs.push_back({named(what + ", equal bodies", seed), firstHeader + body,
                         secondHeader + body, header.first, header.second});
        pairs.push_back({named(what + ", differing bodies", seed), firstHeader + body,
                         secondHeader + changed, header.first, header.second});
        pairs.push_back({named(what + ", second body shorter", seed), firstHeader + body,
                         secondHeader + changed.substr(0, 16384), header.first, header.second});
    }
    // A file that is all header has nothing to compare.
    std::mt19937 random(++seed);
    std::string bytes = randomBytes(random, 700);
    pairs.push_back({named("first file all header", seed), bytes.substr(0, 512), bytes, 512, 0});
    pairs.push_back({named("second file all header", seed), bytes, bytes.substr(0, 512), 0, 512});
    expectSameReports(pairs);
}

}  // namespace

#ifdef DRAVELIN_RECORD_BLOCKS
void tresk::publishDifferenceBlocks(const DifferenceBlocks& blocks)
{
    publishedStarts = blocks.startsBefore;
    publishedFlags = blocks.flags;
}
#endif
