/*
 * Keeps 32-bit ids in the order they were added, duplicates included.
 */
#include "engine/IdList.h"

#include <ostream>

// A size of zero or less empties the list; growStep has no effect.
void IdList::SetSize(int size, int /*growStep*/) { ids_.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }

int IdList::Add(std::uint32_t id) {
  ids_.push_back(id);
  return static_cast<int>(ids_.size()) - 1;
}

// A negative start searches from the beginning; passing the last result plus 1 finds the next
// duplicate.
int IdList::Find(std::uint32_t id, int start) const {
  for (std::size_t i = start > 0 ? static_cast<std::size_t>(start) : 0; i < ids_.size(); ++i) {
    if (ids_[i] == id) return static_cast<int>(i);
  }
  return -1;
}

// Later ids move down by one, so a loop that removes must test the same index again.
void IdList::RemoveAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= ids_.size()) return;
  ids_.erase(ids_.begin() + index);
}

std::ostream& operator<<(std::ostream& os, const IdList& list) {
  os << "IdList{";
  for (int i = 0; i < list.GetSize(); ++i) os << (i ? ", " : "") << list[i];
  return os << "}";
}
