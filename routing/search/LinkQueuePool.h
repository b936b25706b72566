// Hands out the link queue objects of the blocks waiting in a block-wise search. Objects come in
// chunks (64 the first time, 16 later), each one allocation from the calculation's allocator;
// a returned object is destroyed and constructed again in place and waits for its next use. The
// pool never shrinks until it is destroyed.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "engine/MemoryPoolAdapter.h"

template <class T>
class LinkQueuePool {
 public:
  static constexpr std::int32_t kFirstChunk = 64;
  static constexpr std::int32_t kLaterChunk = 16;

  explicit LinkQueuePool(MemoryPoolAdapter* allocator) : allocator_(allocator) {}
  ~LinkQueuePool() {
    for (const Chunk& c : chunks_) {
      for (std::int32_t i = 0; i < c.count; ++i) c.objects[i].~T();
      allocator_->Free(c.objects);
    }
  }
  LinkQueuePool(const LinkQueuePool&) = delete;
  LinkQueuePool& operator=(const LinkQueuePool&) = delete;

  // A free object; null when no chunk could be allocated.
  T* Take() {
    if (free_.empty() && !AddChunk()) return nullptr;
    T* object = free_.back();
    free_.pop_back();
    return object;
  }

  void Return(T* object) {
    if (object == nullptr) return;
    object->~T();
    new (object) T();
    free_.push_back(object);
  }

  std::size_t GetChunkCount() const { return chunks_.size(); }
  std::size_t GetFreeCount() const { return free_.size(); }

 private:
  struct Chunk {
    T* objects;
    std::int32_t count;
  };

  bool AddChunk() {
    if (allocator_ == nullptr) return false;
    const std::int32_t count = chunks_.empty() ? kFirstChunk : kLaterChunk;
    void* memory = allocator_->Allocate(sizeof(T) * static_cast<std::size_t>(count));
    if (memory == nullptr) return false;
    T* objects = static_cast<T*>(memory);
    for (std::int32_t i = 0; i < count; ++i) new (objects + i) T();
    chunks_.push_back({objects, count});
    free_.reserve(free_.size() + static_cast<std::size_t>(count));
    for (std::int32_t i = count - 1; i >= 0; --i) free_.push_back(objects + i);
    return true;
  }

  MemoryPoolAdapter* allocator_;
  std::vector<Chunk> chunks_;
  std::vector<T*> free_;  // taken from the back
};
