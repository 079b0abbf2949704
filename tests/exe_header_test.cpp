// SPDX-License-Identifier: BSD-2-Clause
// The MZ header record: how a word is read at the end of a file and after a
// failed read, what readExeHeader makes of short files, and the two values
// computed from header fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exe_header.h"
#include "program_runner.h"
#include "scripted_stream.h"

namespace {

// Puts the fields in file order, so index i is the word at byte 2 * i: the checksum, index 9,
// comes from bytes 18 and 19. One vector comparison then covers the whole header.
std::vector<std::uint16_t> fieldsInFileOrder(const ExeHeader& h)
{
    return {h.signature,          h.lastPageBytes,      h.pageCount, h.relocationCount,
            h.headerParagraphs,   h.minExtraParagraphs, h.maxExtraParagraphs,
            h.initialSs,          h.initialSp,          h.checksum,  h.initialIp,
            h.initialCs,          h.relocationTableOffset,           h.overlayNumber};
}

// Reads in a loop so that the order of the reads is fixed. The count may run past the end of the
// stream, which is how the tests see what follows the last byte.
std::vector<std::uint16_t> readWords(std::FILE* stream, std::size_t count)
{
    std::vector<std::uint16_t> result;
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(readWordLE(stream));
    return result;
}

// Parentheses, not braces: {14, 0xFFFF} would be a vector of two words. Tests copy it and
// overwrite the leading fields that their bytes do supply.
const std::vector<std::uint16_t> kAllFFFF(14, 0xFFFF);

}  // namespace

TEST(ReadWordLE, FoldsTheEndOfTheFileIntoTheWord)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::uint16_t> words;
    };
    // A byte past the end counts as 0xFF, so a lone 0x34 gives 0xFF34. The last word of each row
    // lies wholly past the end. The odd-length row needs an explicit length because its first byte
    // is zero.
    const Case cases[] = {
        {"low byte first", "\x34\x12", {0x1234, 0xFFFF}},
        {"high byte past the end", "\x34", {0xFF34, 0xFFFF}},
        {"empty file", "", {0xFFFF, 0xFFFF}},
        {"odd length", std::string("\x00\x80\x7F", 3), {0x8000, 0xFF7F, 0xFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedStream stream = openScriptedStream(c.bytes);
        EXPECT_EQ(readWords(stream.get(), c.words.size()), c.words);
    }
}

TEST(ReadWordLE, EndOfFileIsNoErrorAndRepositioningReadsTrueBytesAgain)
{
    ScriptedStream stream = openScriptedStream("\x34\x12");
    EXPECT_EQ(readWords(stream.get(), 2), (std::vector<std::uint16_t>{0x1234, 0xFFFF}));
    // fseek clears the end-of-file indicator that the second word set.
    ASSERT_EQ(std::fseek(stream.get(), 0, SEEK_SET), 0);
    EXPECT_EQ(readWordLE(stream.get()), 0x1234);
}

TEST(ReadWordLE, EveryWordReadsFFFFFromTheFailingReadOn)
{
    // Reads fail from byte offset 2 on, so only the first word arrives whole.
    ScriptedStream stream = openScriptedStream("\x34\x12\x78\x56\xBC\x9A", 2);
    EXPECT_EQ(readWords(stream.get(), 3), (std::vector<std::uint16_t>{0x1234, 0xFFFF, 0xFFFF}));
    // The error state outlives a repositioning, though the bytes there
    // could now be read.
    ASSERT_EQ(std::fseek(stream.get(), 0, SEEK_SET), 0);
    // fseek leaves the error indicator set; rewind would clear it and defeat this check.
    EXPECT_EQ(readWordLE(stream.get()), 0xFFFF);
    ASSERT_EQ(std::fseek(stream.get(), 4, SEEK_SET), 0);
    EXPECT_EQ(readWordLE(stream.get()), 0xFFFF);
}

TEST(ReadWordLE, AFailingHighByteSpoilsTheWholeWord)
{
    // The low byte 0x34 arrives and the read at offset 1 fails. At a plain end of file the word
    // would be 0xFF34; after an error the low byte is dropped too.
    ScriptedStream stream = openScriptedStream("\x34\x12", 1);
    EXPECT_EQ(readWordLE(stream.get()), 0xFFFF);
}

TEST(ExeHeader, ReadsTheFourteenWordsInFileOrderAndStopsAtByte28)
{
    // No byte value occurs twice, so a swapped field or byte order shows up in the comparison.
    HeaderFields fields{0x5A4D, 0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C,
                        0x0D0E, 0x0F10, 0x1112, 0x1314, 0x1516, 0x1718, 0x191A};
    ScriptedStream stream = openScriptedStream(headerBytes(fields) + "\xAA\xBB");
    ExeHeader header = readExeHeader(stream.get());
    EXPECT_EQ(fieldsInFileOrder(header),
              (std::vector<std::uint16_t>{0x5A4D, 0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C,
                                          0x0D0E, 0x0F10, 0x1112, 0x1314, 0x1516, 0x1718,
                                          0x191A}));
    EXPECT_TRUE(isMzHeader(header));
    EXPECT_EQ(std::ftell(stream.get()), 28);
    EXPECT_EQ(std::getc(stream.get()), 0xAA);
}

TEST(ExeHeader, ShortFilesGiveFFFFForMissingWordsAndFF00PlusALoneByte)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::uint16_t> fields;
        bool mz;
    };
    std::vector<std::uint16_t> onlyMz = kAllFFFF;
    onlyMz[0] = 0x5A4D;
    // Nine bytes are four whole words and the low byte of the fifth, hence 0xFF44 at index 4.
    std::vector<std::uint16_t> nineBytes = kAllFFFF;
    nineBytes[0] = 0x5A4D;
    nineBytes[1] = 0x0111;
    nineBytes[2] = 0x0222;
    nineBytes[3] = 0x0333;
    nineBytes[4] = 0xFF44;
    std::vector<std::uint16_t> swapped(14, 0);
    swapped[0] = 0x4D5A;
    std::vector<std::uint16_t> loneM = kAllFFFF;
    loneM[0] = 0xFF4D;
    // For "ZM", substr(2) drops the signature so that the swapped one takes its place; it reads as
    // 0x4D5A. The signature word alone decides `mz`: "MZ" with nothing after it still counts.
    const Case cases[] = {
        {"only MZ", "MZ", onlyMz, true},
        {"9 bytes", "MZ" + words({0x0111, 0x0222, 0x0333}) + "\x44", nineBytes, true},
        {"ZM", "ZM" + headerBytes({}).substr(2), swapped, false},
        {"M", "M", loneM, false},
        {"empty", "", kAllFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedStream stream = openScriptedStream(c.bytes);
        ExeHeader header = readExeHeader(stream.get());
        EXPECT_EQ(fieldsInFileOrder(header), c.fields);
        EXPECT_EQ(isMzHeader(header), c.mz);
        // At byte 28, or at the end of a shorter file.
        EXPECT_EQ(std::ftell(stream.get()), std::min<long>(static_cast<long>(c.bytes.size()), 28));
    }
}

TEST(ExeHeader, AFailedReadLeavesFFFFInThatFieldAndEveryLaterOne)
{
    // After the signature each field holds its own index.
    std::string bytes = headerBytes({0x5A4D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    ScriptedStream failingAtOnce = openScriptedStream(bytes, 0);
    EXPECT_EQ(fieldsInFileOrder(readExeHeader(failingAtOnce.get())), kAllFFFF);

    // Offset 19 is the high byte of word 9, so words 0 to 8 survive and the checksum is lost
    // although its low byte was read.
    ScriptedStream failingInTheChecksum = openScriptedStream(bytes, 19);
    std::vector<std::uint16_t> expected = kAllFFFF;
    for (std::uint16_t field = 0; field < 9; ++field)
        expected[field] = field == 0 ? 0x5A4D : field;
    EXPECT_EQ(fieldsInFileOrder(readExeHeader(failingInTheChecksum.get())), expected);
}

TEST(ExeHeader, RelocationEntryIsOffsetThenSegment)
{
    ScriptedStream stream = openScriptedStream(words({0x0010, 0x1234}));
    RelocationEntry entry = readRelocationEntry(stream.get());
    EXPECT_EQ(entry.offset, 0x0010);
    EXPECT_EQ(entry.segment, 0x1234);
}

TEST(ExeHeader, HeaderSizeBytesIsExactIn32Bits)
{
    EXPECT_EQ(headerSizeBytes(0), 0u);
    EXPECT_EQ(headerSizeBytes(0x20), 0x200u);
    // 0x1000 paragraphs of 16 bytes is the first size that no longer fits in 16 bits.
    EXPECT_EQ(headerSizeBytes(0x1000), 0x10000u);
    EXPECT_EQ(headerSizeBytes(0xFFFF), 0xFFFF0u);
}

TEST(ExeHeader, LinearAddressIsExactIn32Bits)
{
    struct Case {
        std::uint16_t segment, offset;
        std::uint32_t address;
    };
    // The address is segment * 16 + offset: 0x0012 * 16 + 0x0034 = 0x154. FFFF:FFFF gives
    // 0x10FFEF, above 20 bits, and must not wrap to 0xFFEF.
    const Case cases[] = {
        {0x0012, 0x0034, 0x154},   {0x1234, 0x0005, 0x12345}, {0x8000, 0x0000, 0x80000},
        {0xFFFF, 0xFFFF, 0x10FFEF}, {0x0000, 0xFFFF, 0xFFFF},  {0xF000, 0xFFFF, 0xFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linearAddress(c.segment, c.offset), c.address)
            << std::hex << c.segment << ":" << c.offset;
}
