// A scroll bar without a picture of its own: it follows the scroll state of the element it
// belongs to (its owner) and shows or enables itself and its two indicator elements (typically
// icons or scroll-bar buttons) by whether the owner can scroll and in which direction. The bar
// that draws a track and a thumb builds on it.
#pragma once

#include "skin/ScrollableElement.h"
#include "skin/SkinElement.h"

class LogicalScrollBar : public SkinElement, public ScrollStateReceiver {
 public:
  static constexpr int kKind = 31;
  // The bar's states: no scroll information yet, nothing to scroll, scrollable.
  static constexpr int kUnknown = 0, kNothingToScroll = 1, kScrollable = 2;
  static constexpr int kVertical = 0, kHorizontal = 1;

  explicit LogicalScrollBar(SkinNode* node);
  ~LogicalScrollBar() override;

  int Create() override;
  bool OnLoaded() override;
  void Destroy() override;
  bool CanFocus() override { return false; }
  bool AcceptsFocus() override { return false; }
  void Show(bool redraw) override;
  void Hide(bool redraw) override;
  void Enable(bool redraw) override;
  void Disable(bool redraw) override;
  void OnDoubleClick(int x, int y) override { OnPointerDown(x, y); }

  // The owner's scroll state of the bar's direction.
  void SetScrollState(int total, int position, int page, int line, int focusPosition) override;
  void OnOwnerGone(ScrollableElement* owner) override;

  virtual void SetScrollInfo(int total, int first, int visible);
  // A page step forward or back; the logical bar sends nothing.
  virtual void ButtonScroll(bool forward, int units);
  // The owner's own step for the kind asked (2 forward, 1 backward); false: none.
  virtual bool AskOwnerUnits(int which, int& units);
  // 1: the first indicator's units, 2: the second's, 3: the tap units, 0: all three.
  virtual void SetUnits(int value, int which);

  // Which 1 is the second (down or right) indicator, anything else the first.
  void SetIndicator(SkinElement* element, int which);
  // Clears only when the element is the one registered there.
  void ClearIndicator(SkinElement* element, int which);

  int GetOrientation() const { return orientation_; }
  int GetState() const { return state_; }
  int GetTotal() const { return total_; }
  int GetFirst() const { return first_; }
  int GetVisible() const { return visibleCount_; }
  ScrollableElement* GetOwner() const { return owner_; }
  SkinElement* GetFirstIndicator() const { return firstIndicator_; }
  SkinElement* GetSecondIndicator() const { return secondIndicator_; }
  bool HidesWhenIdle() const { return hideMode_; }
  bool HidesIndicators() const { return hideIndicators_; }

 protected:
  // Stores the scroll information and moves the state by where the view stands.
  void ApplyState(bool atStart, bool atEnd);
  // Each indicator on or off by the stored position.
  void FollowPosition();
  bool AtStart() const { return first_ == 0; }
  bool AtEnd() const { return total_ == first_ + visibleCount_; }

  int total_ = 0;
  int first_ = 0;
  int visibleCount_ = 0;

 private:
  // An indicator is disabled, or hidden when the bar hides its indicators.
  void SwitchIndicator(SkinElement* indicator, bool on);
  void ShowIndicators();
  void HideIndicators();
  // Owner and indicators by name, popup frame first; only what is still missing.
  void FindPartners();
  void ReleaseIndicators();

  int orientation_ = kVertical;
  int state_ = kUnknown;
  bool hideMode_ = true;
  bool hideIndicators_ = false;
  const char* ownerName_ = nullptr;
  const char* firstIndicatorName_ = nullptr;
  const char* secondIndicatorName_ = nullptr;
  ScrollableElement* owner_ = nullptr;
  SkinElement* firstIndicator_ = nullptr;
  SkinElement* secondIndicator_ = nullptr;
};
