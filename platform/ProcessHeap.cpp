/*
 * Implements process heaps on top of the C allocator. Each heap handle refers to an object that
 * records its blocks and their requested sizes, which is how it enforces a size limit, recognises
 * its own blocks and frees leftovers when it is destroyed. The public functions look up the
 * object, call it and turn failures into error codes; a mutex in each heap guards its records.
 */
#include "platform/ProcessHeap.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Errors.h"
#include "platform/Kernel.h"

namespace ce {

namespace {

class HeapObject final : public kernel::KernelObject {
 public:
  explicit HeapObject(std::size_t limit) : limit_(limit) {}
  ~HeapObject() override {
    for (auto& [block, size] : blocks_) std::free(block);
  }

  void* Alloc(std::size_t bytes, bool zero) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!Fits(bytes, 0)) return nullptr;
    // A request for 0 bytes still takes one host byte, so it yields a real pointer, while the
    // recorded size stays 0.
    void* block = zero ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!block) return nullptr;
    blocks_[block] = bytes;
    used_ += bytes;
    return block;
  }

  // On failure the old block and its record stay as they were. A pointer this heap does not know,
  // null included, is refused.
  void* ReAlloc(void* block, std::size_t bytes, bool zero, bool inPlaceOnly) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return nullptr;
    const std::size_t old = it->second;
    if (!Fits(bytes, old)) return nullptr;
    if (inPlaceOnly) {
      // In place a block can only shrink; just the recorded size changes, and the host block keeps
      // its extent.
      if (bytes > old) return nullptr;
      it->second = bytes;
      used_ = used_ - old + bytes;
      return block;
    }
    void* moved = std::realloc(block, bytes ? bytes : 1);
    if (!moved) return nullptr;
    // Only the added tail is cleared: growing from 16 to 24 bytes zeroes bytes 16 to 23.
    if (zero && bytes > old) std::memset(static_cast<char*>(moved) + old, 0, bytes - old);
    // Erase before insert, because realloc may return the same address and the new record would
    // otherwise be lost.
    blocks_.erase(it);
    blocks_[moved] = bytes;
    used_ = used_ - old + bytes;
    return moved;
  }

  bool Free(void* block) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return false;
    used_ -= it->second;
    std::free(block);
    blocks_.erase(it);
    return true;
  }

  std::size_t Size(const void* block) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = blocks_.find(const_cast<void*>(block));
    return it == blocks_.end() ? static_cast<std::size_t>(-1) : it->second;
  }

 private:
  // Written with subtractions so that a huge request cannot overflow a sum. With limit 100 and 60
  // used, a 20-byte block may grow to 50 (40 <= 50) but not to 70 (40 > 30). A limit of 0 means
  // none.
  bool Fits(std::size_t bytes, std::size_t replacing) const {
    return limit_ == 0 || (bytes <= limit_ && used_ - replacing <= limit_ - bytes);
  }

  std::mutex mutex_;
  std::map<void*, std::size_t> blocks_;
  std::size_t used_ = 0;
  const std::size_t limit_;
};

// The returned reference keeps the heap alive for the whole call, even if its handle is removed
// meanwhile.
std::shared_ptr<HeapObject> HeapOf(HANDLE heap) {
  auto object = kernel::Lookup<HeapObject>(heap);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace

HANDLE HeapCreate(DWORD, std::size_t, std::size_t maximumSize) {
  return kernel::InsertHandle(std::make_shared<HeapObject>(maximumSize));
}

BOOL HeapDestroy(HANDLE heap) {
  if (!HeapOf(heap)) return FALSE;
  return kernel::RemoveHandle(heap) ? TRUE : FALSE;
}

void* HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes) {
  auto object = HeapOf(heap);
  if (!object) return nullptr;
  void* block = object->Alloc(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

void* HeapReAlloc(HANDLE heap, DWORD flags, void* block, std::size_t bytes) {
  auto object = HeapOf(heap);
  if (!object) return nullptr;
  // Every refusal, including growth in place, is reported as ERROR_NOT_ENOUGH_MEMORY.
  void* moved = object->ReAlloc(block, bytes, (flags & HEAP_ZERO_MEMORY) != 0, (flags & HEAP_REALLOC_IN_PLACE_ONLY) != 0);
  if (!moved) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return moved;
}

BOOL HeapFree(HANDLE heap, DWORD, void* block) {
  auto object = HeapOf(heap);
  if (!object) return FALSE;
  if (!object->Free(block)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

std::size_t HeapSize(HANDLE heap, DWORD, const void* block) {
  auto object = HeapOf(heap);
  // The failure value is the largest size_t, as 0 is a valid block size.
  return object ? object->Size(block) : static_cast<std::size_t>(-1);
}

}  // namespace ce
