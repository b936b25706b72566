// A subject with its own lock, a list of AttachableObservers (newest first) and a changed flag.
// Writers and readers of the subject's data hold the lock that GetLock returns; notification calls
// every observer inside that lock, over a copy of the list, so an observer may attach or detach
// observers (itself too) from its Update. An observer may go only after it was detached: Detach
// takes the lock and so waits for a notification in progress.
#pragma once

#include "foundation/AttachableObserver.h"
#include "foundation/CriticalSection.h"
#include "foundation/LinkedList.h"

class Observable {
 public:
  static constexpr int kBlockSize = 10;

  Observable();
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
  // Detaches nobody: every observer must be gone before.
  virtual ~Observable();

  // Has no effect: an Observable always uses its own lock.
  virtual void SetLock(CriticalSection* lock);
  // Null once destruction has begun (every operation then runs unlocked).
  virtual CriticalSection* GetLock();
  // Inserts at the head unless the observer is in the list already.
  virtual void AddObserver(AttachableObserver* observer);
  // Removes the observer when present.
  virtual void RemoveObserver(AttachableObserver* observer);
  // When changed: calls every observer (newest first), then clears the changed state.
  virtual void NotifyObservers();
  // Not locked themselves: called with the lock held.
  virtual bool HasChanged();
  virtual void SetChanged(bool changed);
  // Sets the observer's source and adds it; removes it and clears its source. Null does nothing.
  virtual void Attach(AttachableObserver* observer);
  virtual void Detach(AttachableObserver* observer);

  // Number of observers in the list.
  int GetObserverCount();

 protected:
  // For subclasses that implement Attach and Detach in their own way.
  static void SetSource(AttachableObserver* observer, Observable* source) { observer->source_ = source; }

 private:
  CriticalSection* lock_;
  bool changed_ = false;
  PtrList observers_;
  CriticalSection ownLock_;
};
