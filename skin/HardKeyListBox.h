// A scrolling text list with a selected row, operated by the hard keys, hot keys and the pointer:
// up and down move the selection (or scroll by row or page, as configured), the select key
// confirms it and sends the list's action (30), the hard-key push key sends the hard-key action
// (29) on press and on release, and a tap selects the row under it and confirms at release. A list
// in a drop-down's popup reports to the drop-down through its popup owner.
#pragma once

#include <string>

#include "foundation/Colour.h"
#include "skin/HotKeyMap.h"
#include "skin/ScrollingTextList.h"

class PopupListInterface;

class HardKeyListBox : public ScrollingTextList {
 public:
  static constexpr int kKind = 22;
  static constexpr int kSelectionMessage = 24;
  static constexpr int kHardKeyActionMessage = 29;

  HardKeyListBox(SkinNode* node, int baseInset);

  // ---- Selection.
  virtual void Execute(bool notifyOwner);
  virtual void HardKeyAction();
  virtual int GetFirstVisible() { return firstVisible_; }
  // Selects, confirms and brings the row into view (as the first row, or its page).
  virtual bool Select(int index, bool makeFirst) = 0;
  // The selected row as the painting sees it.
  virtual int GetSelected() { return selected_; }
  virtual bool SelectPageDown();
  virtual bool SelectPageUp();
  virtual bool ScrollDownRow();
  virtual bool ScrollUpRow();
  virtual bool SelectNext();
  virtual bool SelectPrevious();
  // The row under the point (element coordinates); -1 for none.
  virtual int RowAt(int x, int y) = 0;
  virtual bool PageDown() = 0;
  virtual bool PageUp() = 0;

  int GetEntryCount() override { return count_; }
  int GetVisibleCount() override { return rowsPerPage_; }
  bool ScrollDown(bool byKey) override;
  bool ScrollUp(bool byKey) override;
  bool ScrollByPage(int direction) override;
  bool ScrollByRow(int direction) override;
  void OnButtonFocusLost(SkinElement* next, int reason) override;
  void OnFillerFocusLost(SkinElement* next, int reason) override;
  void ShowScrollBars(bool redraw) override;
  void HideScrollBars(bool redraw) override;

  bool HandleMessage(SkinMessage* message) override;
  int Create() override;
  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void OnDoubleClick(int x, int y) override;
  void OnDragOver(int x, int y, SkinElement* under) override;
  void OnFocusLost(SkinElement* next, int reason, bool wasActive) override;

  int GetSelectedIndex() const { return selected_; }
  int GetListKind() const { return listKind_; }
  bool IsCircular() const { return circular_; }
  bool IsSelectionBarShown() const { return showSelectionBar_; }
  int GetSelectKey() const { return selectKey_; }
  bool SelectsOnUpDown() const { return selectOnUpDown_; }
  void SetPopupOwner(PopupListInterface* owner) { popupOwner_ = owner; }
  PopupListInterface* GetPopupOwner() const { return popupOwner_; }
  bool IsPlacedByOwner() const { return placedByOwner_; }
  // Whether the list shows anything (a list of automatic height without rows does not).
  bool IsShownWithRows() const { return !(automaticHeight_ && count_ == 0); }

 protected:
  // The horizontal extent of the list with its scroll-bar parts.
  SkinRect ExtentWithParts();
  void Moved();
  void ConfirmToOwner(const char* text);

  int listKind_ = 0;
  bool selectionEnabled_ = true;
  int count_ = 0;
  int rowsPerPage_ = 0;
  int selected_ = 0;
  int previousSelected_ = 0;
  bool showSelectionBar_ = true;
  int selectKey_ = 0;
  int hardKeyPushKey_ = 0;
  bool selectOnUpDown_ = false;
  int selectHotKey_ = 0;
  int hardKeyPushHotKey_ = 0;
  HotKeyRecord action_;
  HotKeyRecord hardKeyAction_;
  Colour highlightedTextColour_;
  Colour highlightedBackgroundColour_;
  PopupListInterface* popupOwner_ = nullptr;
  bool placedByOwner_ = false;
  bool selectionOnTap_ = true;
  bool selectionOnKey_ = true;
  bool circular_ = false;
};
