// SPDX-License-Identifier: BSD-2-Clause
#include "exe_header.h"

// Decodes the header and relocation entries one byte at a time from the stream's current position,
// which each read advances, so the caller must seek first.
static unsigned readByteOrFF(std::FILE* stream)
{
    int byte = std::getc(stream);
    return byte == EOF ? 0xFF : static_cast<unsigned>(byte);
}

std::uint16_t readWordLE(std::FILE* stream)
{
    unsigned low = readByteOrFF(stream);
    // Separate statements fix the order of the two reads; bytes 4D 5A give 0x5A4D.
    unsigned high = readByteOrFF(stream);
    if (std::ferror(stream))
        return 0xFFFF;
    return static_cast<std::uint16_t>(low | high << 8);
}

ExeHeader readExeHeader(std::FILE* stream)
{
    ExeHeader header;
    for (std::uint16_t ExeHeader::*word : kHeaderWords)
        header.*word = readWordLE(stream);
    return header;
}

RelocationEntry readRelocationEntry(std::FILE* stream)
{
    RelocationEntry entry;
    entry.offset = readWordLE(stream);
    entry.segment = readWordLE(stream);
    return entry;
}
