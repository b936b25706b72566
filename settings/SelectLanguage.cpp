/*
 * Offers the installed languages in a list box and later tells whether the user picked another
 * one. OnShow takes the active language into current_ and fills the list with it selected.
 * GetChosenLanguage compares the selection with current_, so its answer means something only after
 * OnShow.
 */
#include "settings/SelectLanguage.h"

#include <algorithm>

#include "app/frame/LanguageSettings.h"
#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "settings/ValueList.h"
#include "skin/SkinElement.h"

SkinElement* SelectLanguage::FindList() {
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->FindElement(kListName) : nullptr;
}

std::vector<NumberedText> SelectLanguage::InstalledLanguages(std::vector<NumberedText> named,
                                                             const LanguageSettings* languages) {
  std::erase_if(named, [languages](const NumberedText& entry) {
    // Numbers of 0 and below are dropped first, because the cast would turn a negative one into a
    // huge index. Without language settings every entry is dropped.
    return entry.value <= 0 || !languages || !languages->IsLanguageInstalled(static_cast<std::uint32_t>(entry.value));
  });
  SortByName(named);
  return named;
}

void SelectLanguage::SortByName(std::vector<NumberedText>& languages) {
  std::stable_sort(languages.begin(), languages.end(), [](const NumberedText& a, const NumberedText& b) {
    return StrCompareNoCasePos(a.name.c_str(), b.name.c_str()) < 0;
  });
}

int SelectLanguage::OnShow() {
  const int texts = ScreenForm::OnShow();
  current_ = languages_ ? languages_->Apply(0) : 0;
  SkinElement* list = FindList();
  if (!list) return texts;
  const std::vector<NumberedText> languages =
      InstalledLanguages(ReadNumberedTexts(list, "firsttextid", "lasttextid", texts_), languages_);
  FillValueList(list, languages, static_cast<int>(current_));
  return texts;
}

bool SelectLanguage::GetChosenLanguage(std::uint32_t& language) {
  language = current_;
  int selected = 0;
  // An entry numbered 0 or below counts as no choice, like an empty selection.
  if (!SelectedValue(FindList(), selected) || selected <= 0) return false;
  if (static_cast<std::uint32_t>(selected) == current_) return false;
  language = static_cast<std::uint32_t>(selected);
  return true;
}
