// A ring of up to 512 directed link indexes of one block: the link queues of the block-wise
// searches. A block has at most 512 directed links and the queued bit of a label keeps a link
// from waiting twice, so a ring of a search never overflows; should it, the oldest entry is
// overwritten and the count stays 512.
#pragma once

#include <array>
#include <cstdint>

class LinkRing {
 public:
  static constexpr std::uint32_t kCapacity = 512;

  // Push, Pop and Peek run for every link the search queues: defined here, where it inlines them.
  void Push(std::uint16_t index) {
    entries_[tail_] = index;
    tail_ = (tail_ + 1) % kCapacity;
    if (full_)
      head_ = (head_ + 1) % kCapacity;
    else if (tail_ == head_)
      full_ = true;
    if (count_ < kCapacity) ++count_;
    if (count_ > peakCount_) peakCount_ = count_;
  }
  // The entry at the head, taken out; false when empty.
  bool Pop(std::uint16_t* index) {
    if (count_ == 0) return false;
    *index = entries_[head_];
    head_ = (head_ + 1) % kCapacity;
    full_ = false;
    --count_;
    return true;
  }
  bool Peek(std::uint16_t* index) const {
    if (count_ == 0) return false;
    *index = entries_[head_];
    return true;
  }
  // Every field 0, entries zeroed.
  void Clear();
  // All fields and entries of another ring.
  void CopyFrom(const LinkRing& other) { *this = other; }

  bool IsEmpty() const { return count_ == 0; }
  std::uint32_t GetCount() const { return count_; }
  std::uint32_t GetPeakCount() const { return peakCount_; }

 private:
  std::array<std::uint16_t, kCapacity> entries_{};
  std::uint32_t head_ = 0;
  std::uint32_t tail_ = 0;
  bool full_ = false;
  std::uint32_t count_ = 0;
  std::uint32_t peakCount_ = 0;
};
