// The map objects that the name search found for a destination. The list holds the pointers
// only; the objects belong to the search.
#pragma once

#include <vector>

class MapRefList {
 public:
  void Assign(const MapRefList& other) { refs_ = other.refs_; }
  // Sets the number of pointers (0 empties; new ones are null).
  void SetSize(int size) { refs_.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }
  // Appends and returns the new index.
  int Add(void* ref) {
    refs_.push_back(ref);
    return static_cast<int>(refs_.size()) - 1;
  }
  // Null for an index (taken as unsigned) not below the count.
  void* GetAt(int index) const {
    return static_cast<unsigned>(index) < refs_.size() ? refs_[static_cast<std::size_t>(index)] : nullptr;
  }
  int GetSize() const { return static_cast<int>(refs_.size()); }

 private:
  std::vector<void*> refs_;
};
