/*
 * Keeps the latest fix and derives the night flag from it when automatic mode is applied and at
 * each timer expiry. OnTimer adds the timer again itself, so the cycle runs until Stop or SetMode
 * removes it. Flag changes go through StoreFlag, which calls the listeners with the switch lock
 * still held.
 */
#include "mapview/DayNightSwitch.h"

#include "app/frame/PositionManager.h"
#include "foundation/TimerManager.h"
#include "mapview/DaylightWindow.h"

DayNightSwitch::DayNightSwitch(PositionManager* source) : Timer(kIntervalMs, false), source_(source) {}

DayNightSwitch::~DayNightSwitch() {
  // Otherwise the timer manager or the position manager would call into freed memory.
  if (IsStarted()) Stop();
}

void DayNightSwitch::Start() {
  if (source_ != nullptr && !IsStarted()) {
    // Asked outside the switch lock: the position manager's lock comes first.
    const PositionRecord lastValid = source_->GetLastValidPosition();
    {
      LockGuard guard(&lock_);
      fix_ = lastValid;
    }
    // Joining after the copy keeps the older last valid fix from overwriting one that OnPosition
    // has just delivered.
    source_->AddListener(this);
    LockGuard guard(&lock_);
    started_ = true;
  }
  // Must follow the setting of started_, without which automatic mode would only store day.
  SetMode(GetMode());
}

void DayNightSwitch::Stop() {
  {
    LockGuard guard(&lock_);
    started_ = false;
  }
  // Outside the switch lock: a removal waits for a running expiry, which takes that lock.
  TimerManager::Instance()->Remove(this);
  if (source_ != nullptr) source_->RemoveListener(this);
}

void DayNightSwitch::SetMode(std::int32_t mode) {
  LockGuard guard(&lock_);
  if (mode_ == kAutomatic) TimerManager::Instance()->Remove(this);
  mode_ = mode;
  if (mode == kAutomatic) {
    if (started_) {
      // OnTimer takes the switch lock again while it is held here, so the lock has to be
      // re-entrant.
      OnTimer();
    } else {
      StoreFlag(0);
    }
  } else {
    StoreFlag(mode == kNight ? 1 : 0);
  }
}

void DayNightSwitch::OnTimer() {
  LockGuard guard(&lock_);
  Evaluate();
  TimerManager::Instance()->Add(this);
}

void DayNightSwitch::OnPosition(const PositionRecord& record) {
  LockGuard guard(&lock_);
  fix_ = record;
}

std::int32_t DayNightSwitch::GetMode() {
  LockGuard guard(&lock_);
  return mode_;
}

bool DayNightSwitch::IsStarted() {
  LockGuard guard(&lock_);
  return started_;
}

std::int32_t DayNightSwitch::NightFlagForFix(const PositionRecord& fix) {
  const CalendarTime& utc = fix.utc;
  if (fix.fixStatus != PositionRecord::kValidFix || fix.dateValid == 0 || utc.day < 0 || utc.month < 0 ||
      utc.second < 0 || utc.minute < 0 || utc.hour < 0) {
    return -1;
  }
  const DaylightWindow window = DaylightWindow::Compute(fix.latitude, fix.longitude, utc.DayOfYear());
  if (window.kind == DaylightWindow::kUnknown) return -1;
  // Seconds do not count.
  const double hours = utc.minute * 100.0 * (1.0 / 60.0) * 0.01 + utc.hour;
  // 6:30 UTC is compared as 6.5 hours.
  return window.IsDayAt(hours) ? 0 : 1;
}

void DayNightSwitch::Evaluate() {
  const std::int32_t flag = NightFlagForFix(fix_);
  // A fix that cannot tell leaves the flag as it was, so losing the signal does not change the
  // colours.
  if (flag >= 0) StoreFlag(flag);
}

void DayNightSwitch::StoreFlag(std::int32_t flag) {
  // The exchange returns the old flag, so an evaluation with an unchanged result calls no
  // listener.
  if (nightFlag_.exchange(flag, std::memory_order_relaxed) != flag) listeners_.Notify(flag);
}
