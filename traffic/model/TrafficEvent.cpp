/*
 * Resizes, fills and copies the event array, and prints single events. Add and Assign both leave
 * storage to SetSize and then write the elements. The size never exceeds the capacity, and data_
 * is null exactly while the capacity is 0.
 */
#include "traffic/model/TrafficEvent.h"

#include <algorithm>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const TrafficEvent& e) {
  return os << "TrafficEvent(value=" << e.value << " category=" << static_cast<int>(e.category)
            << " code=" << e.code << ")";
}

void TrafficEventList::SetSize(int size, int growBy) {
  if (growBy != -1) growBy_ = growBy;
  size = std::max(size, 0);
  int wanted;
  if (size == 0) {
    wanted = 0;
  } else if (data_ == nullptr) {
    wanted = size;
  } else if (size <= capacity_) {
    // Shrinking to a nonzero size keeps the storage.
    wanted = capacity_;
  } else {
    // With no grow step, 100 elements filling a capacity of 100 grow by 100 / 8 = 12 to 112; 10
    // elements grow by the minimum of 4 to 14.
    const int step = growBy_ != 0 ? growBy_ : std::clamp(size_ / 8, 4, 1024);
    wanted = std::max(capacity_ + step, size);
  }
  if (wanted != capacity_) {
    std::unique_ptr<TrafficEvent[]> storage;
    if (wanted > 0) storage.reset(new TrafficEvent[static_cast<std::size_t>(wanted)]);
    // This is 0 when the list is emptied, so the loop never touches the null storage.
    const int kept = std::min(size_, size);
    for (int i = 0; i < kept; ++i) storage[static_cast<std::size_t>(i)] = data_[static_cast<std::size_t>(i)];
    data_ = std::move(storage);
    capacity_ = wanted;
  }
  // Elements that come back into use after a shrink must not show their old contents.
  for (int i = size_; i < size; ++i) data_[static_cast<std::size_t>(i)] = TrafficEvent{};
  size_ = size;
}

int TrafficEventList::Add(const TrafficEvent& event) {
  // The event may be an element of this list, which the growth frees.
  const TrafficEvent copy = event;
  const int index = size_;
  SetSize(index + 1, -1);
  data_[static_cast<std::size_t>(index)] = copy;
  return index;
}

void TrafficEventList::Assign(const TrafficEventList& other) {
  if (&other == this) return;
  // The -1 keeps this list's own grow step; the other list's step is not taken over.
  SetSize(other.size_, -1);
  for (int i = 0; i < size_; ++i) data_[static_cast<std::size_t>(i)] = other.data_[static_cast<std::size_t>(i)];
}
