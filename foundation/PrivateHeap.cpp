/*
 * Wraps one system heap, from which every block is taken and with which it dies. If creation fails
 * the handle stays null: Alloc and ReAlloc then return null and Free returns false.
 */
#include "foundation/PrivateHeap.h"

#include "platform/Device.h"
#include "platform/ProcessHeap.h"

namespace {
// Heap option of the systems from major version 5 on.
constexpr ce::DWORD kNewerSystemOption = 0x1000;
}  // namespace

PrivateHeap::PrivateHeap(std::size_t initialSize) {
  ce::OSVERSIONINFO version{};
  version.dwOSVersionInfoSize = sizeof(version);
  // A failed version query counts as an older system.
  const bool newer = ce::GetVersionEx(&version) && version.dwMajorVersion >= 5;
  // The maximum size of 0 makes the heap growable.
  heap_ = ce::HeapCreate(newer ? kNewerSystemOption : 0, initialSize, 0);
}

PrivateHeap::~PrivateHeap() {
  if (heap_) ce::HeapDestroy(heap_);
}

void* PrivateHeap::Alloc(std::size_t bytes) { return heap_ ? ce::HeapAlloc(heap_, 0, bytes) : nullptr; }

void* PrivateHeap::ReAlloc(void* block, std::size_t bytes) {
  return heap_ ? ce::HeapReAlloc(heap_, 0, block, bytes) : nullptr;
}

bool PrivateHeap::Free(void* block) { return heap_ && ce::HeapFree(heap_, 0, block); }
