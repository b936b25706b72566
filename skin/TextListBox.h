// The text list that holds all its rows ("textlistbox"); screens set, add, insert, change and
// remove them. A confirmed selection sends message 24 and tells the popup owner.
#pragma once

#include <string>
#include <vector>

#include "skin/MultiColumnListBox.h"

class TextListBox : public MultiColumnListBox {
 public:
  static constexpr int kKind = 24;
  static constexpr int kListKind = 2;

  explicit TextListBox(SkinNode* node);

  bool ScrollTo(int first) override;
  int UpdateEntryCount() override;
  bool PageDown() override;
  bool PageUp() override;
  bool Select(int index, bool makeFirst) override;
  std::string GetSelectedText() override;

  virtual void Reload(bool keepPosition);
  virtual void SetEntries(const std::vector<std::string>& texts, bool redraw);
  virtual void AddEntry(const char* text, bool redraw);
  virtual bool SetEntryText(int index, const char* text, bool redraw);
  virtual bool InsertEntry(int index, const char* text, bool redraw);
  virtual bool RemoveEntry(int index, bool redraw);

 private:
  // Scrolls to the page that holds the selection; false when nothing scrolled.
  bool ShowSelectionPage();
  void Confirm();
};
