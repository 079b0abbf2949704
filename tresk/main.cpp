// SPDX-License-Identifier: BSD-2-Clause
// tresk: compares two files byte by byte, MZ executables by their load images.
#include <cstdint>
#include <cstdio>

#include "compare.h"
#include "confine.h"
#include "file_cursor.h"
#include "host.h"
#include "input_file.h"
#include "origin_value.h"
#include "output.h"

namespace {

// A .COM program is loaded behind the 256-byte program segment prefix.
constexpr std::uint32_t kComOrigin = 0x100;

[[noreturn]] void printUsage()
{
    outString("\n\nDRAVELIN'S Version 3.0 BINARY COMPARISON PROGRAM");
    outString("\n\nCOMMAND LINE:");
    outString("\n\n    tresk filespec1 filespec2 [-argument] [>out_filespec]");
    outString("\n\nOptional Argument:");
    outString("\n\n    -H<hex#>    PSP Header size or Code Origin\n");
    finish(1);
}

std::FILE* openInput(const char* name)
{
    std::FILE* stream = openRegularFile(name);
    // Unbuffered, so that each refill of a cursor is a single read of the
    // file straight into the cursor's own buffer.
    if (stream)
        std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// `place` is 0 for the third argument, 1 for the fourth.
void applyOption(const char* option, int place, std::uint32_t& displayOrigin)
{
    if (option[0] != '-')
        printUsage();
    unsigned char letter = static_cast<unsigned char>(option[1]);
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<unsigned char>(letter - 'a' + 'A');
    if (letter != 'H') {
        outFormat("Invalid Argument: %i\n\n", place);
        printUsage();
    }
    if (std::optional<std::uint32_t> value = readOriginValue(option + 2))
        displayOrigin = *value;
}

[[noreturn]] void runTresk(int argc, char** argv)
{
    startOutput("tresk");
    if (argc < 3 || argc > 5)
        printUsage();
    outString("\n\nTRESK - Dravelin Binary File Comparison\n");

    const char* firstName = argv[1];
    const char* secondName = argv[2];
    const char* missingName = nullptr;
    std::FILE* firstStream = openInput(firstName);
    if (!firstStream)
        missingName = firstName;
    outFormat("\nFile1: %s", firstName);
    std::FILE* secondStream = openInput(secondName);
    if (!secondStream)
        missingName = secondName;
    outFormat("\nFile2: %s", secondName);
    if (missingName) {
        outFormat("\n\nFile not found: %s\n", missingName);
        finish(1);
    }
    confineProcess({firstStream, secondStream});

    FileKind firstKind = fileKindOf(firstStream, firstName);
    FileKind secondKind = fileKindOf(secondStream, secondName);
    // Against an executable, addresses are offsets into its load image.
    std::uint32_t displayOrigin = secondKind.isMz ? 0 : kComOrigin;

    // From the last option back, so the leftmost valid -H is the one that stands.
    for (int place = argc - 4; place >= 0; --place)
        applyOption(argv[3 + place], place, displayOrigin);

    FileCursor first(firstStream, firstKind.headerSize,
                     comparedLength(firstStream, firstKind.headerSize, firstName), firstName);
    FileCursor second(secondStream, secondKind.headerSize,
                      comparedLength(secondStream, secondKind.headerSize, secondName), secondName);
    outString("\n");
    compareFiles(first, second, displayOrigin);
    finish(0);
}

}  // namespace

#ifdef _WIN32
// Linked with -municode: the runtime hands over the command line in UTF-16,
// where the narrow one would hold "?" for every character that the ANSI
// code page lacks.
int wmain(int argc, wchar_t** argv) { runTresk(argc, utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { runTresk(argc, argv); }
#endif
