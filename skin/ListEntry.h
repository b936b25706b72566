// One entry of an element list: the text of its row, the text and state shown while it is
// selected, the state (icon index) of the row element, and a value of the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ListEntry {
  virtual ~ListEntry() = default;

  std::optional<std::string> text;
  // Shown instead of the text while the entry is selected, when set.
  std::optional<std::string> selectedText;
  int state = -1;
  // Used while the entry is selected, when 0 or more.
  int selectedState = -1;
  std::intptr_t userData = 0;
  // Made for one request and deleted after use.
  bool temporary = false;
};
