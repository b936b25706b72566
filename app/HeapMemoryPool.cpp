/*
 * Passes requests to the C heap, raising a size of 0 to 1 byte.
 */
#include "app/HeapMemoryPool.h"

#include <cstdlib>

void* HeapMemoryPool::Allocate(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

// With size 0, realloc could free the block.
void* HeapMemoryPool::Reallocate(void* block, std::size_t size) { return std::realloc(block, size == 0 ? 1 : size); }

void HeapMemoryPool::Free(void* block) { std::free(block); }
