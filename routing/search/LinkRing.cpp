#include "routing/search/LinkRing.h"

void LinkRing::Push(std::uint16_t index) {
  entries_[tail_] = index;
  tail_ = (tail_ + 1) % kCapacity;
  if (full_)
    head_ = (head_ + 1) % kCapacity;
  else if (tail_ == head_)
    full_ = true;
  if (count_ < kCapacity) ++count_;
  if (count_ > peakCount_) peakCount_ = count_;
}

bool LinkRing::Pop(std::uint16_t* index) {
  if (count_ == 0) return false;
  *index = entries_[head_];
  head_ = (head_ + 1) % kCapacity;
  full_ = false;
  --count_;
  return true;
}

bool LinkRing::Peek(std::uint16_t* index) const {
  if (count_ == 0) return false;
  *index = entries_[head_];
  return true;
}

void LinkRing::Clear() {
  entries_.fill(0);
  head_ = 0;
  tail_ = 0;
  full_ = false;
  count_ = 0;
  peakCount_ = 0;
}
