/*
 * Joins two records into one observable: a change in either counts, setting or clearing the state
 * covers both, and observers come and go under the lock.
 */
#include "mapview/SignpostObservable.h"

#include "foundation/CriticalSection.h"

bool SignpostObservable::HasChanged() { return sign_.changed || currentRoad_.changed; }

void SignpostObservable::SetChanged(bool changed) {
  sign_.changed = changed;
  currentRoad_.changed = changed;
}

void SignpostObservable::Attach(AttachableObserver* observer) {
  LockGuard guard(GetLock());
  Observable::Attach(observer);
}

void SignpostObservable::Detach(AttachableObserver* observer) {
  LockGuard guard(GetLock());
  Observable::Detach(observer);
}
