// SPDX-License-Identifier: BSD-2-Clause
// The allocator behind malloc, free, new and delete in the DOS build: one
// arena, the few tens of KiB between the end of the program's data and its
// stack, handed out first-fit.
#pragma once

#include <cstddef>

// Every block starts on this boundary, enough for any type the programs hold.
inline constexpr std::size_t kHeapAlignment = 8;

// Makes [start, start + size) the arena, all of it free; forgets any
// earlier arena and its blocks.
void heapInit(void* start, std::size_t size);

// A block of at least `size` bytes, or null when no free stretch of the
// arena holds it. A size of 0 is served as 1, so that every block, as
// operator new promises, has an address of its own.
void* heapAllocate(std::size_t size);

// Returns a block to the arena, where it merges with free neighbours;
// null is ignored.
void heapRelease(void* block);
