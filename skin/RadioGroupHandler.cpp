#include "skin/RadioGroupHandler.h"

#include "skin/SkinElement.h"

namespace {
constexpr int kRadioGroupKind = 2;
}  // namespace

bool RadioGroupHandler::OnPointerDown(SkinElement*, int, int) { return false; }

bool RadioGroupHandler::OnPointerUp(SkinElement* element, int x, int y) {
  // A release outside the frame (negative coordinates) checks nothing.
  if (!element || x < 0 || y < 0) return false;
  const int kind = element->GetKind();
  if (kind == kRadioButtonKind || kind == kLetterRadioButtonKind) Select(element, true);
  return false;
}

void RadioGroupHandler::RemoveMember(SkinElement* element) {
  if (element && element == checked_) checked_ = nullptr;
}

void RadioGroupHandler::MarkChecked(SkinElement* button, bool checked, bool repaint) {
  if (auto* member = dynamic_cast<RadioGroupMember*>(button)) member->SetChecked(checked);
  // The checked button is not a focus stop: moving the focus onto it would change nothing.
  button->SetCanTakeFocus(!checked);
  button->Invalidate();
  if (repaint) button->Update();
}

void RadioGroupHandler::Select(SkinElement* button, bool repaint) {
  if (button && button->GetGroupKind() != kRadioGroupKind) return;
  if (button == checked_) return;
  if (checked_) MarkChecked(checked_, false, repaint);
  checked_ = button;
  if (button) MarkChecked(button, true, repaint);
}
