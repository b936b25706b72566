// Private heaps of a process: each heap keeps its own blocks, may have a size limit, and gives
// every block back when it is destroyed.
#pragma once

#include <cstddef>

#include "platform/Types.h"

namespace ce {

constexpr DWORD HEAP_NO_SERIALIZE = 0x1;
constexpr DWORD HEAP_ZERO_MEMORY = 0x8;
constexpr DWORD HEAP_REALLOC_IN_PLACE_ONLY = 0x10;

// maximumSize 0: the heap grows without limit; otherwise its blocks together never exceed it.
// Option flags are accepted and otherwise ignored.
HANDLE HeapCreate(DWORD options, std::size_t initialSize, std::size_t maximumSize);
BOOL HeapDestroy(HANDLE heap);
// Null when the heap's limit does not allow the block (or for a bad heap).
void* HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes);
// Null (and the block unchanged) when it cannot grow; HEAP_ZERO_MEMORY zeroes the added bytes.
void* HeapReAlloc(HANDLE heap, DWORD flags, void* block, std::size_t bytes);
// FALSE for a block that is not of this heap.
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
// The block's size, or (size_t)-1 for a block that is not of this heap.
std::size_t HeapSize(HANDLE heap, DWORD flags, const void* block);

}  // namespace ce
