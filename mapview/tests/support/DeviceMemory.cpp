#include "support/DeviceMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: no limit. Engine threads of other tests allocate too, hence atomics.
std::atomic<std::size_t> gLargestBlock{0};
std::atomic<int> gRefused{0};

void* Allocate(std::size_t size) noexcept {
  const std::size_t limit = gLargestBlock.load(std::memory_order_relaxed);
  if (limit != 0 && size > limit) {
    gRefused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

DeviceMemoryLimit::DeviceMemoryLimit(std::size_t largestBlock) {
  gRefused = 0;
  gLargestBlock = largestBlock;
}

DeviceMemoryLimit::~DeviceMemoryLimit() { gLargestBlock = 0; }

int DeviceMemoryLimit::Refused() { return gRefused; }

// Every form that the C++ library or the sanitizers would otherwise pair with its own delete is
// replaced, so that each block is freed by the allocator that made it.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
