// What the drop-downs share: the popup form with its list, loaded into the box's parent when the
// box is created, placed below the box and sized by the list; opening, closing and toggling it;
// the focus moves that close it; and the push keys that operate the box like a tap. The box sends
// itself message 22 when the popup opens and 23 when it closes.
#pragma once

#include <memory>
#include <string>

#include "skin/PopupListInterface.h"
#include "skin/SkinElement.h"

class HardKeyListBox;
class SkinContainer;
class SkinForm;

class DropDownBase : public SkinElement, public PopupListInterface {
 public:
  static constexpr int kKind = 28;
  static constexpr int kOpened = 22, kClosed = 23;

  explicit DropDownBase(SkinNode* node);
  ~DropDownBase() override;

  // ---- What the list reports.
  void OnSelectionChanged(int index, bool useEmptyText, const char* text) override;
  void OnFocusMoved(SkinElement* element, int reason) override;
  void SetPopupWidth(int width) override;
  void SetPopupHeight(int height) override;
  int GetValue() override { return value_; }

  virtual bool Toggle();
  virtual bool Open();
  virtual bool Close();

  int Create() override;
  void Destroy() override;
  void OnPointerUp(int x, int y) override;
  bool HandleMessage(SkinMessage* message) override;
  void Disable(bool redraw) override;
  void OnFocusGained(SkinElement* previous, int reason, bool wasActive) override;
  void OnFocusLost(SkinElement* next, int reason, bool wasActive) override;

  bool IsOpen() const { return open_; }
  SkinContainer* GetPopupForm() const { return popup_; }
  HardKeyListBox* GetList() const { return list_; }
  int GetPreviousValue() const { return previousValue_; }

 protected:
  // What a changed selection shows (the text drop-down keeps the text).
  virtual void ShowSelection(bool useEmptyText, const char* text) {
    (void)useEmptyText;
    (void)text;
  }
  void PlacePopup();
  void PostPointer(int action);

  int value_ = -1;
  int previousValue_ = -1;
  SkinContainer* popup_ = nullptr;
  std::string listName_;
  std::string listFormName_;
  int droppedX_ = 0;
  int droppedY_ = 0;
  bool hasDroppedX_ = false;
  bool hasDroppedY_ = false;
  int popupWidth_ = 1;
  int popupHeight_ = 1;
  bool generateForm_ = false;
  bool closingByFocus_ = false;
  bool focused_ = false;
  bool fixedPosition_ = false;
  bool open_ = false;
  bool hideParent_ = false;
  int pushKey_ = 0;
  int pushHotKey_ = 0;
  HardKeyListBox* list_ = nullptr;
  std::unique_ptr<SkinForm> formController_;
  int textFlags_ = 16;
  bool createdOnce_ = false;
};
