/*
 * Keeps a byte stream in a fixed block, with read and write positions that wrap at its end. Equal
 * positions can mean empty or full, and full_ tells the two apart. Write and CommitWrite both
 * settle the positions through Account, while Read is a Peek followed by a Skip. There is no
 * locking here, so callers on several threads must take turns.
 */
#include "foundation/RingBuffer.h"

#include <cstring>
#include <new>

RingBuffer::RingBuffer(std::uint32_t capacity) { Allocate(capacity); }

RingBuffer::~RingBuffer() { delete[] storage_; }

bool RingBuffer::Allocate(std::uint32_t capacity) {
  delete[] storage_;
  storage_ = nullptr;
  capacity_ = 0;
  Clear();
  if (capacity == 0) return true;
  storage_ = new (std::nothrow) unsigned char[capacity];
  if (!storage_) return false;
  // Set only once the storage exists, so a failed allocation leaves a consistent ring of size 0.
  capacity_ = capacity;
  return true;
}

std::uint32_t RingBuffer::Account(std::uint32_t n) {
  const std::uint32_t before = GetFree();
  write_ = (write_ + n) % capacity_;
  // On overflow the oldest bytes are given up by moving the read position just past the write
  // position. With capacity 8, write_ 6 and read_ 2, writing 5 bytes moves write_ to 3 and read_
  // to 4, leaving 7 stored.
  if (n > before) read_ = (write_ + 1) % capacity_;
  full_ = write_ == read_;
  return n;
}

std::uint32_t RingBuffer::Write(const void* data, std::uint32_t n) {
  if (!storage_ || capacity_ == 0 || n == 0 || !data) return 0;
  if (n > capacity_) n = capacity_;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The first copy runs to the end of the storage at most; the second puts the rest at its start.
  const std::uint32_t first = n < capacity_ - write_ ? n : capacity_ - write_;
  std::memcpy(storage_ + write_, bytes, first);
  std::memcpy(storage_, bytes + first, n - first);
  return Account(n);
}

std::uint32_t RingBuffer::Peek(void* out, std::uint32_t n) const {
  if (!storage_ || capacity_ == 0 || n == 0 || !out) return 0;
  const std::uint32_t used = GetUsed();
  if (n > used) n = used;
  auto* bytes = static_cast<unsigned char*>(out);
  const std::uint32_t first = n < capacity_ - read_ ? n : capacity_ - read_;
  std::memcpy(bytes, storage_ + read_, first);
  std::memcpy(bytes + first, storage_, n - first);
  return n;
}

void RingBuffer::Skip(std::uint32_t n) {
  if (!storage_ || capacity_ == 0 || n == 0) return;
  const std::uint32_t used = GetUsed();
  if (n > used) n = used;
  read_ = (read_ + n) % capacity_;
  full_ = false;
}

std::uint32_t RingBuffer::Read(void* out, std::uint32_t n) {
  const std::uint32_t copied = Peek(out, n);
  Skip(copied);
  return copied;
}

bool RingBuffer::IsEmpty() const { return write_ == read_ && !full_; }

void RingBuffer::Clear() {
  write_ = 0;
  read_ = 0;
  full_ = false;
}

std::uint32_t RingBuffer::GetUsed() const {
  if (capacity_ == 0) return 0;
  if (full_) return capacity_;
  // Adding the capacity first keeps the unsigned difference from wrapping: with capacity 8, write_
  // 1 and read_ 6, the result is 3.
  return (write_ + capacity_ - read_) % capacity_;
}

std::uint32_t RingBuffer::GetFree() const {
  if (capacity_ == 0 || full_) return 0;
  if (write_ == read_) return capacity_;
  return (read_ + capacity_ - write_) % capacity_;
}

unsigned char* RingBuffer::GetWriteRegion(std::uint32_t& length) {
  length = 0;
  if (!storage_ || capacity_ == 0 || full_) return storage_ ? storage_ + write_ : nullptr;
  length = capacity_ - write_;
  return storage_ + write_;
}

std::uint32_t RingBuffer::CommitWrite(std::uint32_t n) {
  if (!storage_ || capacity_ == 0 || n == 0) return 0;
  // Held to the contiguous region that GetWriteRegion hands out, so a wrapped write takes two
  // rounds.
  if (n > capacity_ - write_) n = capacity_ - write_;
  return Account(n);
}
