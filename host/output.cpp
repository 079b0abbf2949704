// SPDX-License-Identifier: BSD-2-Clause
#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"

static const char* programName = "dravelin";
static char outputBuffer[kOutputBufferSize];
// Bytes 0 to outputUsed - 1 of outputBuffer are still to be written. The room checks subtract
// outputUsed from the buffer's size, so it must never exceed that size or the unsigned result
// wraps.
static std::size_t outputUsed;
static std::string* outputCapture;

void startOutput(const char* name)
{
    // Only the pointer is kept, so the name must outlive all output.
    programName = name;
    prepareStandardOutput();
    // Our own buffer does the batching; stdio's would only copy it again.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

[[noreturn]] static void failOutput(int error)
{
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", programName,
                 std::strerror(error ? error : EIO));
    std::exit(1);
}

void captureOutput(std::string* capture)
{
    // What is already buffered belongs to the old destination and must go there before the switch.
    outFlush();
    outputCapture = capture;
}

static void writeOut(const char* data, std::size_t length)
{
    if (length == 0)
        return;
    if (outputCapture) {
        outputCapture->append(data, length);
        return;
    }
    // Cleared so that a failure that sets no errno is reported as EIO, not as some stale error.
    errno = 0;
    if (!writeStandardOutput(data, length))
        failOutput(errno);
}

void outFlush()
{
    writeOut(outputBuffer, outputUsed);
    outputUsed = 0;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        failOutput(errno);
}

void outText(const char* text, std::size_t length)
{
    // With 65536 bytes of buffer and 65000 used, 536 more still fit; 537 empty the buffer first,
    // which keeps the output in order.
    if (length > sizeof outputBuffer - outputUsed) {
        writeOut(outputBuffer, outputUsed);
        outputUsed = 0;
        if (length > sizeof outputBuffer) {
            writeOut(text, length);
            return;
        }
    }
    std::memcpy(outputBuffer + outputUsed, text, length);
    outputUsed += length;
}

void outString(const char* text) { outText(text, std::strlen(text)); }

void outFormat(const char* format, ...)
{
    std::va_list values;
    va_start(values, format);
    outFormatList(format, values);
    va_end(values);
}

void outFormatList(const char* format, std::va_list values)
{
    char line[kOutputLineSize];
    std::va_list again;
    // The first vsnprintf uses up `values`; a second pass needs its own copy.
    va_copy(again, values);
    int length = std::vsnprintf(line, sizeof line, format, values);
    // The terminating null needs a byte too: 511 characters fit in `line`, 512 do not.
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof line) {
        outText(line, static_cast<std::size_t>(length));
    } else if (length >= 0) {
        // Only a very long file name gets here.
        char* longLine = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
        if (!longLine)
            failOutput(ENOMEM);
        std::vsnprintf(longLine, static_cast<std::size_t>(length) + 1, format, again);
        outText(longLine, static_cast<std::size_t>(length));
        std::free(longLine);
    }
    va_end(again);
}

char* outReserve(std::size_t needed)
{
    if (needed > sizeof outputBuffer - outputUsed) {
        writeOut(outputBuffer, outputUsed);
        outputUsed = 0;
    }
    return outputBuffer + outputUsed;
}

// Nothing is checked here: `used` must not exceed what outReserve was asked for, with no other
// output in between.
void outCommit(std::size_t used) { outputUsed += used; }

void finish(int status)
{
    outFlush();
    errno = 0;
    // Closing can still report a write error, so success is decided only after it.
    if (std::fclose(stdout) != 0)
        failOutput(errno);
    std::exit(status);
}
