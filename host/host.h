// SPDX-License-Identifier: BSD-2-Clause
// What the programs need of the host beyond standard C: opening only
// regular files, a length wider than 32 bits, the directory lookup that
// stands in for a DOS file system's case-insensitive names, and names in
// UTF-8 from the command line to the open call and the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// A binary read-only stream on `name`, or null when it cannot be opened or
// is not a regular file. Never blocks, not even on a FIFO without a writer.
std::FILE* openRegularFile(const char* name);

// The length in bytes of an open file; its read position is not moved.
std::uint64_t fileLength(std::FILE* stream);

// The first entry of `directory` (byte order) whose name equals `name`
// when ASCII letters are compared without case.
std::optional<std::string> findNameIgnoringCase(const std::string& directory,
                                                const std::string& name);

// True when `path` names nothing at all (not: exists but is unreadable).
bool pathIsMissing(const char* path);

// True for a character that ends the directory part of a path: the slash;
// on Windows also the backslash and the colon after a drive letter.
bool isDirectorySeparator(char c);

// Puts standard output in the host's text mode, where there is one: on
// Windows each "\n" then leaves as CR LF.
void prepareStandardOutput();

// Writes `length` bytes of standard output, UTF-8 text where they are text;
// false, with errno set, when they do not all go. A Windows console gets
// the characters themselves, whatever its code page.
bool writeStandardOutput(const char* data, std::size_t length);

#ifdef _WIN32
// The words of the command line in UTF-8, converted once from the UTF-16
// that Windows keeps them in (wmain's), for the rest of the program to
// read as it reads them on any other host.
char** utf8Arguments(int argc, wchar_t** wideArgv);
#endif
