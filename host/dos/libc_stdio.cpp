// SPDX-License-Identifier: BSD-2-Clause
// The standard C stream calls the programs make, for the DOS build: each
// std::FILE is one of host/dos's streams.
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "dos_stream.h"
#include "format.h"

// Carries the C stream calls over to DosStream objects. A std::FILE* here is the address of a
// DosStream under another type, and streamOf casts it back before a stream function gets it.
// stdout and stderr point at two such objects defined elsewhere. fprintf formats into a buffer of
// its own and sends the result through fwrite, which records the cause of a short write in errno.
static DosStream* streamOf(std::FILE* file) { return reinterpret_cast<DosStream*>(file); }

extern "C" {

std::FILE* stdout = reinterpret_cast<std::FILE*>(&dosStandardOutput);
std::FILE* stderr = reinterpret_cast<std::FILE*>(&dosStandardError);

int getc(std::FILE* file) { return streamGetc(streamOf(file)); }

std::size_t fread(void* to, std::size_t size, std::size_t count, std::FILE* file)
{
    return streamRead(to, size, count, streamOf(file));
}

std::size_t fwrite(const void* from, std::size_t size, std::size_t count, std::FILE* file)
{
    std::size_t written = streamWrite(from, size, count, streamOf(file));
    // A full write leaves errno as it was, so a caller that reads it clears it first.
    if (written < count)
        errno = streamWriteError();
    return written;
}

int fseek(std::FILE* file, long offset, int whence) { return streamSeek(streamOf(file), offset, whence); }

int ferror(std::FILE* file) { return streamError(streamOf(file)); }

// Nothing is held back: every write reaches DOS at once.
int fflush(std::FILE* file) { return file && streamError(streamOf(file)) ? EOF : 0; }

int fclose(std::FILE* file) { return streamClose(streamOf(file)); }

int setvbuf(std::FILE* file, char*, int mode, std::size_t)
{
    streamSetUnbuffered(streamOf(file), mode == _IONBF);
    return 0;
}

int vsnprintf(char* buffer, std::size_t size, const char* format, std::va_list args)
{
    return formatText(buffer, size, format, args);
}

int fprintf(std::FILE* file, const char* format, ...)
{
    char line[256];
    std::va_list args;
    va_start(args, format);
    int length = formatText(line, sizeof line, format, args);
    va_end(args);
    if (length < 0)
        return length;
    // formatText returns the whole text's length even when the buffer cut it: of 300 characters,
    // 255 and a NUL are in line, so kept is 255.
    std::size_t kept = static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1;
    return fwrite(line, 1, kept, file) == kept ? length : EOF;
}

}  // extern "C"
