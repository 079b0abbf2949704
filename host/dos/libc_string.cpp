// SPDX-License-Identifier: BSD-2-Clause
// The memory and string functions, for the DOS build. The compiler calls
// memcpy and memset on its own, for copies of records and zeroed arrays;
// this file is built with -fno-builtin and without loop-to-call rewriting,
// so that these loops do not become calls to themselves.
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count)
{
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    while (count--)
        *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, std::size_t count)
{
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    if (d < s) {
        while (count--)
            *d++ = *s++;
    } else {
        while (count--)
            d[count] = s[count];
    }
    return to;
}

void* memset(void* to, int value, std::size_t count)
{
    unsigned char* d = static_cast<unsigned char*>(to);
    while (count--)
        *d++ = static_cast<unsigned char>(value);
    return to;
}

// The comparison of two identical files is a memcmp of all their bytes:
// one string instruction over whole double words does it at the speed of
// the processor's (or the emulator's) own loop, not of ours.
int memcmp(const void* left, const void* right, std::size_t count)
{
    const unsigned char* a = static_cast<const unsigned char*>(left);
    const unsigned char* b = static_cast<const unsigned char*>(right);
    std::size_t words = count / 4;
    if (words > 0) {
        bool allEqual;
        asm("repe cmpsl" : "=@ccz"(allEqual), "+S"(a), "+D"(b), "+c"(words) : : "memory");
        if (allEqual) {
            count %= 4;
        } else {
            // The double word that differs is behind the pointers now.
            a -= 4;
            b -= 4;
            count = 4;
        }
    }
    for (; count > 0; --count, ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
    }
    return 0;
}

std::size_t strlen(const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

}  // extern "C"
