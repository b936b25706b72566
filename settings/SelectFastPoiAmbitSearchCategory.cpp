/*
 * Lists the siblings of the current quick search category and saves the selection if it changed.
 * OnShow finds the category, sorts its parent's children and fills the list together with shown_,
 * whose indices match the list positions. OnHide uses that match to turn the selected position
 * back into a node and compares it with kept_.
 */
#include "settings/SelectFastPoiAmbitSearchCategory.h"

#include <algorithm>
#include <cstring>

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "foundation/TextFunctions.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/FastPoiCategory.h"
#include "settings/SettingsScreens.h"
#include "skin/ListBox.h"

namespace {

const char* TextOf(const PoiCategoryNode* node) {
  const PoiCategoryItem* item = node ? node->GetCategoryItem() : nullptr;
  const char* text = item ? item->GetText() : nullptr;
  return text ? text : "";
}

// The part of a category text the list sorts by: after the first "#", or the whole text.
const char* SortKey(const PoiCategoryNode* node) {
  // For example, "12#Parking" sorts as "Parking".
  const char* text = TextOf(node);
  const char* hash = std::strchr(text, '#');
  return hash ? hash + 1 : text;
}

int Rank(const PoiCategoryNode* node) {
  if (node->GetId() == SelectFastPoiAmbitSearchCategory::kFirstCategoryId) return 0;
  if (node->GetId() == SelectFastPoiAmbitSearchCategory::kSecondCategoryId) return 1;
  return 2;
}

ListBox* FindList(SkinForm* form) {
  return dynamic_cast<ListBox*>(FindFormElement(form, SelectFastPoiAmbitSearchCategory::kListName));
}

}  // namespace

void SelectFastPoiAmbitSearchCategory::SortChildren(std::vector<PoiCategoryNode*>& children) {
  std::stable_sort(children.begin(), children.end(), [](const PoiCategoryNode* a, const PoiCategoryNode* b) {
    const int rankA = Rank(a), rankB = Rank(b);
    // Two nodes of the same rank below 2 count as equal and keep their order, since their texts
    // are not compared; only rank 2 goes on to the text.
    if (rankA != rankB || rankA < 2) return rankA < rankB;
    return StrCompareNoCasePos(SortKey(a), SortKey(b)) < 0;
  });
}

int SelectFastPoiAmbitSearchCategory::OnShow() {
  const int texts = ScreenForm::OnShow();
  shown_.clear();
  PoiCategoryNode* current = GetFastPoiAmbitSearchCategory(navigation_, settings_);
  if (!current) {
    NavEngineHost* host = navigation_ ? navigation_->GetEngineHost() : nullptr;
    MapCatalogues* catalogues = host ? host->GetMapCatalogues() : nullptr;
    PoiCategoryTree* tree = catalogues ? catalogues->GetPoiCategoryTree() : nullptr;
    // With no category from the settings, the proximity search node of the tree stands in; it may
    // be missing too, and then the list is not filled.
    current = tree ? tree->FindCategory(PoiCategoryTree::kProximitySearch) : nullptr;
  }
  kept_ = current;
  if (!current) return texts;
  // A node without a parent has no siblings, so its own children are listed and the first of them,
  // in unsorted order, becomes the current one.
  PoiCategoryNode* parent = current->GetParent();
  if (!parent) {
    parent = current;
    if (current->HasChildren()) current = current->GetChild(0);
  }
  std::vector<PoiCategoryNode*> children;
  for (std::int32_t i = 0; i < parent->GetChildCount(); ++i) children.push_back(parent->GetChild(i));
  SortChildren(children);
  ListBox* list = FindList(this);
  // Set again because the step above may have replaced the top node by its child; otherwise
  // leaving without a change would count as a new choice.
  kept_ = current;
  if (!list) return texts;
  list->Clear(false);
  int selected = -1;
  for (PoiCategoryNode* child : children) {
    const char* text = TextOf(child);
    if (!*text) continue;
    // The position is counted in shown_, not in children, because nodes without text are skipped:
    // with A, an empty one and B, B is at position 1.
    if (child == current && selected < 0) selected = static_cast<int>(shown_.size());
    list->AddEntry(text, -1, nullptr, -1, false, reinterpret_cast<std::intptr_t>(child));
    shown_.push_back(child);
  }
  list->Refresh();
  // If the current category was skipped for its empty text, the first entry is selected.
  if (!shown_.empty()) list->Select(selected < 0 ? 0 : selected, true);
  return texts;
}

void SelectFastPoiAmbitSearchCategory::OnHide() {
  ListBox* list = FindList(this);
  const int selected = list ? list->GetSelected() : -1;
  if (selected >= 0 && selected < static_cast<int>(shown_.size()) && shown_[static_cast<std::size_t>(selected)] != kept_) {
    kept_ = shown_[static_cast<std::size_t>(selected)];
    SaveFastPoiAmbitSearchCategory(kept_, settings_);
  }
  // The node pointers are not owned and are collected anew at each OnShow.
  shown_.clear();
  ScreenForm::OnHide();
}
