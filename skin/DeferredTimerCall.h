// One-shot timers that multi-action buttons use for delayed pointer messages: each carries the
// button and the pointer position, calls the button's handler on expiry and deletes itself right
// after. A button that no longer wants the call removes the timer from the TimerManager and
// deletes it; it acts on an expiry only while the firing timer is still its pending one.
#pragma once

#include "foundation/Timer.h"

class DeferredTimerCall;

// What the button offers the timers.
class DeferredTimerTarget {
 public:
  virtual ~DeferredTimerTarget() = default;
  // The hold interval passed with the pointer still down.
  virtual void OnHoldElapsed(DeferredTimerCall* timer, int x, int y) = 0;
  // The double-click interval passed after a single click.
  virtual void OnClickTimeElapsed(DeferredTimerCall* timer, int x, int y) = 0;
};

class DeferredTimerCall : public Timer {
 public:
  DeferredTimerCall(int interval, DeferredTimerTarget* target, int x, int y)
      : Timer(interval, false), target_(target), x_(x), y_(y) {}

  DeferredTimerTarget* GetTarget() const { return target_; }
  int GetX() const { return x_; }
  int GetY() const { return y_; }

 protected:
  DeferredTimerTarget* target_;
  int x_;
  int y_;
};

class LongPressTimerCall : public DeferredTimerCall {
 public:
  using DeferredTimerCall::DeferredTimerCall;
  void OnTimer() override;
};

class ClickTimerCall : public DeferredTimerCall {
 public:
  using DeferredTimerCall::DeferredTimerCall;
  void OnTimer() override;
};
