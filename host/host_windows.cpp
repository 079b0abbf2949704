// SPDX-License-Identifier: BSD-2-Clause
// Windows keeps file names and the command line in UTF-16; the programs
// work in UTF-8, as on every other host. Each argument is converted once,
// at start-up, and a name back to UTF-16 only where a file is opened, so
// that any name opens, not only those the ANSI code page can spell.
#include "host.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <vector>
#include <windows.h>

#include "utf16.h"

// The C runtime would otherwise expand "*" and "?" in the command line
// before main sees it; a name reaches the open call exactly as typed.
extern "C" {
int _dowildcard = 0;
}

char** utf8Arguments(int argc, wchar_t** wideArgv)
{
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    for (int i = 0; i < argc; ++i)
        words.push_back(utf8FromUtf16(wideArgv[i]));
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers.data();
}

// Standard output's console, or null when it goes to a file or a pipe.
static HANDLE outputConsole;
// The start of a character whose last bytes the next write brings.
static std::string unfinishedCharacter;

void prepareStandardOutput()
{
    // Each "\n" of a report leaves as CR LF, as a Windows text file ends
    // its lines; the runtime's start-up default could have been changed.
    _setmode(_fileno(stdout), _O_TEXT);
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    DWORD mode;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
        outputConsole = handle;
}

// A console is given UTF-16 rather than bytes in its code page, which
// would show every other script as the wrong letters. Setting the
// console's code page to UTF-8 instead would change it for the programs
// that run after this one, unless put back, which a program stopped by
// Ctrl+C never does; and the consoles of Windows 7 and before answer a
// write in that code page with the count of characters for the count of
// bytes, which the C runtime takes for a short write.
static bool writeConsole(const char* data, std::size_t length)
{
    unfinishedCharacter.append(data, length);
    std::string_view bytes = unfinishedCharacter;
    std::size_t complete = utf8CompleteLength(bytes);
    std::wstring text;
    for (wchar_t unit : utf16FromUtf8(bytes.substr(0, complete))) {
        // The line end the text-mode stream gives a file.
        if (unit == L'\n')
            text.push_back(L'\r');
        text.push_back(unit);
    }
    unfinishedCharacter.erase(0, complete);

    // A console call's buffer comes from a heap of 64 KiB that older
    // consoles share among all such calls of the process: a long text goes
    // in pieces, none ending between the two units of a pair.
    constexpr std::size_t kPieceUnits = 8192;
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t piece = std::min(text.size() - done, kPieceUnits);
        if (done + piece < text.size() && text[done + piece - 1] >= 0xD800 &&
            text[done + piece - 1] <= 0xDBFF)
            --piece;
        DWORD written = 0;
        if (!WriteConsoleW(outputConsole, text.data() + done, static_cast<DWORD>(piece), &written,
                           nullptr) ||
            written == 0) {
            errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

bool writeStandardOutput(const char* data, std::size_t length)
{
    if (outputConsole)
        return writeConsole(data, length);
    return std::fwrite(data, 1, length, stdout) == length;
}

std::FILE* openRegularFile(const char* name)
{
    // A directory does not open here at all. A device name such as NUL,
    // CON or COM1 does, in any directory and with any extension; the
    // runtime reports it as a character device, and only a file on a disk
    // is read.
    int fd = _wopen(utf16FromUtf8(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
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
    return _wstat64(utf16FromUtf8(path).c_str(), &info) != 0 && errno == ENOENT;
}
