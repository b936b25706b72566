/*
 * Opens and closes the result list form through the skin host, and keeps a copy of the pick
 * together with an exact, case-sensitive comparison against the skin's "other" text.
 */
#include "destination/voiceinput/VoiceInputController.h"

#include <cstring>

#include "app/screen/ISkinHost.h"
#include "destination/voiceinput/VoiceResultListScreen.h"

VoiceInputController::~VoiceInputController() = default;

SkinForm* VoiceInputController::CreateForm(int, const AreaRect& rect) {
  form_ = new VoiceResultListScreen(this);
  if (host_ != nullptr) host_->OpenForm(kFormName, form_, &rect, form_, nullptr, nullptr, 1);
  return form_;
}

void VoiceInputController::DestroyForm(int, SkinForm* form) {
  if (host_ != nullptr) host_->CloseForm(kFormName, 0);
  // The controller deletes the form next: it must not be reachable from here afterwards.
  if (form == form_) form_ = nullptr;
}

void VoiceInputController::SetSelectedText(const char* text) {
  // Null clears the pick, while an empty text is still a pick. The "other" flag is not touched, so
  // UpdateOtherSelected has to follow.
  hasSelected_ = text != nullptr;
  selected_ = text != nullptr ? text : "";
}

void VoiceInputController::UpdateOtherSelected() {
  const char* other = host_ != nullptr ? host_->GetSkinText(kOtherText) : nullptr;
  otherSelected_ = hasSelected_ && other != nullptr && std::strcmp(selected_.c_str(), other) == 0;
}
