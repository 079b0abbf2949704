// SPDX-License-Identifier: BSD-2-Clause
// The allocator behind malloc, free, new and delete in the DOS build: one
// arena, the few tens of KiB between the end of the program's data and its
// stack, handed out first-fit.
#pragma once

#include <cstddef>

// Every block starts on this boundary, enough for any type the programs hold.
inline constexpr std::size_t kHeapAlignment = 8;
// What a block costs beyond its size rounded up to kHeapAlignment: the
// header in front of it. host/dos/dos.ld's budget of heap counts on it.
inline constexpr std::size_t kHeapHeaderSize = 2 * sizeof(std::size_t);

// Makes [start, start + size) the arena, all of it free; forgets any
// earlier arena and its blocks.
void heapInit(void* start, std::size_t size);

// A block of at least `size` bytes, or null when no free stretch of the
// arena holds it. Even a block of 0 bytes has an address of its own, as
// operator new promises: its header sets it apart.
void* heapAllocate(std::size_t size);

// Returns a block to the arena; the next search merges it with the free
// blocks behind it. Null is ignored.
void heapRelease(void* block);
