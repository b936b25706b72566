// Objects handed out from chunks (a larger first chunk, smaller later ones) and recycled through
// a free list; objects never move, so pointers to them stay valid until the pool goes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class ObjectChunkPool {
 public:
  ObjectChunkPool(std::size_t firstChunk, std::size_t laterChunk) : firstChunk_(firstChunk), laterChunk_(laterChunk) {}

  T* Take() {
    if (free_.empty()) {
      const std::size_t n = chunks_.empty() ? firstChunk_ : laterChunk_;
      chunks_.push_back(std::make_unique<T[]>(n));
      sizes_.push_back(n);
      T* chunk = chunks_.back().get();
      for (std::size_t i = n; i > 0; --i) free_.push_back(&chunk[i - 1]);
    }
    T* object = free_.back();
    free_.pop_back();
    return object;
  }
  // Back to the free list as a new object.
  void Return(T* object) {
    if (object == nullptr) return;
    *object = T();
    free_.push_back(object);
  }
  std::size_t GetChunkCount() const { return chunks_.size(); }
  std::size_t GetCapacity() const {
    std::size_t n = 0;
    for (std::size_t s : sizes_) n += s;
    return n;
  }
  std::size_t GetFreeCount() const { return free_.size(); }

 private:
  std::size_t firstChunk_;
  std::size_t laterChunk_;
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::vector<std::size_t> sizes_;
  std::vector<T*> free_;
};
