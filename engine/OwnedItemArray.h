// A growable array of owned item pointers (the guidance snapshot's list of route request status
// records). Deleting the array, or removing its items, deletes them.
#pragma once

#include <memory>
#include <vector>

template <typename T>
class OwnedItemArray {
 public:
  OwnedItemArray() = default;
  virtual ~OwnedItemArray() = default;
  OwnedItemArray(const OwnedItemArray&) = delete;
  OwnedItemArray& operator=(const OwnedItemArray&) = delete;

  // Appends the item and takes ownership of it; a null item is kept as an empty slot.
  void Add(T* item) { items_.emplace_back(item); }
  // The item at index; null outside the array.
  T* GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
  }
  int GetCount() const { return static_cast<int>(items_.size()); }
  // Deletes every item.
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};
