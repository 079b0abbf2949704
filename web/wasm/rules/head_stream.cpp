// SPDX-License-Identifier: BSD-2-Clause
#include "head_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Owned by the stream: closeHead frees it, while the bytes stay the caller's.
struct Head {
    const unsigned char* bytes;
    std::uint64_t size;
    std::uint64_t fileLength;
    std::uint64_t position = 0;
};

// The file's end is tested before the end of the given bytes, so a head that holds the whole file
// finishes with 0, end of file, and not with an error.
ssize_t readHead(void* cookie, char* to, std::size_t wanted)
{
    Head& head = *static_cast<Head*>(cookie);
    if (head.position >= head.fileLength)
        return 0;
    if (head.position >= head.size)
        return -1;
    // A read that crosses the end of the given bytes returns what there is, and the next one
    // fails: with 64 of 1000 bytes given, a read at 60 gets 4.
    std::uint64_t count = std::min({std::uint64_t{wanted}, head.size - head.position,
                                    head.fileLength - head.position});
    std::memcpy(to, head.bytes + head.position, static_cast<std::size_t>(count));
    head.position += count;
    return static_cast<ssize_t>(count);
}

// Any place from 0 on may be sought, past the end too, as in a file.
int seekHead(void* cookie, off_t* offset, int whence)
{
    Head& head = *static_cast<Head*>(cookie);
    // SEEK_END counts from the file's full length, not from the bytes given.
    std::int64_t base = whence == SEEK_SET ? 0
                      : whence == SEEK_CUR ? static_cast<std::int64_t>(head.position)
                                           : static_cast<std::int64_t>(head.fileLength);
    std::int64_t place = base + *offset;
    if (place < 0)
        return -1;
    head.position = static_cast<std::uint64_t>(place);
    *offset = static_cast<off_t>(place);
    return 0;
}

int closeHead(void* cookie)
{
    delete static_cast<Head*>(cookie);
    return 0;
}

}  // namespace

std::FILE* openHeadStream(const unsigned char* bytes, std::size_t size, std::uint64_t fileLength)
{
    Head* head = new (std::nothrow) Head{bytes, size, fileLength};
    if (!head)
        return nullptr;
    std::FILE* stream = fopencookie(head, "r", {readHead, nullptr, seekHead, closeHead});
    // Without a stream closeHead will not run, so the Head is freed here.
    if (!stream)
        delete head;
    return stream;
}
