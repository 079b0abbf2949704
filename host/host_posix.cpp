// SPDX-License-Identifier: BSD-2-Clause
#include "host.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Answers questions about files through POSIX calls and reports failure in the return value. A
// file is opened as a descriptor, checked, and only then wrapped in a stream; fileLength later
// goes back to the descriptor behind that stream. The case-blind lookup reads a whole directory
// and compares each entry with equalIgnoringAsciiCase.
std::FILE* openRegularFile(const char* name)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; the fstat
    // below then turns the FIFO away like any other non-regular file.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Only O_NONBLOCK is taken off again, the other status flags stay, so that later reads are
    // ordinary blocking ones.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "rb");
    // Without a stream nobody else owns the descriptor; with one, fclose closes it.
    if (!stream)
        close(fd);
    return stream;
}

std::uint64_t fileLength(std::FILE* stream)
{
    struct stat info;
    // A failed fstat gives 0, the same answer as an empty file.
    if (fstat(fileno(stream), &info) != 0 || info.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

static bool equalIgnoringAsciiCase(const char* left, const std::string& right)
{
    std::size_t i = 0;
    for (; left[i] && i < right.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(left[i]);
        unsigned char b = static_cast<unsigned char>(right[i]);
        if (a >= 'a' && a <= 'z')
            a = static_cast<unsigned char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    // Both names must end together: "ab" against "abc" leaves the loop at i = 2 without a
    // mismatch, but the size is 3.
    return left[i] == '\0' && i == right.size();
}

std::optional<std::string> findNameIgnoringCase(const std::string& directory,
                                                const std::string& name)
{
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing)
        return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = readdir(listing)) {
        // readdir promises no order, so the smallest match is kept: of "readme" and "README" the
        // latter wins.
        if (equalIgnoringAsciiCase(entry->d_name, name) && (!best || *best > entry->d_name))
            best = entry->d_name;
    }
    closedir(listing);
    return best;
}

bool pathIsMissing(const char* path)
{
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as present.
    return lstat(path, &info) != 0 && errno == ENOENT;
}

bool isDirectorySeparator(char c) { return c == '/'; }

// POSIX streams make no difference between text and binary.
void prepareStandardOutput() {}

bool writeStandardOutput(const char* data, std::size_t length)
{
    return std::fwrite(data, 1, length, stdout) == length;
}
