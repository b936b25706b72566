// A growable array of 32-bit ids.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

class IdList {
 public:
  IdList() = default;

  // Replaces the content with a copy of the other's elements.
  void Assign(const IdList& other) { ids_ = other.ids_; }
  // Sets the number of elements (0 empties; new elements are 0). The grow step is not needed here.
  void SetSize(int size, int growStep = -1);
  // Appends an id and returns its index.
  int Add(std::uint32_t id);
  // Index of the first element equal to id at or after start; -1 when absent.
  int Find(std::uint32_t id, int start = 0) const;
  // Removes the element at index (nothing for an index out of range).
  void RemoveAt(int index);
  int GetSize() const { return static_cast<int>(ids_.size()); }
  std::uint32_t GetAt(int index) const { return ids_[static_cast<std::size_t>(index)]; }
  std::uint32_t operator[](int index) const { return GetAt(index); }
  bool operator==(const IdList&) const = default;

 private:
  std::vector<std::uint32_t> ids_;
};

std::ostream& operator<<(std::ostream& os, const IdList& list);
