#include "mapview/HeadingObservable.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/TimerManager.h"

HeadingObservable::HeadingObservable() = default;

HeadingObservable::~HeadingObservable() { TimerManager::Instance()->Remove(&tick_); }

int HeadingObservable::Normalised(int degrees) {
  const int reduced = degrees % 360;
  return reduced < 0 ? reduced + 360 : reduced;
}

int HeadingObservable::AngleDifference(int from, int to) {
  if (to == from) return 0;
  int k = to - from;
  if (k < 0) k += 360;
  if (k == 180) return 0;
  return k > 180 ? k - 360 : k;
}

void HeadingObservable::SetDisplayedHeading(int degrees) {
  LockGuard guard(GetLock());
  const int value = Normalised(degrees);
  if (value != displayed_) {
    displayed_ = value;
    SetChanged(true);
  }
}

void HeadingObservable::SetFixValid(bool valid) {
  LockGuard guard(GetLock());
  if (valid != fixValid_) {
    fixValid_ = valid;
    SetChanged(true);
  }
}

int HeadingObservable::GetDisplayedHeading() {
  LockGuard guard(GetLock());
  return displayed_;
}

bool HeadingObservable::IsFixValid() {
  LockGuard guard(GetLock());
  return fixValid_;
}

int HeadingObservable::GetTargetHeading() {
  LockGuard guard(GetLock());
  return target_;
}

int HeadingObservable::GetTurnRate() {
  LockGuard guard(GetLock());
  return turnRate_;
}

int HeadingObservable::GetDifference() {
  LockGuard guard(GetLock());
  return difference_;
}

void HeadingObservable::OnTimer() {
  elapsed_ = static_cast<int>(stopwatch_.Elapsed());
  stopwatch_.Restart();
  Step();
}

void HeadingObservable::ArmTick() { TimerManager::Instance()->Add(&tick_); }

void HeadingObservable::Step() {
  // Only this thread moves the heading, but the target comes from the device thread and readers
  // on other threads read the heading: the whole step holds the lock.
  LockGuard guard(GetLock());
  const int b = AngleDifference(displayed_, target_);
  difference_ = b;
  const int rate = turnRate_;
  // Settled: close, and turning no faster than what is left. The rate is dropped, so that the
  // first tick after an idle time (which counts the whole idle time) does not jump.
  if (std::abs(b) < kSettledDegrees && std::abs(rate) <= std::max(kSettledRate, std::abs(b))) {
    turnRate_ = 0;
    return;  // idle until the next fix
  }
  // Whole degrees turned at the old rate since the previous tick, truncated towards zero.
  const int turned = static_cast<int>(static_cast<float>(elapsed_) * 0.001f * static_cast<float>(rate));
  const int before = displayed_;
  const bool atFullRate = (b <= -kMaxTurnRate && rate == -kMaxTurnRate) || (b >= kMaxTurnRate && rate == kMaxTurnRate);
  if (atFullRate || rate == b) {
    displayed_ += turned;
  } else {
    // The rate steps towards the difference but not past it: stepping past an odd difference, it
    // swung between the two even rates around it for ever while the heading (which takes steps of
    // two degrees or more) stood still up to 7 degrees off.
    turnRate_ = rate < b ? std::min({rate + kTurnRateStep, b, kMaxTurnRate})
                         : std::max({rate - kTurnRateStep, b, -kMaxTurnRate});
    if (turned > 1 || turned < -1) displayed_ += turned;
  }
  // Kept within 0..359: after whole turns the difference would otherwise point the long way.
  displayed_ = Normalised(displayed_);
  if (displayed_ != before) SetChanged(true);
  NotifyObservers();
  ArmTick();
}
