// SPDX-License-Identifier: BSD-2-Clause
#include "scan.h"

#include <bit>
#include <cstring>

namespace tresk {
namespace {

std::uint64_t loadWord(const unsigned char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Equal bytes are passed over a chunk at a time, by the C library's
// memcmp where it compares a vector or a string instruction at a time
// (glibc, mingw's, the DOS host's), and where it goes byte by byte
// (emscripten's) by the loop below: vectors of 16 bytes, their XORs ORed
// together, each a register of the machine's vector unit where it has one
// (WebAssembly SIMD, SSE2, NEON) and a pair of words elsewhere.
#ifdef DRAVELIN_SCAN_BY_VECTORS
constexpr std::uint32_t kChunkBytes = 128;

typedef std::uint64_t Vector __attribute__((vector_size(16)));

bool equalChunk(const unsigned char* a, const unsigned char* b)
{
    Vector difference{};
    for (std::uint32_t k = 0; k < kChunkBytes; k += sizeof(Vector)) {
        Vector vectorA, vectorB;
        std::memcpy(&vectorA, a + k, sizeof(Vector));
        std::memcpy(&vectorB, b + k, sizeof(Vector));
        difference |= vectorA ^ vectorB;
    }
    return (difference[0] | difference[1]) == 0;
}
#else
constexpr std::uint32_t kChunkBytes = 1024;

bool equalChunk(const unsigned char* a, const unsigned char* b)
{
    return std::memcmp(a, b, kChunkBytes) == 0;
}
#endif

// Where the first byte in memory order lies in the XOR of two words that
// differ: in the low byte of a little-endian word, the high byte of a
// big-endian one.
std::uint32_t firstDifferingByte(std::uint64_t difference)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint32_t>(std::countr_zero(difference) / 8);
    else
        return static_cast<std::uint32_t>(std::countl_zero(difference) / 8);
}

}  // namespace

std::uint32_t equalPrefixLength(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    std::uint32_t i = 0;
    while (n - i >= kChunkBytes && equalChunk(a + i, b + i))
        i += kChunkBytes;
    // A host of neither byte order takes the rest byte by byte.
    if constexpr (std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big) {
        for (; n - i >= 8; i += 8) {
            std::uint64_t difference = loadWord(a + i) ^ loadWord(b + i);
            if (difference != 0)
                return i + firstDifferingByte(difference);
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace tresk
