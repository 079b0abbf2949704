// SPDX-License-Identifier: BSD-2-Clause
#include "command_line.h"

namespace {

// COMMAND.COM separates words with these two only: every other byte,
// quotes and bytes above 0x7F among them, belongs to a word.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int splitCommandTail(const char* tail, std::size_t length, char* storage, char** words,
                     int maxWords)
{
    if (length > kCommandTailMax)
        length = kCommandTailMax;
    int count = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < length && isBlank(tail[i]))
            ++i;
        if (i == length || tail[i] == '\r')
            return count;
        if (count < maxWords)
            words[count] = storage;
        ++count;
        while (i < length && !isBlank(tail[i]) && tail[i] != '\r')
            *storage++ = tail[i++];
        // Each word is followed by a blank, a CR or the end, so its NUL
        // takes no more room than the tail has; the last word's takes one.
        *storage++ = '\0';
    }
}
