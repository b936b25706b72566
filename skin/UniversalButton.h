// The multi-action button ("universalbutton", "doubleclickbutton", "secondmeaningbutton"): besides
// its tap action (30) it has a double-click action (31), sent when a second tap follows within the
// double-click time, and a second-meaning action (32), sent at the release of a press held that
// long (the hold itself sends message 21; a single tap sends message 20 once the double-click time
// has passed).
#pragma once

#include "skin/DeferredTimerCall.h"
#include "skin/SkinButton.h"

class UniversalButton : public SkinButton, public DeferredTimerTarget {
 public:
  static constexpr int kKind = 8;
  static constexpr int kDefaultDoubleClickTime = 600;
  // Push states beyond released (0) and pressed (1).
  static constexpr int kSecondPress = 2, kHeld = 3;

  UniversalButton(SkinNode* node, bool doubleClick, bool secondMeaning);
  ~UniversalButton() override;

  void Destroy() override;
  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void OnPointerLeave() override;
  void ExecuteAction() override;

  void OnHoldElapsed(DeferredTimerCall* timer, int x, int y) override;
  void OnClickTimeElapsed(DeferredTimerCall* timer, int x, int y) override;

  int GetDoubleClickTime() const { return doubleClickTime_; }
  bool HasDoubleClick() const { return doubleClick_; }
  bool HasSecondMeaning() const { return secondMeaning_; }

 private:
  // Unregisters and deletes the timer when it is still pending.
  static void Drop(DeferredTimerCall*& timer);

  bool doubleClick_;
  bool secondMeaning_;
  bool singlePending_ = false;
  bool doubleClickPending_ = false;
  bool secondMeaningPending_ = false;
  HotKeyRecord doubleClickAction_;
  HotKeyRecord secondMeaningAction_;
  int doubleClickTime_ = kDefaultDoubleClickTime;
  DeferredTimerCall* holdTimer_ = nullptr;
  DeferredTimerCall* clickTimer_ = nullptr;
};
