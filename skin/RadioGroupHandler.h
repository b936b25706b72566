// Group kind 2: the radio buttons of one group id share it; it remembers the checked button and
// checks the one on which a pointer comes up.
#pragma once

#include "skin/SkinMessageHandler.h"

// What a radio button offers its group.
class RadioGroupMember {
 public:
  virtual ~RadioGroupMember() = default;
  virtual void SetChecked(bool checked) = 0;
};

class RadioGroupHandler : public PointerMessageHandler {
 public:
  // Element kinds of the two radio buttons.
  static constexpr int kRadioButtonKind = 11;
  static constexpr int kLetterRadioButtonKind = 12;

  bool OnPointerDown(SkinElement* element, int x, int y) override;
  bool OnPointerUp(SkinElement* element, int x, int y) override;
  void RemoveMember(SkinElement* element) override;

  // Checks the button (null: none) and unchecks the one checked before; a button of another
  // group kind is ignored.
  void Select(SkinElement* button, bool repaint);
  SkinElement* GetChecked() const { return checked_; }

 private:
  void MarkChecked(SkinElement* button, bool checked, bool repaint);

  SkinElement* checked_ = nullptr;
};
