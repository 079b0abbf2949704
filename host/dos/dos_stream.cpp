// SPDX-License-Identifier: BSD-2-Clause
#include "dos_stream.h"

#include <cerrno>
#include <cstring>

#include "dos_calls.h"

DosStream dosStandardOutput{1, true, true, false, 0, 0, nullptr};
DosStream dosStandardError{2, true, true, false, 0, 0, nullptr};

// tresk reads two files and vondle one; a spare for good measure.
static DosStream inputStreams[3];
static unsigned char inputBuffers[3][kStreamBufferSize];
static int lastWriteError;

DosStream* streamOnHandle(std::uint16_t handle)
{
    for (int i = 0; i < 3; ++i) {
        if (!inputStreams[i].inUse) {
            inputStreams[i] = DosStream{handle, true, false, false, 0, 0, inputBuffers[i]};
            return &inputStreams[i];
        }
    }
    return nullptr;
}

// One read of at most `count` bytes; 0 at the end of the file or after an
// error, which stays set.
static std::uint16_t readHandle(DosStream* stream, void* to, std::uint16_t count)
{
    std::uint16_t delivered = 0;
    if (stream->error || !dosRead(stream->handle, to, count, delivered)) {
        stream->error = true;
        return 0;
    }
    return delivered;
}

int streamGetc(DosStream* stream)
{
    unsigned char byte;
    if (stream->unbuffered)
        return readHandle(stream, &byte, 1) == 1 ? byte : -1;
    if (stream->next == stream->end) {
        stream->next = 0;
        stream->end = readHandle(stream, stream->buffer, kStreamBufferSize);
        if (stream->end == 0)
            return -1;
    }
    return stream->buffer[stream->next++];
}

std::size_t streamRead(void* to, std::size_t size, std::size_t count, DosStream* stream)
{
    if (size == 0 || count == 0)
        return 0;
    unsigned char* bytes = static_cast<unsigned char*>(to);
    std::size_t wanted = size * count;
    std::size_t done = 0;
    // Buffered bytes first, then straight from the file into the caller's
    // memory in one read: nothing in the program's one segment is as long
    // as 64 KiB, and DOS reads a file in full up to its end.
    std::size_t buffered = stream->end - stream->next;
    if (buffered > 0) {
        done = buffered < wanted ? buffered : wanted;
        std::memcpy(bytes, stream->buffer + stream->next, done);
        stream->next = static_cast<std::uint16_t>(stream->next + done);
    }
    if (done < wanted)
        done += readHandle(stream, bytes + done, static_cast<std::uint16_t>(wanted - done));
    return done / size;
}

// Writes the `count` bytes of a block as they are; false when DOS wrote
// fewer.
static bool writeBlock(DosStream* stream, const char* data, std::uint16_t count)
{
    // A write of 0 bytes would cut the file short: never asked for.
    if (count == 0)
        return true;
    std::uint16_t written = 0;
    if (!dosWrite(stream->handle, data, count, written))
        lastWriteError = EIO;
    else if (written < count)
        lastWriteError = ENOSPC;
    else
        return true;
    stream->error = true;
    return false;
}

// Text mode: each "\n" leaves as CR LF, gathered into blocks so that a line
// end costs no write of its own.
std::size_t streamWrite(const void* from, std::size_t size, std::size_t count, DosStream* stream)
{
    const char* text = static_cast<const char*>(from);
    std::size_t length = size * count;
    char block[256];
    std::size_t used = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (used >= sizeof block - 1) {
            if (!writeBlock(stream, block, static_cast<std::uint16_t>(used)))
                return 0;
            used = 0;
        }
        if (text[i] == '\n')
            block[used++] = '\r';
        block[used++] = text[i];
    }
    return writeBlock(stream, block, static_cast<std::uint16_t>(used)) ? count : 0;
}

int streamSeek(DosStream* stream, long offset, int whence)
{
    // A position relative to the read position counts from the byte the
    // caller would read next, not from the end of the buffer.
    if (whence == 1)
        offset -= stream->end - stream->next;
    stream->next = stream->end = 0;
    std::uint32_t position;
    if (!stream->error &&
        !dosSeek(stream->handle, static_cast<std::uint8_t>(whence), static_cast<std::int32_t>(offset),
                 position))
        stream->error = true;
    return stream->error ? -1 : 0;
}

std::uint32_t streamLength(DosStream* stream)
{
    std::uint32_t here = 0, length = 0, back;
    if (!dosSeek(stream->handle, 1, 0, here) || !dosSeek(stream->handle, 2, 0, length) ||
        !dosSeek(stream->handle, 0, static_cast<std::int32_t>(here), back))
        stream->error = true;
    return length;
}

void streamSetUnbuffered(DosStream* stream, bool unbuffered) { stream->unbuffered = unbuffered; }

bool streamError(const DosStream* stream) { return stream->error; }

int streamClose(DosStream* stream)
{
    if (stream == &dosStandardOutput || stream == &dosStandardError)
        return stream->error ? -1 : 0;
    bool closed = dosClose(stream->handle);
    stream->inUse = false;
    return closed ? 0 : -1;
}

int streamWriteError() { return lastWriteError ? lastWriteError : EIO; }
