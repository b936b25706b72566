/*
 * Fills lists with numbered entries and reads the selected number back, treating a plain list box
 * and a drop-down's inner list alike. The number travels as the entry's user data.
 */
#include "settings/ValueList.h"

#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"

ListBox* ValueListOf(SkinElement* element) {
  if (auto* dropDown = dynamic_cast<DropDown*>(element)) return dropDown->GetList();
  return dynamic_cast<ListBox*>(element);
}

void FillValueList(SkinElement* element, const std::vector<NumberedText>& entries, int current) {
  ListBox* list = ValueListOf(element);
  if (!list) return;
  list->Clear(false);
  int selected = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    list->AddEntry(entries[i].name.c_str(), -1, nullptr, -1, false, entries[i].value);
    // With duplicate values the last match wins; without a match 0 stays.
    if (entries[i].value == current) selected = static_cast<int>(i);
  }
  list->Refresh();
  if (!entries.empty()) list->Select(selected, true);
  if (auto* dropDown = dynamic_cast<DropDown*>(element)) dropDown->Refresh(true);
}

bool SelectedValue(SkinElement* element, int& value) {
  ListBox* list = ValueListOf(element);
  const int selected = list ? list->GetSelected() : -1;
  // The index check also covers a null list, for which selected is -1. On failure value is left
  // untouched.
  ListEntry* entry = selected >= 0 && selected < list->GetEntryCount() ? list->GetEntry(selected) : nullptr;
  if (!entry) return false;
  value = static_cast<int>(entry->userData);
  return true;
}
