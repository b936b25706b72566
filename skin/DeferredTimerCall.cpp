#include "skin/DeferredTimerCall.h"

// The timer manager lets a one-shot timer delete itself inside its expiry.

void LongPressTimerCall::OnTimer() {
  if (target_) target_->OnHoldElapsed(this, x_, y_);
  delete this;
}

void ClickTimerCall::OnTimer() {
  if (target_) target_->OnClickTimeElapsed(this, x_, y_);
  delete this;
}
