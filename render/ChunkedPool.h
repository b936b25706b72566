// A growable set of equal chunks of records whose memory comes from the navigation library's
// memory pool. Records are handed out one run at a time and addressed by a running index, which
// assumes the chunks fill in order (the renderer allocates one record at a time). Clear keeps the
// memory for the next frame.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/MemoryPoolAdapter.h"
#include "engine/map/MapFeature.h"
#include "render/KeptSegment.h"

template <typename Record>
class ChunkedPool {
  static_assert(std::is_trivially_copyable_v<Record>, "chunk records are zero-filled memory");

 public:
  ChunkedPool(int recordsPerChunk, int chunksPerStep) : chunksPerStep_(chunksPerStep), recordsPerChunk_(recordsPerChunk) {}
  ~ChunkedPool() {
    FreeChunks();
    if (ownsAllocator_) delete allocator_;
  }
  ChunkedPool(const ChunkedPool&) = delete;
  ChunkedPool& operator=(const ChunkedPool&) = delete;

  // Takes effect only while the pool has not allocated yet; owned pools delete it with themselves.
  void SetAllocator(MemoryPoolAdapter* allocator, bool owned = false) {
    if (chunks_ != nullptr) return;
    if (ownsAllocator_) delete allocator_;
    allocator_ = allocator;
    ownsAllocator_ = owned;
  }
  bool HasAllocated() const { return chunks_ != nullptr; }

  // n contiguous records, or null when n exceeds a chunk or memory is short.
  Record* Allocate(int n) {
    if (n <= 0 || n > recordsPerChunk_ || allocator_ == nullptr || chunksPerStep_ <= 0) return nullptr;
    int from = 0;
    if (chunks_ == nullptr) {
      if (!Grow(1)) return nullptr;
    } else {
      for (int i = 0; i < chunkCount_; ++i) {
        if (chunks_[i]->capacity - chunks_[i]->used >= n) return Take(chunks_[i], n);
      }
      from = chunkCount_;
      if (!Grow(growthSteps_ + 1)) return nullptr;
    }
    for (int i = from; i < chunkCount_; ++i) {
      if (chunks_[i]->capacity - chunks_[i]->used >= n) return Take(chunks_[i], n);
    }
    return nullptr;
  }

  Record* Get(int index) const {
    if (index < 0 || recordsPerChunk_ <= 0) return nullptr;
    const int chunk = index / recordsPerChunk_;
    const int offset = index % recordsPerChunk_;
    if (chunk >= chunkCount_ || offset >= chunks_[chunk]->used) return nullptr;
    return &chunks_[chunk]->records[offset];
  }

  int Count() const {
    int sum = 0;
    for (int i = 0; i < chunkCount_; ++i) sum += chunks_[i]->used;
    return sum;
  }

  void Clear() {
    for (int i = 0; i < chunkCount_; ++i) chunks_[i]->used = 0;
  }

  int ChunkCount() const { return chunkCount_; }
  int GrowthSteps() const { return growthSteps_; }

 private:
  struct Chunk {
    int used;
    int capacity;
    Record* records;
  };

  Record* Take(Chunk* chunk, int n) {
    Record* r = chunk->records + chunk->used;
    chunk->used += n;
    return r;
  }

  // Grows to steps x chunksPerStep chunks; a failure leaves the pool as it was.
  bool Grow(int steps) {
    const int total = steps * chunksPerStep_;
    auto** grown = static_cast<Chunk**>(allocator_->Allocate(sizeof(Chunk*) * static_cast<std::size_t>(total)));
    if (grown == nullptr) return false;
    for (int i = 0; i < chunkCount_; ++i) grown[i] = chunks_[i];
    int made = chunkCount_;
    for (; made < total; ++made) {
      void* chunkMemory = allocator_->Allocate(sizeof(Chunk));
      void* records = allocator_->Allocate(sizeof(Record) * static_cast<std::size_t>(recordsPerChunk_));
      if (chunkMemory == nullptr || records == nullptr) {
        allocator_->Free(chunkMemory);
        allocator_->Free(records);
        break;
      }
      std::memset(records, 0, sizeof(Record) * static_cast<std::size_t>(recordsPerChunk_));
      grown[made] = new (chunkMemory) Chunk{0, recordsPerChunk_, static_cast<Record*>(records)};
    }
    if (made < total) {
      for (int i = chunkCount_; i < made; ++i) FreeChunk(grown[i]);
      allocator_->Free(grown);
      return false;
    }
    allocator_->Free(chunks_);
    chunks_ = grown;
    chunkCount_ = total;
    growthSteps_ = steps;
    return true;
  }

  void FreeChunk(Chunk* chunk) {
    allocator_->Free(chunk->records);
    chunk->~Chunk();
    allocator_->Free(chunk);
  }

  void FreeChunks() {
    if (chunks_ == nullptr) return;
    for (int i = 0; i < chunkCount_; ++i) FreeChunk(chunks_[i]);
    allocator_->Free(chunks_);
    chunks_ = nullptr;
    chunkCount_ = 0;
    growthSteps_ = 0;
  }

  int chunkCount_ = 0;
  Chunk** chunks_ = nullptr;
  int chunksPerStep_;
  int recordsPerChunk_;
  bool ownsAllocator_ = false;
  MemoryPoolAdapter* allocator_ = nullptr;
  int growthSteps_ = 0;
};

// Pairs of 32-bit map coordinates, and kept segments.
using ChunkedPointPool = ChunkedPool<MapListPoint>;
using ChunkedSegmentPool = ChunkedPool<KeptSegment>;
