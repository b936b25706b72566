// A singly linked list kept in one array that grows by a fixed step: the open structures of the
// route search are made of these, so that a search never allocates per element.
//
// Entry 0 is the sentinel and is never handed out: it stands before the head, and its next field
// is what an append to the empty list writes. Free entries form a chain (1, 2, ..., capacity - 1,
// the last with next -1). An element's index stays valid until it is removed, so an owner may
// keep the index of an element and of the one before it and remove it later without a walk.
//
// Memory comes from the calculation's allocator; an allocation that fails leaves the list as it
// was and makes the append fail.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/MemoryPoolAdapter.h"

template <class T>
class BasicSlotList {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  struct Entry {
    T value;
    std::int32_t next;
  };

  explicit BasicSlotList(MemoryPoolAdapter* allocator) : allocator_(allocator) {}
  BasicSlotList(std::int32_t initialCapacity, std::int32_t growthStep, MemoryPoolAdapter* allocator)
      : allocator_(allocator), initialCapacity_(initialCapacity), capacity_(initialCapacity), growthStep_(growthStep) {
    Allocate();
  }
  ~BasicSlotList() { FreeEntries(); }
  BasicSlotList(const BasicSlotList&) = delete;
  BasicSlotList& operator=(const BasicSlotList&) = delete;

  // Sets the capacities of a list constructed with the allocator only.
  void SetCapacity(std::int32_t initialCapacity, std::int32_t growthStep) {
    initialCapacity_ = initialCapacity;
    capacity_ = initialCapacity;
    growthStep_ = growthStep;
  }

  // Allocates capacity entries (at least 2: the sentinel and one element) and chains them free.
  bool Allocate() {
    FreeEntries();
    if (capacity_ < 2) capacity_ = 2;
    entries_ = static_cast<Entry*>(allocator_ ? allocator_->Allocate(sizeof(Entry) * static_cast<std::size_t>(capacity_)) : nullptr);
    if (entries_ == nullptr) {
      capacity_ = 0;
      return false;
    }
    std::memset(static_cast<void*>(entries_), 0, sizeof(Entry) * static_cast<std::size_t>(capacity_));
    ChainFree(1);
    Clear();
    return true;
  }

  // Empty again, back to the initial capacity when it has grown.
  void Reset() {
    if (entries_ == nullptr || capacity_ > initialCapacity_) {
      capacity_ = initialCapacity_;
      Allocate();
      return;
    }
    ChainFree(1);
    Clear();
  }

  // Adds a value at the tail; answers its index, or 0 when no entry could be had.
  std::int32_t Append(T value) {
    if (freeHead_ == -1 && !Grow()) return 0;
    const std::int32_t index = freeHead_;
    freeHead_ = entries_[index].next;
    entries_[index].value = value;
    entries_[index].next = 0;
    entries_[tail_].next = index;  // the sentinel when the list is empty
    if (count_ == 0) head_ = index;
    tail_ = index;
    if (++count_ > peakCount_) peakCount_ = count_;
    return index;
  }

  // Takes the element at index out, given the index of the element before it (0 for the head).
  // Refuses an empty list, index 0 or beyond the capacity, index equal to before, and a pair
  // that is not linked that way (a stale position would otherwise cut the list apart).
  bool RemoveAt(std::int32_t index, std::int32_t before, T* value = nullptr) {
    if (count_ == 0 || index <= 0 || index >= capacity_ || index == before || before < 0 || before >= capacity_)
      return false;
    if (before == 0 ? head_ != index : entries_[before].next != index) return false;
    if (value) *value = entries_[index].value;
    const std::int32_t next = entries_[index].next;
    if (before == 0)
      head_ = next;
    else
      entries_[before].next = next;
    if (tail_ == index) tail_ = before;
    entries_[index].next = freeHead_;
    freeHead_ = index;
    if (--count_ == 0) {
      head_ = 0;
      tail_ = 0;
    }
    return true;
  }

  // Removes the first element with this value; false when there is none.
  bool Remove(T value) {
    std::int32_t before = 0;
    for (std::int32_t i = head_; count_ != 0 && i > 0; before = i, i = entries_[i].next) {
      if (entries_[i].value == value) return RemoveAt(i, before);
    }
    return false;
  }

  // The head's value and index (the element before the head is always 0); false when empty.
  bool PeekHead(T* value, std::int32_t* index) const {
    if (count_ == 0) return false;
    *value = entries_[head_].value;
    *index = head_;
    return true;
  }

  // Walking: Head(), then Next(i) until 0.
  std::int32_t Head() const { return count_ == 0 ? 0 : head_; }
  std::int32_t Next(std::int32_t index) const { return entries_[index].next; }
  T ValueAt(std::int32_t index) const { return entries_[index].value; }

  std::int32_t GetCount() const { return count_; }
  std::int32_t GetPeakCount() const { return peakCount_; }
  std::int32_t GetCapacity() const { return capacity_; }
  std::int32_t GetInitialCapacity() const { return initialCapacity_; }
  std::int32_t GetTail() const { return tail_; }
  bool IsEmpty() const { return count_ == 0; }

 private:
  void ChainFree(std::int32_t from) {
    for (std::int32_t i = from; i < capacity_; ++i) entries_[i].next = i + 1;
    entries_[capacity_ - 1].next = -1;
    freeHead_ = from < capacity_ ? from : -1;
  }

  void Clear() {
    entries_[0].next = 0;
    tail_ = 0;
    head_ = 0;
    count_ = 0;
    peakCount_ = 0;
  }

  bool Grow() {
    const std::int32_t step = growthStep_ > 0 ? growthStep_ : 1;
    if (entries_ == nullptr || allocator_ == nullptr) return false;
    const std::int32_t newCapacity = capacity_ + step;
    auto* grown = static_cast<Entry*>(allocator_->Allocate(sizeof(Entry) * static_cast<std::size_t>(newCapacity)));
    if (grown == nullptr) return false;
    std::memset(static_cast<void*>(grown), 0, sizeof(Entry) * static_cast<std::size_t>(newCapacity));
    std::memcpy(static_cast<void*>(grown), entries_, sizeof(Entry) * static_cast<std::size_t>(capacity_));
    allocator_->Free(entries_);
    entries_ = grown;
    const std::int32_t oldCapacity = capacity_;
    capacity_ = newCapacity;
    ChainFree(oldCapacity);
    return true;
  }

  void FreeEntries() {
    if (entries_ != nullptr && allocator_ != nullptr) allocator_->Free(entries_);
    entries_ = nullptr;
  }

  std::int32_t freeHead_ = -1;
  std::int32_t tail_ = 0;
  std::int32_t head_ = 0;
  Entry* entries_ = nullptr;
  MemoryPoolAdapter* allocator_;
  std::int32_t initialCapacity_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t growthStep_ = 0;
  std::int32_t count_ = 0;
  std::int32_t peakCount_ = 0;
};

// The list of 32-bit values (links) that the open structures keep.
using SlotList = BasicSlotList<std::uint32_t>;
