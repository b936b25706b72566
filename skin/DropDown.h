// The element drop-down ("dropdown"): a container that shows the selected entry of an element list
// as a real element, made by an entry generator of its own, with an optional arrow bitmap
// ("ddarrow"); operated, it opens a popup form that holds the list. Executing an entry in the list
// closes the popup. The left and right keys ("kleft", "kright") change the entry while it is
// closed. It sends itself message 22 when the popup opens and 23 when it closes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "skin/SkinContainer.h"
#include "skin/SkinMessageHandler.h"

class BitmapReference;
class ListBox;
class NumberedElementGenerator;
class SkinForm;

class DropDown : public SkinContainer {
 public:
  static constexpr int kKind = 37;
  static constexpr int kOpened = 22, kClosing = 23;

  explicit DropDown(SkinNode* node);
  ~DropDown() override;

  virtual bool Toggle();
  virtual void SetPopupWidth(int width) { popupWidth_ = width; }
  virtual void SetPopupHeight(int height) { popupHeight_ = height; }
  virtual bool Open();
  virtual bool Close();
  virtual void AddText(const char* text, bool redraw);
  virtual void Clear();
  virtual void Refresh(bool redraw);

  void AddEntry(const char* text, int state, const char* selectedText, int selectedState, bool redraw,
                std::intptr_t userData);
  std::optional<std::string> GetSelectedText(bool whole);
  // Builds the shown element again when the selection or the focus changed.
  void UpdateDisplay();
  // Closes the popup and selects again the entry that was selected when it opened.
  void Cancel();

  bool IsOpen() const;
  ListBox* GetList() const { return list_; }
  SkinContainer* GetPopupForm() const { return popup_; }
  SkinElement* GetDisplayElement() const { return display_; }
  SkinElement* GetArrowIcon() const { return arrowIcon_; }
  NumberedElementGenerator* GetGenerator() const { return generator_.get(); }

  int Create() override;
  void Destroy() override;
  bool HandleMessage(SkinMessage* message) override;
  bool OnScroll(ScrollMessage* message) override;
  void RoutePointerEvent(SkinElement* element, SEV_MOUSE* event) override;
  void OnPointerUp(int x, int y) override;
  void Disable(bool redraw) override;
  void OnFocusGained(SkinElement* previous, int reason, bool wasActive) override;
  void OnFocusLost(SkinElement* next, int reason, bool wasActive) override;
  void OnUserEvent(SEV_USER* event) override;
  void PaintContent(SkinCanvas*) override {}
  void RecalcViewport() override {}

 private:
  // Closes the popup when the list executes an entry.
  class ExecuteCloser : public SkinMessageHandler {
   public:
    explicit ExecuteCloser(DropDown& owner) : owner_(owner) {}
    bool HandleMessage(SkinElement* element, SkinMessage* message) override;

   private:
    DropDown& owner_;
  };

  void PlacePopup();
  // The skin texts first to last as entries.
  void AddTextRange(long long first, long long last);
  void BuildArrowIcon();

  bool generateForm_ = false;
  bool closingByFocus_ = false;
  SkinContainer* popup_ = nullptr;
  std::string listName_;
  std::string listFormName_;
  int droppedX_ = 0, droppedY_ = 0;
  bool hasDroppedX_ = false, hasDroppedY_ = false;
  int popupWidth_ = 1, popupHeight_ = 1;
  int pushHotKey_ = 0, pushKey_ = 0;
  bool fixedPosition_ = false;
  std::string elementClass_;
  bool hideParent_ = false;
  int shownSelection_ = -1;
  bool shownFocus_ = false;
  std::unique_ptr<BitmapReference> arrowBitmap_;
  int savedSelection_ = -1;
  bool pressed_ = false;
  bool routing_ = false;
  SkinElement* display_ = nullptr;
  std::unique_ptr<NumberedElementGenerator> generator_;
  ListBox* list_ = nullptr;
  std::unique_ptr<SkinForm> formController_;
  ExecuteCloser executeCloser_{*this};
  SkinElement* arrowIcon_ = nullptr;
  bool createdOnce_ = false;
};
