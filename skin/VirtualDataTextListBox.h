// The text list that holds only the rows of its current page ("virtualdatatextlistbox") and asks
// a data provider for the row count and for each page's texts as it scrolls, so that lists of any
// length cost memory for one page.
#pragma once

#include <string>

#include "skin/MultiColumnListBox.h"

class ListDataProvider;

class VirtualDataTextListBox : public MultiColumnListBox {
 public:
  static constexpr int kKind = 25;
  static constexpr int kListKind = 3;

  explicit VirtualDataTextListBox(SkinNode* node);

  bool ScrollTo(int first) override;
  int UpdateEntryCount() override;
  bool PageDown() override;
  bool PageUp() override;
  bool Select(int index, bool makeFirst) override;
  int GetSelected() override;
  int GetStoreBase() override { return 0; }
  std::string GetSelectedText() override { return selectedText_; }
  int Create() override;

  virtual void Reload(bool keepPosition);
  virtual void RefreshCount();
  virtual void SetDataProvider(ListDataProvider* provider);
  // Asks the provider again for the current page, which replaces the one held.
  virtual bool RefetchPage();

  ListDataProvider* GetDataProvider() const { return provider_; }

 private:
  bool FetchPage(int first);
  void UpdateSelectedText(bool makeFirst);

  std::string selectedText_;
  ListDataProvider* provider_ = nullptr;
};
