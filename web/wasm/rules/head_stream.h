// SPDX-License-Identifier: BSD-2-Clause
// A file's first bytes, handed over by the page, as a stream the programs'
// own readers take: it reads as the file would up to the bytes given and
// ends where the file ends, so a byte past the end counts as the programs
// count it. A read that needs a byte the page did not give fails instead
// (the stream's error state), rather than pass for the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Null when no stream can be made (out of memory). `bytes` must outlive
// the stream; close it with std::fclose.
std::FILE* openHeadStream(const unsigned char* bytes, std::size_t size, std::uint64_t fileLength);
