// The quick POI category screen (settings area 59): the categories beside the one the map view's
// quick search uses, in the list "FastPoiAmbitSearchTextListBox", the current one selected.
// Leaving with another category selected stores that one's path.
#pragma once

#include <vector>

#include "app/screen/ScreenForm.h"

class NavigationComponent;
class PoiCategoryNode;
class SettingsStore;

class SelectFastPoiAmbitSearchCategory : public ScreenForm {
 public:
  static constexpr const char* kListName = "FastPoiAmbitSearchTextListBox";
  static constexpr int kFirstCategoryId = 100;
  static constexpr int kSecondCategoryId = 101;

  SelectFastPoiAmbitSearchCategory(NavigationComponent* navigation, SettingsStore* settings)
      : navigation_(navigation), settings_(settings) {}

  int OnShow() override;
  void OnHide() override;

  // Ids 100 and 101 first, in this order, then by their texts after the first "#" (case ignored,
  // Latin-1 folding); a text without "#" is compared whole, a node without text as the empty text.
  static void SortChildren(std::vector<PoiCategoryNode*>& children);
  PoiCategoryNode* GetKept() const { return kept_; }

 private:
  NavigationComponent* navigation_;
  SettingsStore* settings_;
  PoiCategoryNode* kept_ = nullptr;
  std::vector<PoiCategoryNode*> shown_;
};
