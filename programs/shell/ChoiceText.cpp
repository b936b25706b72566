/*
 * Turns numbered skin texts into list entries and a selection back into its number. FillChoiceList
 * runs each text through Parse and hands the number to the entry as its data, where SelectedChoice
 * finds it again. The caller empties the list first, because the returned index counts only the
 * entries added here.
 */
#include "programs/shell/ChoiceText.h"

#include <cstdlib>

#include "foundation/SkinManager.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"

bool ChoiceText::Parse(const char* text, bool labelToNextComma, ChoiceText& choice) {
  if (!text) return false;
  const std::string whole(text);
  const std::size_t comma = whole.find(',');
  if (comma == std::string::npos) return false;
  // atoi stops at the comma: "3,Blue" gives 3, and a text without a leading number gives 0.
  choice.value = std::atoi(whole.c_str());
  choice.label = whole.substr(comma + 1);
  if (labelToNextComma) {
    const std::size_t next = choice.label.find(',');
    if (next != std::string::npos) choice.label.resize(next);
  }
  return true;
}

int FillChoiceList(ListBox& list, int firstId, int value, bool labelToNextComma) {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return -1;
  int entries = 0;
  int matching = -1;
  for (int id = firstId;; ++id) {
    const char* text = skin->GetText(id);
    if (!text) break;
    ChoiceText choice;
    // A skipped text leaves `entries` alone, so it stays equal to the list position of the next
    // entry.
    if (!ChoiceText::Parse(text, labelToNextComma, choice)) continue;
    list.AddEntry(choice.label.c_str(), -1, nullptr, -1, false, choice.value);
    if (choice.value == value) matching = entries;
    ++entries;
  }
  if (entries == 0) return -1;
  const int selected = matching >= 0 ? matching : 0;
  list.Select(selected, true);
  return selected;
}

bool SelectedChoice(ListBox& list, int& value) {
  const int selected = list.GetSelected();
  ListEntry* entry = selected >= 0 ? list.GetEntry(selected) : nullptr;
  if (!entry) return false;
  value = static_cast<int>(entry->userData);
  return true;
}
