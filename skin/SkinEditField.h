// The native edit field ("skineditfield", "skineditfieldw32"): a focusable element whose form owns
// a platform edit control. The control types, paints and keeps its caret itself; the skin keeps
// its place and size, gives it the element's font, takes the typed text back as the element's
// text and moves the focus on at the element's focus keys.
#pragma once

#include "skin/FocusElement.h"

class SkinEditField : public FocusElement {
 public:
  explicit SkinEditField(SkinNode* node);

  // Attaches a new edit form, makes its control, then the element; a platform font goes to the
  // control. The form's result when the control cannot be made.
  int Create() override;
};
