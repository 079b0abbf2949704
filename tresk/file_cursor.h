// SPDX-License-Identifier: BSD-2-Clause
// Sequential reader of one compared file: serves the bytes from `headerSize`
// on, `limit` of them, out of one buffer refilled a window at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace tresk {

// One less than 16 KiB, as the window has always been; every refill
// asks for exactly this many bytes.
inline constexpr std::uint32_t kCursorBufferSize = 16383;

// Reports a failed read of `name` after whatever was printed, and exits 1.
[[noreturn]] void failRead(const char* name);

struct FileCursor {
    // Obtains the buffer and positions `stream` at `headerSize`; reads nothing.
    // The stream should be unbuffered, so a refill is one read of the file.
    FileCursor(std::FILE* stream, std::uint32_t headerSize, std::uint32_t limit, const char* name);

    // The byte at `headerSize` + `position`, 0 to 255; at `position` >=
    // `limit` sets `atEnd` instead and returns -1.
    int nextByte()
    {
        if ((position < windowStart || position >= windowEnd) && windowEnd < limit)
            refill();
        if (position >= limit) {
            atEnd = true;
            ++position;
            return -1;
        }
        return buffer[position++ - windowStart];
    }

    // The bytes already in the buffer from `position` on, for the
    // comparison to scan in bulk; `skip` then passes over them.
    std::uint32_t bufferedCount() const
    {
        return position >= windowStart && position < windowEnd ? windowEnd - position : 0;
    }
    const unsigned char* bufferedBytes() const { return buffer.get() + (position - windowStart); }
    void skip(std::uint32_t count) { position += count; }

    void refill();

    std::FILE* stream;
    std::unique_ptr<unsigned char[]> buffer;
    std::uint32_t headerSize;
    std::uint32_t limit;
    std::uint32_t position = 0;
    std::uint32_t windowStart = 0;
    std::uint32_t windowEnd = 0;
    bool atEnd = false;
    const char* name;  // as typed, for the read-error message
};

}  // namespace tresk
