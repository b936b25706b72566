/*
 * Copies an entry into the elements of a form when it loads and, for the save form, takes the name
 * back when it unloads. The entry is the shared state: OnLoad reads its name, title and
 * coordinates, OnUnload writes the shown name to it and then calls Save. Elements the skin lacks
 * are passed over. The question form only shows text, so its name has to be set before it loads.
 */
#include "destination/favourites/SaveScreens.h"

#include <cstdio>

#include "app/screen/ISkinHost.h"
#include "destination/favourites/FavouriteEntry.h"
#include "destination/favourites/SingleConversionText.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"

namespace {

// A null name selects the search by id. A root that is no container gives null just as a missing
// element does, so callers need one check only.
SkinElement* FindIn(SkinForm& form, const char* name, int id) {
  auto* root = dynamic_cast<SkinContainer*>(form.GetRootContainer());
  if (root == nullptr) return nullptr;
  return name != nullptr ? root->FindChildByName(name) : root->FindChildById(id);
}

}  // namespace

SkinElement* DestinationSaveScreen::Find(const char* name) { return FindIn(*this, name, 0); }
SkinElement* DestinationSaveScreen::Find(int id) { return FindIn(*this, nullptr, id); }

std::string DestinationSaveScreen::DegreesText(double value) {
  char text[64];
  // The escape has to stay last in the literal, as a hex digit after it would be read as part of
  // it. -180 gives 12 characters, well within the 64 bytes.
  std::snprintf(text, sizeof text, "%.6f\xB0", value);
  return text;
}

void DestinationSaveScreen::OnLoad() {
  ScreenForm::OnLoad();
  if (SkinElement* field = Find(kNameField)) {
    // TextEntryScreen::Init hands this listener to the entry, so that Init has to run before this
    // form loads.
    if (SkinMessageHandler* listener = entry_.GetKeyboardListener()) field->AddHandler(listener);
    field->SetText(entry_.GetName().c_str(), true);
  }
  if (SkinElement* title = Find(kTitle)) {
    const char* text = host_ != nullptr ? host_->GetSkinText(entry_.GetTitle()) : nullptr;
    if (text != nullptr && *text != '\0') title->SetText(text, true);
  }
  if (SkinElement* button = Find(kNameButton)) button->SetText(entry_.GetName().c_str(), false);
  if (SkinElement* latitude = Find("Latitude")) latitude->SetText(DegreesText(entry_.GetRecord().latitude).c_str(), true);
  if (SkinElement* longitude = Find("Longitude")) {
    longitude->SetText(DegreesText(entry_.GetRecord().longitude).c_str(), true);
  }
}

std::string DestinationSaveScreen::GetShownName() {
  SkinElement* shown = Find(kNameField);
  if (shown == nullptr) shown = Find(kNameButton);
  const char* text = shown != nullptr ? shown->GetText() : nullptr;
  return text != nullptr ? text : "";
}

void DestinationSaveScreen::OnUnload() {
  // One name, one save: the field when there is one, else the name button. Saving under the
  // field's and then under the button's name would store the favourite twice when they differ.
  if (Find(kNameField) != nullptr || Find(kNameButton) != nullptr) {
    const std::string shown = GetShownName();
    entry_.SetName(shown.empty() ? "?" : shown);
    entry_.Save();
  }
  ScreenForm::OnUnload();
}

void PoiOverrideMessageScreen::OnLoad() {
  ScreenForm::OnLoad();
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  if (SkinElement* text = root != nullptr ? root->FindChildById(kTextElement) : nullptr) {
    text->SetText(QuestionText().c_str(), true);
  }
}

std::string PoiOverrideMessageScreen::QuestionText() {
  const char* format = host_ != nullptr ? host_->GetSkinText(kQuestionText) : nullptr;
  return FormatOneText(format, name_.c_str(), kMaxText);
}
