// What a list in a drop-down's popup tells the drop-down that owns it: the confirmed selection,
// that the focus moved away from the list (the popup closes), and the size the popup needs.
#pragma once

class SkinElement;

class PopupListInterface {
 public:
  virtual ~PopupListInterface() = default;
  virtual void OnListSelectionChanged(int index, int flag, const char* text) = 0;
  // The focus went to that element (null: the list was executed and the popup should close).
  virtual void OnListFocusMoved(SkinElement* next, int reason) = 0;
  virtual void OnPopupWidth(int width) = 0;
  virtual void OnPopupHeight(int height) = 0;
};
