// The action target "KeyEvent": a skin button or hot key names a key ("down", "enter", "hk2" ...)
// and the key is replayed as if it had been pressed and released, so it reaches the focused
// element like a real key.
#pragma once

#include "foundation/ActionTarget.h"

class KeyEventActionTarget : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "KeyEvent";

  // Posts the key's press and then its release to the main frame (an unknown name posts key 0);
  // false only for a null text.
  bool OnAction(const char* action, SkinElement* element) override;
};
