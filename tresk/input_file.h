// SPDX-License-Identifier: BSD-2-Clause
// What the start-up learns of each input before the comparison: whether it
// is an MZ executable, how much header to skip, how many bytes take part.
#pragma once

#include <cstdint>
#include <cstdio>

struct FileKind {
    bool isMz;
    std::uint32_t headerSize;  // the bytes skipped: 0 unless isMz
};

// Reads the signature and, for an MZ file, its header size; a read error
// ends the run with the read-error message for `name`.
FileKind fileKindOf(std::FILE* stream, const char* name);

// The bytes behind the header; none when the header claims more than the
// file holds. A file of 4 GiB or more ends the run ("File too large").
std::uint32_t comparedLength(std::FILE* stream, std::uint32_t headerSize, const char* name);
