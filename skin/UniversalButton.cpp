/*
 * Turns presses into tap, double-click and long-press actions with pushState_, two timers and
 * three pending flags. A press starts the hold timer, whose expiry changes pushState_ to kHeld;
 * the release reads pushState_, sets a pending flag and calls ExecuteAction, which sends the
 * message. The click timer runs from a tap's release, and a press that finds it still pending is
 * the second of a double click. Timers that have fired are only forgotten, while pending ones go
 * through Drop.
 */
#include "skin/UniversalButton.h"

#include <string>

#include "foundation/TimerManager.h"
#include "skin/SkinMessage.h"

UniversalButton::UniversalButton(SkinNode* node, bool doubleClick, bool secondMeaning)
    : SkinButton(node, true), doubleClick_(doubleClick), secondMeaning_(secondMeaning) {
  kind_ = kKind;
  doubleClickAction_ = ParseAction(GetProperty("doubleclickaction"));
  secondMeaningAction_ = ParseAction(GetProperty("secondmeaningaction"));
  // A missing, zero or negative time keeps the default. The same time serves the hold timer and
  // the click timer.
  const int time = GetIntProperty("doubleclicktime", 0);
  if (time > 0) doubleClickTime_ = time;
}

UniversalButton::~UniversalButton() {
  Drop(holdTimer_);
  Drop(clickTimer_);
}

// Takes the pointer by reference to clear the member, so repeated calls do nothing. The timer
// leaves the manager before it is deleted, and is deleted even when no manager exists.
void UniversalButton::Drop(DeferredTimerCall*& timer) {
  if (!timer) return;
  if (TimerManager* manager = TimerManager::Instance()) manager->Remove(timer);
  delete timer;
  timer = nullptr;
}

void UniversalButton::Destroy() {
  Drop(holdTimer_);
  Drop(clickTimer_);
  singlePending_ = doubleClickPending_ = secondMeaningPending_ = false;
  SkinButton::Destroy();
}

void UniversalButton::OnPointerDown(int x, int y) {
  SkinElement::OnPointerDown(x, y);
  if (buttonPressed_) return;
  buttonPressed_ = true;
  pushState_ = 1;
  if (secondMeaning_) {
    Drop(holdTimer_);
    holdTimer_ = new LongPressTimerCall(doubleClickTime_, this, x, y);
    // If the manager does not take the timer, it is deleted here and this press cannot become a
    // hold.
    if (!TimerManager::Instance()->Add(holdTimer_)) Drop(holdTimer_);
  }
  // The hold timer started above keeps running, so a second press held long enough still ends as
  // kHeld.
  if (doubleClick_ && clickTimer_) {
    // The second press of a double click: the first tap's confirmation will not come.
    Drop(clickTimer_);
    pushState_ = kSecondPress;
    SkinElement::OnDoubleClick(x, y);
  }
  Repaint();
}

void UniversalButton::OnPointerUp(int x, int y) {
  SkinElement::OnPointerUp(x, y);
  if (x < 0 || y < 0 || !GetLocalRect().Contains(x, y)) {
    buttonPressed_ = false;
    pushState_ = 0;
    Drop(holdTimer_);
    Drop(clickTimer_);
    return;
  }
  if (!buttonPressed_) return;
  buttonPressed_ = false;
  switch (pushState_) {
    // OnHoldElapsed has already cleared holdTimer_, so there is nothing to drop.
    case kHeld:
      pushState_ = 0;
      secondMeaningPending_ = true;
      Repaint();
      ExecuteAction();
      return;
    case 1:
      // The tap action goes out at once, without waiting for a second tap, so a double click sends
      // the tap action first and then its own. The click timer only delays kClickConfirmed.
      singlePending_ = true;
      if (doubleClick_) {
        Drop(clickTimer_);
        clickTimer_ = new ClickTimerCall(doubleClickTime_, this, x, y);
        if (!TimerManager::Instance()->Add(clickTimer_)) Drop(clickTimer_);
      }
      [[fallthrough]];
    case kSecondPress:
      if (pushState_ == kSecondPress) doubleClickPending_ = true;
      pushState_ = 0;
      Drop(holdTimer_);
      Repaint();
      ExecuteAction();
      return;
    // A release after OnPointerLeave arrives here with pushState_ 0; the pressed flag is already
    // cleared, so the next press works.
    default:
      return;
  }
}

void UniversalButton::OnPointerLeave() {
  SkinButton::OnPointerLeave();
  if (!buttonPressed_) return;
  // The pressed flag stays: the release that follows does nothing.
  pushState_ = 0;
  Drop(holdTimer_);
  Repaint();
}

void UniversalButton::OnHoldElapsed(DeferredTimerCall* timer, int x, int y) {
  if (!secondMeaning_ || timer != holdTimer_) return;
  holdTimer_ = nullptr;  // the timer deletes itself after this call
  pushState_ = kHeld;
  PointerMessage message(SkinMessage::kPointerHeld, x, y);
  SendMessage(&message);
}

void UniversalButton::OnClickTimeElapsed(DeferredTimerCall* timer, int x, int y) {
  if (!doubleClick_ || timer != clickTimer_) return;
  // Cleared before the message goes out, so that a receiver that destroys or presses the button
  // does not drop a timer that has fired.
  clickTimer_ = nullptr;
  PointerMessage message(SkinMessage::kClickConfirmed, x, y);
  SendMessage(&message);
}

void UniversalButton::ExecuteAction() {
  const bool doubleClick = doubleClickPending_;
  const bool single = singlePending_;
  const bool second = secondMeaningPending_;
  // Cleared before sending, so a nested call finds nothing pending and does not repeat the action.
  singlePending_ = doubleClickPending_ = secondMeaningPending_ = false;
  const HotKeyRecord* names = nullptr;
  int type = 0;
  if (doubleClick) {
    names = &doubleClickAction_;
    type = SkinMessage::kDoubleClickAction;
  } else if (single) {
    names = &action_;
    type = SkinMessage::kTapAction;
  } else if (second) {
    names = &secondMeaningAction_;
    type = SkinMessage::kLongPressAction;
  } else {
    return;
  }
  // Local copies keep the text valid throughout SendMessage, even if a receiver changes the
  // button's records.
  const std::string target = names->target;
  const std::string action = names->action;
  SkinMessage message(type, names->hasTarget ? target.c_str() : nullptr, names->hasAction ? action.c_str() : nullptr);
  SendMessage(&message);
}
