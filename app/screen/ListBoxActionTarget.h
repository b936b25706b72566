// The action target "ListBox": "<element name>,1" confirms the selected row of a text list box,
// "<element name>,0" cancels the popup list of a drop-down (its row goes back to the one the
// drop-down shows and the popup closes).
#pragma once

#include "foundation/ActionTarget.h"

class ListBoxActionTarget : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "ListBox";

  // True when the list took the action; false for a text without a second field, an element that
  // is not a text list, a cancel of a list that is not in a popup, or another number.
  bool OnAction(const char* action, SkinElement* element) override;
};
