/*
 * Buttons that leave the choice of the checked one to a shared group handler. Select and
 * ClearGroup only pass the request on and do nothing without a radio group. Painting adds a
 * separate look for the checked button at rest.
 */
#include "skin/RadioButton.h"

#include "skin/BitmapReference.h"
#include "skin/SkinCanvas.h"

RadioButton::RadioButton(SkinNode* node) : SkinButton(node, true) {
  kind_ = kKind;
  groupKind_ = kRadioGroupKind;
}

RadioGroupHandler* RadioButton::Group() const {
  return groupKind_ == kRadioGroupKind ? dynamic_cast<RadioGroupHandler*>(group_) : nullptr;
}

void RadioButton::Select(bool repaint) {
  if (RadioGroupHandler* group = Group()) group->Select(this, repaint);
}

void RadioButton::ClearGroup() {
  if (RadioGroupHandler* group = Group()) group->Select(nullptr, true);
}

void RadioButton::PaintContent(SkinCanvas* canvas) {
  // Unchecked, disabled or pushed buttons use the ordinary button painting.
  if (!canvas || !look_ || !checked_ || !enabled_ || pushState_ != 0) {
    SkinButton::PaintContent(canvas);
    return;
  }
  if (look_->selectedColour.set) {
    const SkinBrush brush(look_->selectedColour, SkinBrush::kSolid);
    canvas->SetPen(nullptr);
    canvas->SetBrush(&brush);
    canvas->DrawRect(GetLocalRect());
  }
  // Drawn over the colour fill and under the icon and text.
  if (look_->selected) look_->selected->Draw(canvas);
  if (look_->icon && iconIndex_ >= 0) {
    look_->icon->SetOffset(pushOffsetX_, pushOffsetY_);
    look_->icon->Draw(canvas);
  }
  PaintText(canvas);
}

LetterRadioButton::LetterRadioButton(SkinNode* node) : RadioButton(node) {
  // Replaces the kind that the RadioButton constructor has just set.
  kind_ = kKind;
  SetLetterConfig(GetProperty("letterconfig"));
}
