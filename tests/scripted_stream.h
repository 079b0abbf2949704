// SPDX-License-Identifier: BSD-2-Clause
// A read-only stdio stream over bytes held in memory, whose reads fail from
// a chosen position on: the one way to put a stream in its error state on
// purpose. Seeking works, so a test can also reposition it after a failure.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/types.h>

inline constexpr std::size_t kNeverFails = static_cast<std::size_t>(-1);

struct ScriptedFile {
    std::string bytes;
    std::size_t failFrom;  // a read at or past this position fails with EIO
    std::size_t position = 0;
    int seeks = 0;  // how often the stream was positioned
};

inline ssize_t scriptedRead(void* cookie, char* buffer, std::size_t size)
{
    auto* file = static_cast<ScriptedFile*>(cookie);
    if (file->position >= file->failFrom) {
        errno = EIO;
        return -1;
    }
    if (file->position >= file->bytes.size())
        return 0;
    // Deliver no byte of the failing region, so the failure comes on the
    // very read that reaches it.
    std::size_t count = std::min({size, file->bytes.size() - file->position,
                                  file->failFrom - file->position});
    std::memcpy(buffer, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<ssize_t>(count);
}

inline int scriptedSeek(void* cookie, off64_t* offset, int whence)
{
    auto* file = static_cast<ScriptedFile*>(cookie);
    off64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<off64_t>(file->position)
                                        : static_cast<off64_t>(file->bytes.size());
    if (base + *offset < 0)
        return -1;
    file->position = static_cast<std::size_t>(base + *offset);
    *offset = static_cast<off64_t>(file->position);
    ++file->seeks;
    return 0;
}

struct StreamCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// The bytes belong to the test, not to the stream, so that they stay
// reachable from it even when a death test's child exits with the stream
// still open.
struct ScriptedStream {
    std::unique_ptr<ScriptedFile> file;
    std::unique_ptr<std::FILE, StreamCloser> stream;  // closed first
    std::FILE* get() const { return stream.get(); }
};

inline ScriptedStream openScriptedStream(const std::string& bytes,
                                         std::size_t failFrom = kNeverFails)
{
    cookie_io_functions_t functions{};
    functions.read = scriptedRead;
    functions.seek = scriptedSeek;
    ScriptedStream result;
    result.file.reset(new ScriptedFile{bytes, failFrom});
    result.stream.reset(fopencookie(result.file.get(), "rb", functions));
    if (!result.stream)
        throw std::runtime_error("fopencookie failed");
    return result;
}
