// A byte ring of fixed capacity. Writing more than fits overwrites the oldest bytes.
#pragma once

#include <cstdint>

class RingBuffer {
 public:
  explicit RingBuffer(std::uint32_t capacity = 0);
  ~RingBuffer();
  RingBuffer(const RingBuffer&) = delete;
  RingBuffer& operator=(const RingBuffer&) = delete;

  // Replaces the storage by an empty one of the new size; false (capacity 0) when out of memory.
  bool Allocate(std::uint32_t capacity);
  std::uint32_t GetSize() const { return capacity_; }

  // Takes min(n, capacity) bytes; older bytes are overwritten when they do not fit, and the ring
  // then keeps the newest capacity - 1 bytes. Returns the bytes taken.
  std::uint32_t Write(const void* data, std::uint32_t n);
  // Copies up to n stored bytes without consuming them.
  std::uint32_t Peek(void* out, std::uint32_t n) const;
  // Consumes min(n, stored) bytes.
  void Skip(std::uint32_t n);
  std::uint32_t Read(void* out, std::uint32_t n);

  bool IsEmpty() const;
  void Clear();
  std::uint32_t GetUsed() const;
  std::uint32_t GetFree() const;

  // Direct writing: the contiguous free-or-overwritable region at the write position (length 0
  // when full), then CommitWrite of the bytes put there.
  unsigned char* GetWriteRegion(std::uint32_t& length);
  std::uint32_t CommitWrite(std::uint32_t n);

 private:
  // Bookkeeping of n bytes written at the write position.
  std::uint32_t Account(std::uint32_t n);

  std::uint32_t write_ = 0;
  std::uint32_t read_ = 0;
  std::uint32_t capacity_ = 0;
  unsigned char* storage_ = nullptr;
  bool full_ = false;
};
