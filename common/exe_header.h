// SPDX-License-Identifier: BSD-2-Clause
// The MZ executable header as both programs read it: fourteen little-endian
// words at the start of the file, and the 4-byte relocation entries.
#pragma once

#include <cstdint>
#include <cstdio>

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
