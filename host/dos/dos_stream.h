// SPDX-License-Identifier: BSD-2-Clause
// Streams over DOS file handles: what the programs do with std::FILE, for
// the DOS build. The files are read as they are; the only streams written,
// standard output and the error stream, are in text mode, where each "\n"
// leaves as CR LF.
#pragma once

#include <cstddef>
#include <cstdint>

struct DosStream {
    std::uint16_t handle;
    bool inUse;
    bool unbuffered;
    bool error;  // a read or write failed; it stays set
    std::uint16_t next;  // the next buffered byte
    std::uint16_t end;   // one past the last buffered byte
    unsigned char* buffer;  // kStreamBufferSize bytes; none for output
};

inline constexpr std::uint16_t kStreamBufferSize = 512;

extern DosStream dosStandardOutput;
extern DosStream dosStandardError;

// A binary stream reading `handle`, or null when every stream is taken.
DosStream* streamOnHandle(std::uint16_t handle);

int streamGetc(DosStream* stream);  // a byte, or -1 at the end or on error
std::size_t streamRead(void* to, std::size_t size, std::size_t count, DosStream* stream);
std::size_t streamWrite(const void* from, std::size_t size, std::size_t count, DosStream* stream);
// `whence` 0, 1, 2 as SEEK_SET, SEEK_CUR, SEEK_END; 0 on success. A seek
// that fails sets the stream's error: what is read next would come from
// the wrong place.
int streamSeek(DosStream* stream, long offset, int whence);
// The file's length; the read position is left where it was. When DOS
// cannot tell it, the stream's error is set.
std::uint32_t streamLength(DosStream* stream);
void streamSetUnbuffered(DosStream* stream, bool unbuffered);
bool streamError(const DosStream* stream);
// Closes the handle (not the standard ones) and frees the stream; -1 (EOF)
// when DOS refused, or for a standard stream whose error is set.
int streamClose(DosStream* stream);

// The error code of the last failed write: ENOSPC for a full disk, EIO for
// a write DOS refused.
int streamWriteError();
