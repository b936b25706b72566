/*
 * Steps an icon through a range of states on a repeating timer, with visibility and running tied
 * together. Show and Hide call Start and Stop, which may call Show and Hide back; the starting_
 * and stopping_ flags send that inner call straight to the base class. The timer manager holds a
 * pointer to the timer_ member, and timerAdded_ records whether it must be taken out again.
 */
#include "skin/NStateIconAnimation.h"

#include "foundation/TimerManager.h"

NStateIconAnimation::NStateIconAnimation(SkinNode* node)
    : NStateIcon(node, 0), timer_(this, kDefaultInterval) {
  kind_ = kKind;
  const int interval = GetIntProperty("interval", kDefaultInterval);
  timer_.SetInterval(interval > 0 ? interval : kDefaultInterval);
  firstState_ = GetIntProperty("firststate", 0);
  lastState_ = GetIntProperty("laststate", GetStateCount());
  cyclicRuns_ = GetIntProperty("cyclicruns", 0);
  showOnStarting_ = HasProperty("showonstarting");
  hideOnStopping_ = HasProperty("hideonstopping");
  SetState(firstState_, false);
}

// The timer must leave the manager before the timer_ member is destroyed with this object.
NStateIconAnimation::~NStateIconAnimation() { StopTimer(); }

void NStateIconAnimation::Destroy() {
  StopTimer();
  running_ = false;
  NStateIcon::Destroy();
}

void NStateIconAnimation::StopTimer() {
  if (!timerAdded_) return;
  timerAdded_ = false;
  if (TimerManager* manager = TimerManager::Instance()) manager->Remove(&timer_);
}

void NStateIconAnimation::Show(bool redraw) {
  if (starting_) {
    NStateIcon::Show(redraw);
    return;
  }
  if (!showOnStarting_) NStateIcon::Show(redraw);
  Start();
}

void NStateIconAnimation::Hide(bool redraw) {
  if (stopping_) {
    NStateIcon::Hide(redraw);
    return;
  }
  Stop();
  if (!hideOnStopping_) NStateIcon::Hide(redraw);
}

void NStateIconAnimation::Start() {
  if (starting_) return;
  starting_ = true;
  SetState(firstState_, true);
  runCount_ = 0;
  if (firstState_ < lastState_) {
    if (TimerManager* manager = TimerManager::Instance()) {
      if (timerAdded_) {
        manager->Restart(&timer_);
      } else {
        timerAdded_ = manager->Add(&timer_);
      }
      running_ = timerAdded_;
    }
  }
  if (showOnStarting_) Show(true);
  starting_ = false;
}

void NStateIconAnimation::Stop() {
  if (stopping_) return;
  stopping_ = true;
  StopTimer();
  if (hideOnStopping_) Hide(true);
  running_ = false;
  stopping_ = false;
}

void NStateIconAnimation::OnTick() {
  const int next = state_ + 1;
  if (next < lastState_) {
    SetState(next, true);
    return;
  }
  const bool endless = (cyclicRuns_ & 0xFF) == 0 || cyclicRuns_ < 0;
  // With states 0 to 3 and cyclicRuns_ 2 the icon shows 0, 1, 2, 0, 1, 2; the next tick raises
  // runCount_ to 2 and stops on state 2.
  if (!endless && ++runCount_ >= cyclicRuns_) {
    Stop();
    return;
  }
  SetState(firstState_, true);
}
