// SPDX-License-Identifier: BSD-2-Clause
// Memory, errors and the end of the process, for the DOS build: malloc and
// operator new over host/dos's heap, errno and strerror for the output
// layer's one message, exit, and the hooks libstdc++'s headers call where a
// hosted build would throw.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dos_calls.h"
#include "dos_stream.h"
#include "heap.h"

[[noreturn]] static void fatal(const char* message)
{
    std::size_t length = std::strlen(message);
    streamWrite(message, 1, length, &dosStandardError);
    dosExit(1);
}

extern "C" {

void* malloc(std::size_t size) { return heapAllocate(size); }
void free(void* block) { heapRelease(block); }

int* __errno_location()
{
    static int error;
    return &error;
}

char* strerror(int error)
{
    switch (error) {
    case ENOSPC: return const_cast<char*>("No space left on device");
    case ENOMEM: return const_cast<char*>("Cannot allocate memory");
    case EIO: return const_cast<char*>("Input/output error");
    default: return const_cast<char*>("Unknown error");
    }
}

// Standard output is never held back, so there is nothing to flush.
void exit(int status) { dosExit(static_cast<std::uint8_t>(status)); }

}  // extern "C"

namespace std {
const nothrow_t nothrow{};

void __throw_bad_alloc() { fatal("Out of memory\n"); }
void __throw_bad_array_new_length() { fatal("Out of memory\n"); }
void __throw_length_error(const char*) { fatal("Out of memory\n"); }
void __throw_logic_error(const char*) { fatal("Internal error\n"); }
void __throw_out_of_range_fmt(const char*, ...) { fatal("Internal error\n"); }
}  // namespace std

void* operator new(std::size_t size)
{
    void* block = heapAllocate(size);
    if (!block)
        std::__throw_bad_alloc();
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heapAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heapAllocate(size); }
void operator delete(void* block) noexcept { heapRelease(block); }
void operator delete[](void* block) noexcept { heapRelease(block); }
void operator delete(void* block, std::size_t) noexcept { heapRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { heapRelease(block); }
