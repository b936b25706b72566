// Radio buttons ("radiobutton", "letterradiobutton"): push buttons with a checked state that the
// radio group of their "groupid" keeps, so that checking one unchecks the others. The letter radio
// button also keeps its "letterconfig" text for the keyboards that use it.
#pragma once

#include <string>

#include "skin/RadioGroupHandler.h"
#include "skin/SkinButton.h"

class RadioButton : public SkinButton, public RadioGroupMember {
 public:
  static constexpr int kKind = RadioGroupHandler::kRadioButtonKind;
  static constexpr int kRadioGroupKind = 2;

  explicit RadioButton(SkinNode* node);

  void PaintContent(SkinCanvas* canvas) override;
  void SetChecked(bool checked) override { checked_ = checked; }
  bool IsChecked() const { return checked_; }

  // Checks this button through its group (and so unchecks the one checked before).
  void Select(bool repaint);
  // Unchecks the whole group.
  void ClearGroup();

 private:
  RadioGroupHandler* Group() const;

  bool checked_ = false;
};

class LetterRadioButton : public RadioButton {
 public:
  static constexpr int kKind = RadioGroupHandler::kLetterRadioButtonKind;

  explicit LetterRadioButton(SkinNode* node);

  void SetLetterConfig(const char* config) { letterConfig_ = config ? config : ""; }
  const std::string& GetLetterConfig() const { return letterConfig_; }

 private:
  std::string letterConfig_;
};
