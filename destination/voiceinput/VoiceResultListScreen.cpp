/*
 * Fills the result list from the controller's texts on loading and hands the picked text back,
 * both at once and on each selection message from that list.
 */
#include "destination/voiceinput/VoiceResultListScreen.h"

#include <algorithm>
#include <optional>
#include <string>

#include "destination/voiceinput/VoiceInputController.h"
#include "skin/ListBox.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"

void VoiceResultListScreen::OnLoad() {
  SkinForm::OnLoad();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  list_ = root != nullptr ? dynamic_cast<ListBox*>(root->FindChildByName(kListName)) : nullptr;
  if (list_ == nullptr || controller_ == nullptr) return;
  const std::vector<String>& results = controller_->GetResults();
  const std::size_t count = std::min<std::size_t>(results.size(), VoiceInputController::kMaxResults);
  for (std::size_t i = 0; i < count; ++i) {
    const char* text = results[i].GetNarrow();
    // A result without text still gets an empty row, so that rows and results keep the same
    // positions.
    list_->AddEntry(text != nullptr ? text : "", true);
  }
  list_->Select(0, true);
  // Fetches the first pick directly, so the controller has it whether or not Select sends a
  // message.
  TakeSelection();
}

bool VoiceResultListScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (message == nullptr || message->type != ListBox::kSelectionMessage || element == nullptr ||
      element->GetId() != kListId || controller_ == nullptr) {
    return false;
  }
  TakeSelection();
  return true;
}

void VoiceResultListScreen::TakeSelection() {
  if (list_ == nullptr || controller_ == nullptr) return;
  const std::optional<std::string> text = list_->GetSelectedText(true);
  // Without a selection the controller's pick is cleared; its "other" flag is then worked out from
  // the new pick.
  controller_->SetSelectedText(text ? text->c_str() : nullptr);
  controller_->UpdateOtherSelected();
}
