/*
 * Fills two drop-downs with choices when a form is shown and writes back what the user changed.
 * HandleMessage remembers the index FillChoiceList selected for each box, and Save compares the
 * current selection with it before it looks at the value. Save therefore relies on an earlier
 * fill, and both work on the same settings object.
 */
#include "programs/shell/ConfigScreen.h"

#include "foundation/AppServices.h"
#include "foundation/SkinManager.h"
#include "programs/shell/ChoiceText.h"
#include "programs/shell/ShellSettings.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/SkinMessage.h"

ListBox* ConfigScreen::FindList(const char* dropDown, const char* list) {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return nullptr;
  // The drop-down's own list wins; the separately named list element is used only when the
  // drop-down or its list is absent.
  if (auto* box = dynamic_cast<DropDown*>(skin->FindElement(dropDown))) {
    if (box->GetList()) return box->GetList();
  }
  return dynamic_cast<ListBox*>(skin->FindElement(list));
}

bool ConfigScreen::HandleMessage(SkinElement*, SkinMessage* message) {
  if (!message || message->type != SkinMessage::kFormShown) return false;
  SkinManager* skin = SkinManager::Instance();
  const struct {
    const char* dropDown;
    int firstText;
    int value;
    int* shown;
  } boxes[] = {{"LanguageDropDownBox", kFirstLanguageText, settings_.GetLangId(), &languageShown_},
               {"TimeZoneDropDownBox", kFirstTimeZoneText, settings_.GetTimeZone(), &timeZoneShown_}};
  for (const auto& box : boxes) {
    *box.shown = -1;
    auto* dropDown = skin ? dynamic_cast<DropDown*>(skin->FindElement(box.dropDown)) : nullptr;
    if (!dropDown || !dropDown->GetList()) continue;
    dropDown->Clear();
    *box.shown = FillChoiceList(*dropDown->GetList(), box.firstText, box.value, false);
    dropDown->Refresh(true);
  }
  return false;
}

void ConfigScreen::Save() {
  bool changed = false;
  int value = 0;
  ListBox* language = FindList("LanguageDropDownBox", "LanguageTextListBox");
  // The index must have moved and the number must differ from the stored one. 0 is refused for a
  // language, as a text without a leading number also parses to 0; the time zone below accepts it.
  if (language && language->GetSelected() != languageShown_ && SelectedChoice(*language, value) && value != 0 &&
      value != settings_.GetLangId()) {
    settings_.SetLangId(value);
    changed = true;
  }
  ListBox* zone = FindList("TimeZoneDropDownBox", "TimeZoneTextListBox");
  if (zone && zone->GetSelected() != timeZoneShown_ && SelectedChoice(*zone, value) &&
      value != settings_.GetTimeZone()) {
    settings_.SetTimeZone(value);
    changed = true;
  }
  if (!changed) return;
  // The flag is set before the save so that it belongs to the settings being saved.
  settings_.SetRestartPending(true);
  AppServices* services = AppServices::Get();
  settings_.Save(services ? services->GetSettingsStore() : nullptr);
}
