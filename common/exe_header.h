// SPDX-License-Identifier: BSD-2-Clause
// The MZ executable header as both programs read it: fourteen little-endian
// words at the start of the file, and the 4-byte relocation entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>

inline constexpr std::uint16_t kMzSignature = 0x5A4D;  // "MZ" in file order

struct ExeHeader {
    std::uint16_t signature;
    std::uint16_t lastPageBytes;
    std::uint16_t pageCount;
    std::uint16_t relocationCount;
    std::uint16_t headerParagraphs;
    std::uint16_t minExtraParagraphs;
    std::uint16_t maxExtraParagraphs;
    std::uint16_t initialSs;
    std::uint16_t initialSp;
    std::uint16_t checksum;
    std::uint16_t initialIp;
    std::uint16_t initialCs;
    std::uint16_t relocationTableOffset;
    std::uint16_t overlayNumber;
};

// The header's words in the order the file holds them, from offset 0: the
// order readExeHeader reads them in and the places they are found at.
inline constexpr std::uint16_t ExeHeader::*kHeaderWords[] = {
    &ExeHeader::signature,        &ExeHeader::lastPageBytes,      &ExeHeader::pageCount,
    &ExeHeader::relocationCount,  &ExeHeader::headerParagraphs,   &ExeHeader::minExtraParagraphs,
    &ExeHeader::maxExtraParagraphs, &ExeHeader::initialSs,        &ExeHeader::initialSp,
    &ExeHeader::checksum,         &ExeHeader::initialIp,          &ExeHeader::initialCs,
    &ExeHeader::relocationTableOffset, &ExeHeader::overlayNumber,
};

// The fixed part of the header: 28 bytes.
inline constexpr std::uint32_t kFixedPartSize = 2 * std::size(kHeaderWords);
static_assert(sizeof(ExeHeader) == kFixedPartSize, "every word of the record is in kHeaderWords");

// The file offset of one of the header's words.
constexpr std::uint32_t headerWordOffset(std::uint16_t ExeHeader::*word)
{
    std::uint32_t offset = 0;
    while (offset < kFixedPartSize && kHeaderWords[offset / 2] != word)
        offset += 2;
    return offset;
}

struct RelocationEntry {
    std::uint16_t offset;
    std::uint16_t segment;
};

// Never fails: a byte past the end of the file counts as 0xFF, and once the
// stream is in its error state every word reads 0xFFFF.
std::uint16_t readWordLE(std::FILE* stream);
ExeHeader readExeHeader(std::FILE* stream);
RelocationEntry readRelocationEntry(std::FILE* stream);

inline bool isMzHeader(const ExeHeader& header) { return header.signature == kMzSignature; }

inline std::uint32_t headerSizeBytes(std::uint16_t headerParagraphs)
{
    return std::uint32_t{headerParagraphs} * 16;
}

inline std::uint32_t linearAddress(std::uint16_t segment, std::uint16_t offset)
{
    return std::uint32_t{segment} * 16 + offset;
}

// The file's length as the header sizes it: pageCount pages of 512 bytes,
// the last of them holding lastPageBytes when that is not 0. Negative for
// no pages and a partial last one.
inline std::int64_t sizedFileLength(const ExeHeader& header)
{
    std::int64_t pages = std::int64_t{header.pageCount} * 512;
    return header.lastPageBytes == 0 ? pages : pages - 512 + header.lastPageBytes;
}
