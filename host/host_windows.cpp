// SPDX-License-Identifier: BSD-2-Clause
#include "host.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

// The C runtime would otherwise expand "*" and "?" in the command line
// before main sees it; a name reaches the open call exactly as typed.
extern "C" {
int _dowildcard = 0;
}

void prepareStandardOutput()
{
    // Each "\n" of a report leaves as CR LF, as a Windows text file ends
    // its lines; the runtime's start-up default could have been changed.
    _setmode(_fileno(stdout), _O_TEXT);
}

std::FILE* openRegularFile(const char* name)
{
    // A directory does not open here at all. A device name such as NUL,
    // CON or COM1 does, in any directory and with any extension; the
    // runtime reports it as a character device, and only a file on a disk
    // is read.
    int fd = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return nullptr;
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (!stream)
        _close(fd);
    return stream;
}

std::uint64_t fileLength(std::FILE* stream)
{
    struct _stat64 info;
    if (_fstat64(_fileno(stream), &info) != 0 || info.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool isDirectorySeparator(char c)
{
    // "A:PROG" names PROG in drive A's current directory.
    return c == '\\' || c == '/' || c == ':';
}

std::optional<std::string> findNameIgnoringCase(const std::string&, const std::string&)
{
    // Windows file systems already ignore case, so the upper-cased name
    // opened as it stands; when it did not, no other spelling will.
    return std::nullopt;
}

bool pathIsMissing(const char* path)
{
    struct _stat64 info;
    return _stat64(path, &info) != 0 && errno == ENOENT;
}
