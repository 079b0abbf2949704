// SPDX-License-Identifier: BSD-2-Clause
#include "host.h"

#include "dos_calls.h"
#include "dos_stream.h"

// DOS opens a device by its name in any folder and with any extension
// (CON, NUL, AUX, PRN, COM1, LPT1, SUB\CON.TXT); only a file on a disk is
// read, and a device is let go before anything is read from it, so CON
// never waits for the keyboard. A name with "*" or "?" would open the first
// file it matches on some DOS versions, and a folder opens on some others:
// neither names a file here.
std::FILE* openRegularFile(const char* name)
{
    for (const char* p = name; *p; ++p) {
        if (*p == '*' || *p == '?')
            return nullptr;
    }
    std::uint16_t attributes, error;
    if (dosAttributes(name, attributes, error) && (attributes & kDirectoryAttribute))
        return nullptr;
    std::uint16_t handle;
    if (!dosOpen(name, handle))
        return nullptr;
    std::uint16_t info;
    DosStream* stream = nullptr;
    if (dosDeviceInfo(handle, info) && !(info & kDeviceBit))
        stream = streamOnHandle(handle);
    if (!stream) {
        dosClose(handle);
        return nullptr;
    }
    return reinterpret_cast<std::FILE*>(stream);
}

std::uint64_t fileLength(std::FILE* stream)
{
    return streamLength(reinterpret_cast<DosStream*>(stream));
}

std::optional<std::string> findNameIgnoringCase(const std::string&, const std::string&)
{
    // The DOS file system ignores case: the upper-cased name opened as it
    // stands, and when it did not, no other spelling will.
    return std::nullopt;
}

bool pathIsMissing(const char* path)
{
    std::uint16_t attributes, error;
    return !dosAttributes(path, attributes, error) && (error == 2 || error == 3);
}

bool isDirectorySeparator(char c)
{
    // "A:PROG" names PROG in drive A's current directory.
    return c == '\\' || c == '/' || c == ':';
}

// Standard output is in text mode from the start.
void prepareStandardOutput() {}

bool writeStandardOutput(const char* data, std::size_t length)
{
    return std::fwrite(data, 1, length, stdout) == length;
}
