/*
 * Keeps a duplicate-free list of listener pointers, holding one lock through each operation.
 */
#include "mapview/DayNightListenerList.h"

#include "mapview/DayNightListener.h"

void DayNightListenerList::Add(DayNightListener* listener) {
  if (listener == nullptr) return;
  LockGuard guard(&lock_);
  if (listeners_.Find(listener) == nullptr) listeners_.AddTail(listener);
}

void DayNightListenerList::Remove(DayNightListener* listener) {
  LockGuard guard(&lock_);
  listeners_.RemoveAt(listeners_.Find(listener));
}

void DayNightListenerList::Notify(std::int32_t nightFlag) {
  // Another thread's Remove waits here until the round ends, so a listener gets no call from it
  // after Remove has returned.
  LockGuard guard(&lock_);
  for (PtrList::Node* node = listeners_.GetHeadPosition(); node != nullptr;) {
    static_cast<DayNightListener*>(listeners_.GetNextAt(node))->OnDayNightChanged(nightFlag);
  }
}

int DayNightListenerList::GetCount() {
  LockGuard guard(&lock_);
  return listeners_.GetCount();
}
