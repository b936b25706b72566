// The base of the lists that draw their own rows: the page model (first visible row, current
// page, page count), the scroll-bar column to the list's right (up button, down button, filler)
// shown only while the rows do not fit, the automatic height, the text insets and the scrolling
// keys. Rows, their count and height and the scrolling itself belong to the derived lists.
//
// The list sends itself message 27 when its scroll-bar parts become shown (25 when they were shown
// already) and 28 when they become hidden (26 when they were hidden already).
#pragma once

#include <string>
#include <vector>

#include "skin/SkinElement.h"

class ListBoxButton;
class ScrollBarFiller;

class ScrollingTextList : public SkinElement {
 public:
  static constexpr int kBarsShown = 27, kBarsStillShown = 25, kBarsHidden = 28, kBarsStillHidden = 26;

  ScrollingTextList(SkinNode* node, int baseInset);
  // Its scroll-bar parts forget it.
  ~ScrollingTextList() override;

  // ---- Rows and scrolling (the derived lists).
  virtual bool ScrollTo(int first) = 0;
  virtual int UpdateEntryCount() = 0;
  virtual int GetEntryCount() = 0;
  virtual int GetVisibleCount() = 0;
  virtual int GetEntryHeight() = 0;
  virtual int GetEntryGap() = 0;
  virtual bool ScrollDown(bool byKey) = 0;
  virtual bool ScrollUp(bool byKey) = 0;
  // 0 up, 1 down.
  virtual bool ScrollByPage(int direction) = 0;
  virtual bool ScrollByRow(int direction) = 0;
  virtual void OnButtonFocusLost(SkinElement*, int) {}
  virtual void OnFillerFocusLost(SkinElement*, int) {}
  virtual void ShowScrollBars(bool redraw);
  virtual void HideScrollBars(bool redraw);
  virtual void UpdateScrollBar(bool redraw);
  // True when the list's size or picture changed.
  virtual bool Relayout(bool redraw);

  bool HandleMessage(SkinMessage* message) override;
  int Create() override;
  bool OnLoaded() override;
  void OnMoved(const SkinRect& oldRect) override;
  void OnResized(const SkinRect& oldRect) override;
  void Show(bool redraw) override;
  void Hide(bool redraw) override;
  void Enable(bool redraw) override;
  void Disable(bool redraw) override;

  // The filler binds itself; the last one to bind is the list's filler.
  void SetFiller(ScrollBarFiller* filler);
  ScrollBarFiller* GetFiller() const { return filler_; }
  SkinElement* GetUpButton() const { return upButton_; }
  SkinElement* GetDownButton() const { return downButton_; }
  // A button that keeps this list as its owner, named by the list or not.
  void AttachButton(ListBoxButton* button);
  // Buttons and fillers that go tell the list.
  void ForgetPart(SkinElement* part);

  int GetFirstVisibleRow() const { return firstVisible_; }
  int GetCurrentPage() const { return currentPage_; }
  int GetPageCount() const { return pageCount_; }
  bool IsMisaligned() const { return misaligned_; }
  bool AreBarsShown() const { return barsShown_; }
  bool IsAutomaticHeight() const { return automaticHeight_; }
  bool IsSinglePage() const { return singlePage_; }
  int GetLeftInset() const { return leftInset_; }
  int GetRightInset() const { return rightInset_; }
  int GetBarColumnWidth() const { return barColumnWidth_; }
  bool WidthIncludesBar() const { return widthIncludesBar_; }
  void SetKeysActive(bool active) { keysActive_ = active; }
  bool AreKeysActive() const { return keysActive_; }

  // The page model for count c, rows per page v and first visible row f (the first row may move
  // back a page when it equals the count); shows or hides the scroll-bar parts.
  void RunPageModel(int count, int rowsPerPage, bool redraw);

 protected:
  // Moves the down button (automatic coordinates) to the list's bottom and the filler's bottom
  // above it.
  void PlaceBottomParts();
  void SendSelf(int type);
  bool IsAutomatic(SkinElement* part) const;

  SkinElement* upButton_ = nullptr;
  SkinElement* downButton_ = nullptr;
  int leftInset_ = 0;
  int rightInset_ = 0;
  int heightOffset_ = 0;
  int baseInset_ = 0;
  int firstVisible_ = 0;
  int currentPage_ = 1;
  int pageCount_ = 1;
  bool misaligned_ = false;
  bool keysActive_ = true;
  bool alwaysConsume_ = false;
  bool automaticHeight_ = false;
  bool singlePage_ = false;
  bool widthIncludesBar_ = false;
  int barColumnWidth_ = 0;
  int initialHeight_ = 0;
  int initialWidth_ = 0;
  std::string upButtonName_;
  std::string downButtonName_;
  bool barsShown_ = false;
  int tapScrollMode_ = 0;
  int keyScrollMode_ = 1;
  int upKey_ = 0;
  int downKey_ = 0;
  int focusNextKey_ = 0;
  int upHotKey_ = 0;
  int downHotKey_ = 0;
  bool lastKeyResult_ = false;
  ScrollBarFiller* filler_ = nullptr;
  // Every button and filler that keeps this list as its owner, also those the list does not name
  // (a button naming a list that names other buttons, a filler that a later one replaced): a skin
  // may bind any number, and each must hear when the list goes.
  std::vector<ListBoxButton*> boundButtons_;
  std::vector<ScrollBarFiller*> boundFillers_;
  bool hasLeftInset_ = false;
  bool hasRightInset_ = false;
  bool createdOnce_ = false;
  bool loadedOnce_ = false;
};
