// The manoeuvres generated ahead of the vehicle, in route order, and the parties waiting for them.
// The guidance controller's rules append; the route leg reads them (FindFrom), the controller drops
// those the vehicle has passed. Generation stops while three counted manoeuvres are queued;
// placeholders (counted flag clear) and the end flag never count.
//
// The list lock guards the manoeuvres and counters, the waiter lock the waiters; neither is held
// while a waiter is called. Both locks are set by the owner and owned by the queue; without them
// the queue is unguarded (single-threaded use).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "guidance/controller/Manoeuvre.h"

class Lockable;

// Told once that manoeuvres (or the end of the route) are available; registers again to be told
// again. Called on the thread that appends or wakes, with no queue lock held.
class ManoeuvreWaiter {
 public:
  virtual ~ManoeuvreWaiter() = default;
  virtual void OnManoeuvresAvailable() = 0;
};

class ManoeuvreQueue {
 public:
  static constexpr int kLimit = 3;

  ManoeuvreQueue();
  virtual ~ManoeuvreQueue();
  ManoeuvreQueue(const ManoeuvreQueue&) = delete;
  ManoeuvreQueue& operator=(const ManoeuvreQueue&) = delete;

  // Takes ownership of both locks (either may be null).
  void SetLocks(Lockable* listLock, Lockable* waiterLock);

  // Not finished and fewer than three counted manoeuvres queued.
  bool HasRoom();
  // Appends at the tail (ownership passes to the queue), then wakes the waiters when a counted
  // manoeuvre is queued or the end is reached.
  void Append(std::unique_ptr<Manoeuvre> manoeuvre);
  // Removes from the head every manoeuvre before a route index.
  void DropBefore(int index);
  // Deletes every manoeuvre and clears the finished flag.
  void Clear();
  // Copies the first manoeuvre at or after a route index; false when there is none.
  bool FindFrom(int index, Manoeuvre* out);
  // Registers a waiter, then wakes the waiters (so a waiter that comes late is told at once).
  void AddWaiter(ManoeuvreWaiter* waiter);
  // When a counted manoeuvre is queued or the end is reached, removes the waiters one by one and
  // tells each once. Held back while the calling thread is inside a DeferredWakes.
  void WakeWaiters();
  void ClearWaiters();
  // A waiter taken from the list is being told. A waiter cleared before a moment at which this
  // was false is not called by the queue any more and may be deleted.
  bool IsWaking();

  void SetEndReached(bool flag);
  bool IsEndReached();
  void SetFinished(bool flag);
  bool IsFinished();
  int GetCountedCount();
  int GetCount();
  int GetWaiterCount();

 private:
  std::uint8_t finished_ = 0;
  int limit_ = kLimit;
  int counted_ = 0;
  std::uint8_t endReached_ = 0;
  std::deque<std::unique_ptr<Manoeuvre>> manoeuvres_;
  std::unique_ptr<Lockable> listLock_;
  std::deque<ManoeuvreWaiter*> waiters_;
  // Waiters taken from the list and not yet told (under the waiter lock).
  int waking_ = 0;
  std::unique_ptr<Lockable> waiterLock_;
};
