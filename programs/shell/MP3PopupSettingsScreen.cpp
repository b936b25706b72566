/*
 * Shows a stored number as the selection of a list and writes the picked number back.
 * HandleMessage reads the value from the navigator's file and lets FillChoiceList select the
 * matching entry; OnAction fetches the selection through SelectedChoice, writes it to two places
 * and then switches the screen. The list itself carries the choice between the two, as the class
 * keeps no state of its own.
 */
#include "programs/shell/MP3PopupSettingsScreen.h"

#include <cstdint>
#include <string>

#include "foundation/AppServices.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "programs/shell/ChoiceText.h"
#include "programs/shell/RegFile.h"
#include "skin/ListBox.h"
#include "skin/SkinMessage.h"

namespace {

const char16_t kSection[] = u"CommonSettings";
const char16_t kValue[] = u"AllowMP3Popup";

// The navigator's settings file in the shared settings folder.
String NavigatorFile() {
  AppServices* services = AppServices::Get();
  const String folder = services ? String(kEncodingWide, services->GetSettingsFolder()) : String(u"\\");
  return String::Concat(folder, String(u"velomar.reg"));
}

ListBox* PopupList() {
  SkinManager* skin = SkinManager::Instance();
  SkinElement* form = skin ? skin->FindNodeElement("MP3PopupSettingsScreen") : nullptr;
  return form ? dynamic_cast<ListBox*>(SkinToolkit::Get()->FindChildByName(form, "MP3PopupListBox")) : nullptr;
}

}  // namespace

bool MP3PopupSettingsScreen::HandleMessage(SkinElement*, SkinMessage* message) {
  if (!message || message->type != SkinMessage::kFormShown) return false;
  SkinManager* skin = SkinManager::Instance();
  auto* list = skin ? dynamic_cast<ListBox*>(skin->FindElement("MP3PopupListBox")) : nullptr;
  if (!list) return true;
  std::uint32_t current = 0;
  // A value that cannot be read counts as 0; when no text has the number 0, the first entry is
  // selected.
  if (!RegFile::ReadDword(NavigatorFile(), String(kSection), String(kValue), current)) current = 0;
  list->Clear(false);
  FillChoiceList(*list, kFirstText, static_cast<int>(current), true);
  list->Refresh();
  return true;
}

bool MP3PopupSettingsScreen::OnAction(const char*, SkinElement* element) {
  ListBox* list = PopupList();
  if (!list) return false;
  int value = 0;
  // Without a selection nothing is written, yet the screen still changes. The result reports only
  // that change, not the writes.
  if (SelectedChoice(*list, value)) {
    RegFile::FormatDword(NavigatorFile(), String(kSection), String(kValue), static_cast<std::uint32_t>(value));
    RegFile::WriteProductDword(String(kSection), String(kValue), static_cast<std::uint32_t>(value));
  }
  SkinManager* skin = SkinManager::Instance();
  return skin && skin->InvokeAction("MainFU", "Main", element);
}
