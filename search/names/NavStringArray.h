// A growable list of engine strings: the spelling variants of a name.
#pragma once

#include <vector>

#include "engine/NavString.h"

class NavStringArray {
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  const NavString& GetAt(int i) const { return items_[static_cast<std::size_t>(i)]; }
  const NavString& operator[](int i) const { return GetAt(i); }
  // Appends a copy; answers its index.
  int Add(const NavString& text) {
    items_.push_back(text);
    return GetSize() - 1;
  }
  int AddCStr(const char* text) { return Add(NavString(text)); }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<NavString> items_;
};
