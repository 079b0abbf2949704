// SPDX-License-Identifier: BSD-2-Clause
#include "input_file.h"

#include "exe_header.h"
#include "file_cursor.h"
#include "host.h"
#include "output.h"

FileKind fileKindOf(std::FILE* stream, const char* name)
{
    FileKind kind{false, 0};
    if (std::getc(stream) == 'M' && std::getc(stream) == 'Z') {
        std::fseek(stream, 8, SEEK_SET);
        kind = FileKind{true, headerSizeBytes(readWordLE(stream))};
    }
    if (std::ferror(stream))
        failRead(name);
    return kind;
}

std::uint32_t comparedLength(std::FILE* stream, std::uint32_t headerSize, const char* name)
{
    std::uint64_t length = fileLength(stream);
    if (length > UINT32_MAX) {
        outFormat("\n\nFile too large: %s\n", name);
        finish(1);
    }
    return length > headerSize ? static_cast<std::uint32_t>(length) - headerSize : 0;
}
