/*
 * Fills a list box from a range of choice texts and translates between displayed text and stored
 * value in both directions. The range is read again from the list on each call, and the display
 * text is the one link between entry and choice, so no index into the range is kept.
 */
#include "settings/SelectTmcListViews.h"

#include <vector>

#include "settings/SettingsScreens.h"
#include "settings/TmcChoiceTexts.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"

ListBox* TmcChoiceListView::List() { return dynamic_cast<ListBox*>(FindFormElement(this, listId_)); }

int TmcChoiceListView::OnShow() {
  const int shown = ScreenForm::OnShow();
  ListBox* list = List();
  if (list == nullptr) return shown;
  for (const TmcChoice& choice : TmcChoiceRange(list)) list->AddEntry(choice.display.c_str(), false);
  list->Refresh();
  return shown;
}

void TmcChoiceListView::SelectByValue(const std::string& value) {
  ListBox* list = List();
  // An empty list has no entry 0 to fall back on.
  if (list == nullptr || list->GetEntryCount() == 0) return;
  const std::vector<TmcChoice> choices = TmcChoiceRange(list);
  int candidate = 0;
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    ListEntry* entry = list->GetEntry(i);
    const std::string text = entry != nullptr ? entry->text.value_or("") : "";
    // A temporary entry belongs to the caller and is freed here, after its text was copied.
    if (entry != nullptr && entry->temporary) delete entry;
    for (const TmcChoice& choice : choices) {
      if (SameTmcText(choice.value, value) && SameTmcText(choice.display, text)) candidate = i;
    }
  }
  list->Select(candidate, true);
}

std::optional<std::string> TmcChoiceListView::GetSelectedValue() {
  ListBox* list = List();
  const std::optional<std::string> selected = list != nullptr ? list->GetSelectedText(true) : std::nullopt;
  if (!selected) return std::nullopt;
  std::optional<std::string> value;
  for (const TmcChoice& choice : TmcChoiceRange(list)) {
    if (SameTmcText(choice.display, *selected)) value = choice.value;
  }
  return value;
}
