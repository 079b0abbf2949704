// SPDX-License-Identifier: BSD-2-Clause
#include "input_file.h"

#include "exe_header.h"
#include "file_cursor.h"
#include "host.h"
#include "output.h"

namespace tresk {

FileKind readFileKind(std::FILE* stream)
{
    constexpr std::uint32_t kParagraphsAt = headerWordOffset(&ExeHeader::headerParagraphs);
    // A file too short for the signature gives EOF, which matches neither letter, so it counts as
    // not MZ.
    if (std::getc(stream) != 'M' || std::getc(stream) != 'Z')
        return FileKind{false, 0};
    std::fseek(stream, kParagraphsAt, SEEK_SET);
    return FileKind{true, headerSizeBytes(readWordLE(stream))};
}

FileKind fileKindOf(std::FILE* stream, const char* name)
{
    FileKind kind = readFileKind(stream);
    // A failed read can look like a plain non-MZ file, so the stream's error state is checked
    // before the kind is handed on.
    if (std::ferror(stream))
        failRead(name);
    return kind;
}

std::optional<std::uint32_t> comparedCount(std::uint64_t length, std::uint32_t headerSize)
{
    // Tested at 64 bits, since the cast below would drop the high bits.
    if (length > UINT32_MAX)
        return std::nullopt;
    // Length 1000 with header 512 gives 488; with header 1024 it gives 0, where the bare
    // subtraction would wrap.
    return length > headerSize ? static_cast<std::uint32_t>(length) - headerSize : 0;
}

std::uint32_t comparedLength(std::FILE* stream, std::uint32_t headerSize, const char* name)
{
    std::optional<std::uint32_t> count = comparedCount(fileLength(stream), headerSize);
    if (!count) {
        outFormat("\n\nFile too large: %s\n", name);
        finish(1);
    }
    return *count;
}

}  // namespace tresk
