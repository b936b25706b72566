// The listeners of the day and night switch (not owned), in the order they joined, under a lock
// of their own. The switch's lock, when held, is always taken before this one.
#pragma once

#include <cstdint>

#include "foundation/CriticalSection.h"
#include "foundation/LinkedList.h"

class DayNightListener;

class DayNightListenerList {
 public:
  static constexpr int kBlockSize = 10;

  DayNightListenerList() : listeners_(0, kBlockSize) {}
  DayNightListenerList(const DayNightListenerList&) = delete;
  DayNightListenerList& operator=(const DayNightListenerList&) = delete;

  // Appends the listener unless it is in the list already; null is ignored.
  void Add(DayNightListener* listener);
  // Removes the listener when present.
  void Remove(DayNightListener* listener);
  // Calls every listener with the flag, head to tail, with the list's lock held.
  void Notify(std::int32_t nightFlag);
  int GetCount();

 private:
  CriticalSection lock_;
  PtrList listeners_;
};
