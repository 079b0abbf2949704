// SPDX-License-Identifier: BSD-2-Clause
// What the start-up learns of each input before the comparison: whether it
// is an MZ executable, how much header to skip, how many bytes take part.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

namespace tresk {

struct FileKind {
    bool isMz;
    std::uint32_t headerSize;  // the bytes skipped: 0 unless isMz
};

// Reads the signature and, for an MZ file, its header size from the start
// of `stream`; after a failed read the stream's error state says so.
FileKind readFileKind(std::FILE* stream);

// As readFileKind; a read error ends the run with the read-error message
// for `name`.
FileKind fileKindOf(std::FILE* stream, const char* name);

// How many of a file's `length` bytes lie behind its header: none when the
// header claims more than the file holds. No value for a file of 4 GiB or
// more, which is too large to compare.
std::optional<std::uint32_t> comparedCount(std::uint64_t length, std::uint32_t headerSize);

// comparedCount of the open file; a file too large ends the run ("File too
// large").
std::uint32_t comparedLength(std::FILE* stream, std::uint32_t headerSize, const char* name);

}  // namespace tresk
