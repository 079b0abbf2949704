// SPDX-License-Identifier: BSD-2-Clause
// The words of an MS-DOS command tail. DOS hands a program only the bytes
// typed after its name (the PSP holds their count at 0x80 and the bytes
// from 0x81, then a CR); there is no shell to split them, so the program
// splits them itself.
#pragma once

#include <cstddef>

// The most bytes a tail holds: the PSP's 128-byte area less its count byte.
inline constexpr std::size_t kCommandTailMax = 127;
// Room for every word of the longest tail, each with its NUL.
inline constexpr std::size_t kCommandTailStorage = kCommandTailMax + 1;
// The most words such a tail has: one-letter words between single blanks.
inline constexpr int kCommandTailMaxWords = (kCommandTailMax + 1) / 2;

// Splits the `length` bytes at `tail` into words at spaces and tabs only,
// each word exactly as typed (no quotes, no case change, no wildcards); a
// CR ends the tail early and a length over kCommandTailMax counts as that.
// The words are copied, NUL-terminated, into `storage` (kCommandTailStorage
// bytes); the first `maxWords` of them are pointed to from `words`.
// Returns how many words the tail has, which may be more than maxWords.
int splitCommandTail(const char* tail, std::size_t length, char* storage, char** words,
                     int maxWords);
