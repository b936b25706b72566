// An element that moves the focus on its own keys: the release of "kfocusnext" moves it to the
// next element of the frame's focus ring, the release of "kfocusprev" to the previous one (both
// key names; none when absent). The native edit field builds on it.
#pragma once

#include "skin/SkinElement.h"

class FocusElement : public SkinElement {
 public:
  static constexpr int kKind = 21;

  FocusElement();
  explicit FocusElement(SkinNode* node);

  // Consumes the release of its focus keys; every other message is not consumed.
  bool HandleMessage(SkinMessage* message) override;

  int GetFocusNextKey() const { return focusNextKey_; }
  int GetFocusPrevKey() const { return focusPrevKey_; }

 private:
  int focusNextKey_ = 0;
  int focusPrevKey_ = 0;
};
