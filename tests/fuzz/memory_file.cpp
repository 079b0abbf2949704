// SPDX-License-Identifier: BSD-2-Clause
#include "memory_file.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

std::FILE* openMemoryFile(std::string_view bytes)
{
    int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    std::size_t written = 0;
    // A write may take fewer bytes than asked, so each pass resumes after those stored; empty
    // input leaves an empty file.
    while (written < bytes.size()) {
        ssize_t got = write(fd, bytes.data() + written, bytes.size() - written);
        if (got <= 0)
            std::abort();
        written += static_cast<std::size_t>(got);
    }
    // The stream shares the descriptor's offset, which writing left at the end.
    if (lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    // From here fclose on the stream also closes fd.
    std::FILE* stream = fdopen(fd, "rb");
    if (!stream)
        std::abort();
    return stream;
}
