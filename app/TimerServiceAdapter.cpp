#include "app/TimerServiceAdapter.h"

#include <new>

#include "foundation/TimerManager.h"

bool TimerServiceAdapter::AddTimer(TimerDescription* description) {
  if (description == nullptr) {
    return false;
  }
  LockGuard guard(&lock_);
  EngineTimer* timer = new (std::nothrow) EngineTimer(description);
  description->timer = timer;
  if (timer == nullptr) {
    return false;
  }
  TimerManager* manager = TimerManager::Instance();
  if (!manager->Add(timer)) {
    // A refused short timer may already hold a slot of the manager: take it out before the
    // timer goes, so the manager never fires a deleted timer.
    manager->Remove(timer);
    delete timer;
    description->timer = nullptr;
    return false;
  }
  return true;
}

bool TimerServiceAdapter::RestartTimer(TimerDescription* description) {
  LockGuard guard(&lock_);
  if (description == nullptr || description->timer == nullptr) {
    return false;
  }
  EngineTimer* timer = description->timer;
  timer->SetInterval(description->interval);
  timer->SetPeriodic(description->periodic);
  return TimerManager::Instance()->Restart(timer);
}

bool TimerServiceAdapter::RemoveTimer(TimerDescription* description) {
  LockGuard guard(&lock_);
  if (description == nullptr || description->timer == nullptr) {
    return false;
  }
  EngineTimer* timer = description->timer;
  TimerManager::Instance()->Remove(timer);
  description->timer = nullptr;
  delete timer;
  return true;
}
