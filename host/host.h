// SPDX-License-Identifier: BSD-2-Clause
// What the programs need of the host beyond standard C: opening only
// regular files, a length wider than 32 bits, and the directory lookup that
// stands in for a DOS file system's case-insensitive names.
#pragma once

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
