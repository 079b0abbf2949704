// SPDX-License-Identifier: BSD-2-Clause
// tresk: compares two files byte by byte, MZ executables by their load images.
#include <cstdint>
#include <cstdio>

#include "compare.h"
#include "confine.h"
#include "file_cursor.h"
#include "host.h"
#include "input_file.h"
#include "options.h"
#include "output.h"

namespace tresk {
namespace {

// Drives a comparison from the command line to the exit code. Both files are opened before
// confineProcess, and their signatures are read after it. The options come next, because their
// default origin depends on the second file's kind. A cursor over each file's bytes behind its
// header then goes to compareFiles. Usage, missing-file and option errors end in finish(1), a
// completed comparison in finish(0).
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

[[noreturn]] void runTresk(int argc, char** argv)
{
    startOutput("tresk");
    if (argc < 3 || argc - 3 > kMaxOptionWords)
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
    OptionReading options = readOptions(argv + 3, argc - 3, secondKind.isMz);
    if (options.invalidPlace >= 0)
        outFormat("Invalid Argument: %i\n\n", options.invalidPlace);
    if (!options.runs)
        printUsage();

    FileCursor first(firstStream, firstKind.headerSize,
                     comparedLength(firstStream, firstKind.headerSize, firstName), firstName);
    FileCursor second(secondStream, secondKind.headerSize,
                      comparedLength(secondStream, secondKind.headerSize, secondName), secondName);
    outString("\n");
    compareFiles(first, second, options.displayOrigin);
    finish(0);
}

}  // namespace
}  // namespace tresk

#ifdef _WIN32
// Linked with -municode: the runtime hands over the command line in UTF-16,
// where the narrow one would hold "?" for every character that the ANSI
// code page lacks.
int wmain(int argc, wchar_t** argv) { tresk::runTresk(argc, utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { tresk::runTresk(argc, argv); }
#endif
