// What a list in a drop-down's popup tells the drop-down that owns it: the confirmed selection,
// that the focus moved away from the list (the popup closes), and the size the popup needs.
#pragma once

class SkinElement;

class PopupListInterface {
 public:
  virtual ~PopupListInterface() = default;
  // useEmptyText: show no text whatever the text given.
  virtual void OnSelectionChanged(int index, bool useEmptyText, const char* text) = 0;
  // The focus went to that element (null with reason 0: the list was executed, the popup closes).
  virtual void OnFocusMoved(SkinElement* next, int reason) = 0;
  virtual void SetPopupWidth(int width) = 0;
  virtual void SetPopupHeight(int height) = 0;
  virtual int GetValue() { return -1; }
};
