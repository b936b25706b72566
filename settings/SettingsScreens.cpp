/*
 * Fills in what the skin alone cannot supply on three settings forms: the version line, an error's
 * message and title, and the visibility of the TMC element. Each OnShow runs ScreenForm::OnShow
 * first, then adjusts single elements and returns the base result unchanged. Elements are looked
 * up again at every use instead of being kept, and one that is not found is skipped, so a skin may
 * leave it out.
 */
#include "settings/SettingsScreens.h"

#include <vector>

#include "foundation/SkinManager.h"
#include "search/SearchServiceHolder.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"

// Null when the form, its root element or the name is missing, or when the root is not a
// container; callers need only this one check.
SkinElement* FindFormElement(SkinForm* form, const char* name) {
  SkinElement* root = form ? form->GetElement() : nullptr;
  if (!root || !name) return nullptr;
  auto* container = dynamic_cast<SkinContainer*>(root);
  return container ? container->FindChildByName(name) : nullptr;
}

SkinElement* FindFormElement(SkinForm* form, int id) {
  SkinElement* root = form ? form->GetElement() : nullptr;
  if (!root) return nullptr;
  auto* container = dynamic_cast<SkinContainer*>(root);
  return container ? container->FindChildById(id) : nullptr;
}

namespace {

// Appends as much of the text as the screen's buffer still holds (the terminator counts).
void AppendCut(std::string& out, const std::string& text) {
  // One place stays reserved for the terminator; once the text is full, later pieces are dropped
  // whole.
  const std::size_t room = static_cast<std::size_t>(AboutArea::kMaxText - 1);
  if (out.size() >= room) return;
  out += text.substr(0, room - out.size());
}

}  // namespace

std::string AboutArea::VersionText(const char* skinText, const char* mapId) {
  std::string text;
  AppendCut(text, skinText ? skinText : "");
  AppendCut(text, std::string(" ") + kVersion + "-" + kBuild);
  const std::string id = mapId ? mapId : "";
  const std::size_t underscore = id.find('_');
  // Only the part before the first underscore is shown: "ABC_12" adds " ABC", while an id without
  // an underscore adds nothing.
  if (!id.empty() && underscore != std::string::npos) AppendCut(text, " " + id.substr(0, underscore));
  return text;
}

std::string AboutArea::MapIdentification(const SearchServiceHolder* maps) {
  if (!maps) return {};
  std::vector<char> buffer(kMapIdBuffer, 0);
  // Goes in as the buffer's capacity and, after a failed call, is read back as the size needed.
  int length = kMapIdBuffer;
  if (!maps->GetFirstFileName(buffer.data(), length)) {
    // Too small: once more with the length it asked for.
    if (length <= 0) return {};
    buffer.assign(static_cast<std::size_t>(length), 0);
    if (!maps->GetFirstFileName(buffer.data(), length)) return {};
  }
  // Stops at the first zero, so the buffer's padding stays out of the result.
  return std::string(buffer.data());
}

int AboutArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  if (SkinElement* version = FindFormElement(this, "VersionText")) {
    const std::string id = MapIdentification(maps_);
    version->SetText(VersionText(version->GetText(), id.c_str()).c_str(), true);
  }
  return texts;
}

void AboutArea::ShowUniqueId() {
  if (SkinElement* unique = FindFormElement(this, "UniqueIDText")) unique->Show(true);
}

int SettingErrorArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  SkinManager* skin = SkinManager::Instance();
  const char* message = skin ? skin->GetText(message_) : nullptr;
  const char* title = skin ? skin->GetText(title_) : nullptr;
  // Without a skin manager or a text for the number, the element keeps the text it has.
  if (SkinElement* element = FindFormElement(this, "ErrorMessage"); element && message) element->SetText(message, true);
  if (SkinElement* element = FindFormElement(this, "Title"); element && title) element->SetText(title, true);
  return texts;
}

int SettingStartScreen::OnShow() {
  const int texts = ScreenForm::OnShow();
  // Sets the state at opening; later changes arrive through OnStationNotice, which ignores other
  // notifications.
  ShowTmcElement(IsTmcStationFound(tmc_));
  return texts;
}

void SettingStartScreen::OnStationNotice(int notification) {
  if (notification == kStationFound) ShowTmcElement(true);
  if (notification == kStationLost) ShowTmcElement(false);
}

void SettingStartScreen::ShowTmcElement(bool show) {
  SkinElement* element = FindFormElement(this, kTmcElement);
  if (!element) return;
  if (show) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}
