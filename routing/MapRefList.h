// The map objects that the name search found for a destination. The list keeps copies of what
// names each object (not pointers into the search that found it), so a record stays sound after
// that search is reset or gone, for instance when the screens hand an item of the street level on
// to the house-number level.
#pragma once

#include <cstdint>
#include <vector>

// One map object: how it is reached and where it lies; the search defines the values.
struct MapRef {
  std::int32_t kind = 0;     // the kind of reference (the street level's items: 1)
  std::uint32_t file = 0;    // the map file's index
  std::uint32_t record = 0;  // the area record (place) that lists the object
  std::uint32_t entry = 0;   // the record's table entry that holds it
  std::uint32_t object = 0;  // the object within the entry (a street code)

  friend bool operator==(const MapRef&, const MapRef&) = default;
};

class MapRefList {
 public:
  void Assign(const MapRefList& other) { refs_ = other.refs_; }
  // Sets the number of references (0 empties; new ones are empty).
  void SetSize(int size) { refs_.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }
  // Appends a copy and returns the new index.
  int Add(const MapRef& ref) {
    refs_.push_back(ref);
    return static_cast<int>(refs_.size()) - 1;
  }
  // Null for an index (taken as unsigned) not below the count.
  const MapRef* GetAt(int index) const {
    return static_cast<unsigned>(index) < refs_.size() ? &refs_[static_cast<std::size_t>(index)] : nullptr;
  }
  int GetSize() const { return static_cast<int>(refs_.size()); }

 private:
  std::vector<MapRef> refs_;
};
