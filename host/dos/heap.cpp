// SPDX-License-Identifier: BSD-2-Clause
#include "heap.h"

#include <cstdint>

namespace {

// Blocks lie end to end from the arena's start to its end, each behind
// this header. Its size is a multiple of the alignment in both models, so
// that the bytes behind it are aligned when the header is.
struct Header {
    std::size_t size;  // of the whole block, header included
    std::size_t used;
};
static_assert(sizeof(Header) == kHeapHeaderSize && kHeapHeaderSize % kHeapAlignment == 0);

// Too small to carry a block: a remainder of this size stays with the
// block it was cut from.
constexpr std::size_t kSmallestBlock = sizeof(Header) + kHeapAlignment;

char* arenaStart;
char* arenaEnd;

Header* headerAt(char* place) { return reinterpret_cast<Header*>(place); }

char* after(Header* block) { return reinterpret_cast<char*>(block) + block->size; }

// Free neighbours merge lazily: a free block swallows every free block
// right behind it whenever a search passes it, so that a freed run is one
// block again when it is next needed.
void absorbFreeFollowers(Header* block)
{
    while (after(block) != arenaEnd && !headerAt(after(block))->used)
        block->size += headerAt(after(block))->size;
}

std::size_t roundUp(std::size_t size) { return (size + kHeapAlignment - 1) & ~(kHeapAlignment - 1); }

// Cuts `block` down to `size`, the rest a free block of its own.
void split(Header* block, std::size_t size)
{
    if (block->size - size < kSmallestBlock)
        return;
    Header* rest = headerAt(reinterpret_cast<char*>(block) + size);
    rest->size = block->size - size;
    rest->used = 0;
    block->size = size;
}

}  // namespace

void heapInit(void* start, std::size_t size)
{
    auto first = reinterpret_cast<std::uintptr_t>(start);
    auto last = first + size;
    auto alignedFirst = (first + kHeapAlignment - 1) & ~std::uintptr_t{kHeapAlignment - 1};
    auto alignedLast = last & ~std::uintptr_t{kHeapAlignment - 1};
    arenaStart = arenaEnd = static_cast<char*>(start);
    if (alignedLast < alignedFirst + kSmallestBlock)
        return;
    arenaStart = static_cast<char*>(start) + (alignedFirst - first);
    arenaEnd = arenaStart + (alignedLast - alignedFirst);
    Header* whole = headerAt(arenaStart);
    whole->size = static_cast<std::size_t>(arenaEnd - arenaStart);
    whole->used = 0;
}

void* heapAllocate(std::size_t size)
{
    if (size > static_cast<std::size_t>(arenaEnd - arenaStart))
        return nullptr;
    std::size_t needed = sizeof(Header) + roundUp(size);
    for (char* place = arenaStart; place != arenaEnd; place = after(headerAt(place))) {
        Header* block = headerAt(place);
        if (block->used)
            continue;
        absorbFreeFollowers(block);
        if (block->size >= needed) {
            split(block, needed);
            block->used = 1;
            return block + 1;
        }
    }
    return nullptr;
}

void heapRelease(void* block)
{
    if (!block)
        return;
    (static_cast<Header*>(block) - 1)->used = 0;
}
