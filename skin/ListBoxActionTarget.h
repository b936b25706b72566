// The action target "ListBox": "<element name>,1" confirms the selected row of a text list box,
// "<element name>,0" cancels the popup list of a drop-down (its row goes back to the one the
// drop-down shows and the popup closes). An element drop-down closes its popup on either: 1 keeps
// the row chosen in it, 0 goes back to the entry it showed when it opened.
#pragma once

#include "foundation/ActionTarget.h"

class ListBoxActionTarget : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "ListBox";

  // True when the list took the action; false for a text without a second field, an element that
  // is neither a text list nor an element drop-down, a cancel of a text list that is not in a
  // popup, or another number.
  bool OnAction(const char* action, SkinElement* element) override;
};
