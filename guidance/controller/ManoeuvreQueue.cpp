/*
 * Keeps generated manoeuvres in the order they were appended and calls the waiters once there is
 * something to read or the end is reached. One lock guards the list with its counter and flags,
 * another the waiters, and the queue holds neither during a waiter's call. Only counted manoeuvres
 * use up the limit.
 */
#include "guidance/controller/ManoeuvreQueue.h"

#include <algorithm>

#include "engine/ScopedLock.h"
#include "guidance/controller/DeferredWakes.h"

ManoeuvreQueue::ManoeuvreQueue() = default;
ManoeuvreQueue::~ManoeuvreQueue() = default;

void ManoeuvreQueue::SetLocks(Lockable* listLock, Lockable* waiterLock) {
  listLock_.reset(listLock);
  waiterLock_.reset(waiterLock);
}

bool ManoeuvreQueue::HasRoom() {
  ScopedLock lock(listLock_.get());
  return finished_ == 0 && counted_ < limit_;
}

void ManoeuvreQueue::Append(std::unique_ptr<Manoeuvre> manoeuvre) {
  if (!manoeuvre) return;
  bool wake = false;
  {
    ScopedLock lock(listLock_.get());
    if (manoeuvre->counted != 0) ++counted_;
    manoeuvres_.push_back(std::move(manoeuvre));
    wake = counted_ > 0 || endReached_ != 0;
  }
  // Called after the list lock is released, because WakeWaiters takes that lock again.
  if (wake) WakeWaiters();
}

// Stops at the first entry at or past index, so it relies on appends in rising route order: from
// 2, 5, 9 and index 5, only 2 goes.
void ManoeuvreQueue::DropBefore(int index) {
  ScopedLock lock(listLock_.get());
  while (!manoeuvres_.empty() && manoeuvres_.front()->routeIndex < index) {
    if (manoeuvres_.front()->counted != 0) counted_ = std::max(0, counted_ - 1);
    manoeuvres_.pop_front();
  }
}

// Leaves endReached_ and the registered waiters as they are.
void ManoeuvreQueue::Clear() {
  ScopedLock lock(listLock_.get());
  finished_ = 0;
  manoeuvres_.clear();
  counted_ = 0;
}

bool ManoeuvreQueue::FindFrom(int index, Manoeuvre* out) {
  ScopedLock lock(listLock_.get());
  for (const std::unique_ptr<Manoeuvre>& m : manoeuvres_) {
    if (m->routeIndex >= index) {
      // A copy, since the entry may be dropped as soon as the lock is released.
      if (out != nullptr) *out = *m;
      return true;
    }
  }
  return false;
}

void ManoeuvreQueue::AddWaiter(ManoeuvreWaiter* waiter) {
  if (waiter == nullptr) return;
  {
    ScopedLock lock(waiterLock_.get());
    waiters_.push_back(waiter);
  }
  // Manoeuvres may have been queued before this waiter came, so they are announced now, not at the
  // next append.
  WakeWaiters();
}

void ManoeuvreQueue::WakeWaiters() {
  if (DeferredWakes::Defer(this)) return;
  {
    ScopedLock lock(listLock_.get());
    if (counted_ == 0 && endReached_ == 0) return;
  }
  // One by one from the head, so that ClearWaiters stops the calls not yet made; at most as many
  // as were registered when the wake began (one registered meanwhile waits for the next wake).
  std::size_t left = 0;
  {
    ScopedLock lock(waiterLock_.get());
    left = waiters_.size();
  }
  for (; left > 0; --left) {
    ManoeuvreWaiter* waiter = nullptr;
    {
      ScopedLock lock(waiterLock_.get());
      if (waiters_.empty()) return;
      waiter = waiters_.front();
      waiters_.pop_front();
      // Counted under the same lock as the removal, so a waiter shows up either in the list or as
      // a wake in progress.
      ++waking_;
    }
    waiter->OnManoeuvresAvailable();
    ScopedLock lock(waiterLock_.get());
    --waking_;
  }
}

bool ManoeuvreQueue::IsWaking() {
  ScopedLock lock(waiterLock_.get());
  return waking_ != 0;
}

// Does not wait for a call already under way; IsWaking tells whether there is one.
void ManoeuvreQueue::ClearWaiters() {
  ScopedLock lock(waiterLock_.get());
  waiters_.clear();
}

void ManoeuvreQueue::SetEndReached(bool flag) {
  ScopedLock lock(listLock_.get());
  endReached_ = flag ? 1 : 0;
}

bool ManoeuvreQueue::IsEndReached() {
  ScopedLock lock(listLock_.get());
  return endReached_ != 0;
}

void ManoeuvreQueue::SetFinished(bool flag) {
  ScopedLock lock(listLock_.get());
  finished_ = flag ? 1 : 0;
}

bool ManoeuvreQueue::IsFinished() {
  ScopedLock lock(listLock_.get());
  return finished_ != 0;
}

int ManoeuvreQueue::GetCountedCount() {
  ScopedLock lock(listLock_.get());
  return counted_;
}

int ManoeuvreQueue::GetCount() {
  ScopedLock lock(listLock_.get());
  return static_cast<int>(manoeuvres_.size());
}

int ManoeuvreQueue::GetWaiterCount() {
  ScopedLock lock(waiterLock_.get());
  return static_cast<int>(waiters_.size());
}
