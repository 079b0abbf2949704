// SPDX-License-Identifier: BSD-2-Clause
#include "file_cursor.h"

#include <algorithm>
#include <new>

#include "output.h"

namespace tresk {

void failRead(const char* name)
{
    outFormat("\n\nRead error: %s\n", name);
    finish(1);
}

FileCursor::FileCursor(std::FILE* stream, std::uint32_t headerSize, std::uint32_t limit,
                       const char* name)
    : stream(stream),
      buffer(new (std::nothrow) unsigned char[kCursorBufferSize]),
      headerSize(headerSize),
      limit(limit),
      name(name)
{
    if (!buffer) {
        outString("\n\nOut of memory\n");
        finish(1);
    }
    if (std::fseek(stream, static_cast<long>(headerSize), SEEK_SET) != 0)
        failRead(name);
}

void FileCursor::refill()
{
    windowStart = windowEnd;
    std::size_t delivered = std::fread(buffer.get(), 1, kCursorBufferSize, stream);
    if (std::ferror(stream))
        failRead(name);
    // A read is cut short only by the end of the file: the file shrank after
    // its length was taken. The cursor then ends where the file's bytes end
    // rather than serve bytes that no read delivered.
    std::uint32_t wanted = std::min(limit - windowStart, kCursorBufferSize);
    std::uint32_t served = delivered < wanted ? static_cast<std::uint32_t>(delivered) : wanted;
    if (served < wanted)
        limit = windowStart + served;
    // A file that grew is still served only up to `limit`.
    windowEnd = windowStart + served;
}

}  // namespace tresk
