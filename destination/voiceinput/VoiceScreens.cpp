/*
 * Puts skin texts into named elements when a form loads, and switches the voice screen's icons
 * once speaking can begin. The text choice is read only in OnLoad, so it has to be set before the
 * form is loaded.
 */
#include "destination/voiceinput/VoiceScreens.h"

#include "skin/SkinContainer.h"

namespace {

struct StateTexts {
  int state;
  int title;
  int info;
};

// Each row holds a state, its title text and its information text: state 109 gives 10088 and
// 20901.
constexpr StateTexts kStateTexts[] = {
    {108, 10087, 20900},
    {109, 10088, 20901},
    {110, 10089, 20902},
};

SkinElement* FindNamed(SkinForm& form, const char* name) {
  auto* root = static_cast<SkinContainer*>(form.GetRootContainer());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

// The named element shows the skin text, when both exist.
void ShowSkinText(SkinForm& form, const char* name, int text) {
  // A negative text number means that none was chosen; it is never looked up, and the element
  // keeps its own text.
  SkinElement* root = form.GetRootContainer();
  SkinElement* element = FindNamed(form, name);
  const char* value = root != nullptr && text >= 0 ? root->GetTextById(text) : nullptr;
  if (element != nullptr && value != nullptr) element->SetText(value, true);
}

}  // namespace

void VoiceInfoScreen::SetTextsForState(int state) {
  // Cleared first, so that a state without a row does not keep the texts of an earlier call.
  titleTextId_ = infoTextId_ = -1;
  for (const StateTexts& texts : kStateTexts) {
    if (texts.state == state) {
      titleTextId_ = texts.title;
      infoTextId_ = texts.info;
    }
  }
}

void VoiceInfoScreen::OnLoad() {
  SkinForm::OnLoad();
  ShowSkinText(*this, "Title", titleTextId_);
  ShowSkinText(*this, "VoiceInfoText", infoTextId_);
}

void VoiceInfoScreen::ShowSpeakIcon() {
  if (SkinElement* loading = FindNamed(*this, "LoadingProgressIcon")) loading->Hide(true);
  if (SkinElement* speak = FindNamed(*this, "SpeakSomethingIcon")) speak->Show(true);
}

void VoiceErrorScreen::OnLoad() {
  SkinForm::OnLoad();
  ShowSkinText(*this, "VoiceErrorText", errorTextId_);
}

void OffboardConfirmScreen::OnLoad() {
  SkinForm::OnLoad();
  ShowSkinText(*this, "ConfirmText", destinationFromService_ ? kFromServiceText : kWithoutServiceText);
}
