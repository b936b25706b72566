// What a screen implements to feed a virtual text list page by page.
#pragma once

#include <string>
#include <vector>

class ListDataProvider {
 public:
  virtual ~ListDataProvider() = default;
  // Appends up to count texts, the rows first .. first + count - 1; how many it appended.
  virtual int GetEntries(int first, int count, std::vector<std::string>& texts) = 0;
  // The number of rows; a negative answer counts as 0.
  virtual int GetEntryCount() = 0;
  // One row's text; false when the provider does not give single rows.
  virtual bool GetEntryText(int, std::string&) { return false; }
  virtual void OnFirstVisibleChanged(int) {}
};
