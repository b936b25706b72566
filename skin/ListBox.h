// The element list ("listbox"): a list box whose entries it keeps itself, or asks a data provider
// for one text at a time. A sibling status element ("statuselementid") is shown only while the
// list is empty.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "skin/ListBoxBase.h"

class ListDataProvider;

class ListBox : public ListBoxBase {
 public:
  static constexpr int kKind = 34;

  explicit ListBox(SkinNode* node);
  ~ListBox() override;

  ListEntry* GetEntry(int index) override;
  int GetEntryCount() override;
  void OnFirstVisibleChanged(int selected, int first) override;

  // Updates the status element and lays the page out at once.
  virtual void Refresh();
  virtual void AddEntry(const char* text, bool redraw);
  // Appends an entry with copies of the texts; redraw lays out at once, else once, deferred.
  void AddEntry(const char* text, int state, const char* selectedText, int selectedState, bool redraw,
                std::intptr_t userData);
  virtual void Clear(bool redraw);
  // From then on entries and their count come from the provider (not owned).
  virtual void SetDataProvider(ListDataProvider* provider);

  int Create() override;

 private:
  void Refreshed(bool redraw);
  void UpdateStatusElement();

  std::vector<std::unique_ptr<ListEntry>> stored_;
  ListDataProvider* provider_ = nullptr;
  int statusElementId_ = -1;
};
