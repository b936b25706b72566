// The form of a native edit field: a child window of the platform's "edit" class whose window
// procedure is replaced, so that the skin sees the focus changes, the pointer and the element's
// focus keys while the control keeps typing, caret and painting to itself.
#pragma once

#include "platform/Windows.h"
#include "skin/SkinForm.h"

class NativeEditForm : public SkinForm {
 public:
  // Child window with border and automatic horizontal scrolling.
  static constexpr std::uint32_t kEditStyle = 0x40800080;

  NativeEditForm() : SkinForm(false) {}

  ce::LRESULT WindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) override;
  ce::LRESULT OnEraseBackground(ce::HDC) override { return 0; }
  // A text shorter than the control's selects itself from 0 to its end.
  void SetWindowText(const char* text) override;

  // Creates the control and replaces its window procedure; the creation result.
  virtual int CreateEditWindow();

  // Hands every message to the form kept in the control's user data; 0 without one.
  static ce::LRESULT SubclassProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);
  // The edit class's own procedure, taken from the first control made; null before.
  static ce::WNDPROC ClassProc();
};
