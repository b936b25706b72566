// The global operator new and delete of a test program that decides itself which allocations
// fail: every form goes through the program's allocation function and std::free, so that each
// block is freed by the allocator that made it (the C++ library and the sanitizers would otherwise
// pair some forms with their own delete). Included by exactly one source file of the program,
// which sets the function before main; allocations of static constructors before that take malloc.
#pragma once

#include <cstdlib>
#include <new>

// A block of the size, or null for an allocation that fails.
inline void* (*gTestAllocate)(std::size_t size) noexcept = nullptr;

inline void* TestAllocateOrNull(std::size_t size) noexcept {
  return gTestAllocate != nullptr ? gTestAllocate(size) : std::malloc(size != 0 ? size : 1);
}

inline void* TestAllocateOrThrow(std::size_t size) {
  void* block = TestAllocateOrNull(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new(std::size_t size) { return TestAllocateOrThrow(size); }
void* operator new[](std::size_t size) { return TestAllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TestAllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TestAllocateOrNull(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
