#include "foundation/Observable.h"

Observable::Observable() : lock_(&ownLock_), observers_(0, kBlockSize) {}

Observable::~Observable() {
  // Members go after this body: the own lock first, then the list.
  lock_ = nullptr;
}

void Observable::SetLock(CriticalSection*) {}

CriticalSection* Observable::GetLock() { return lock_; }

void Observable::AddObserver(AttachableObserver* observer) {
  LockGuard guard(lock_);
  if (observers_.Find(observer) == nullptr) observers_.AddHead(observer);
}

void Observable::RemoveObserver(AttachableObserver* observer) {
  LockGuard guard(lock_);
  observers_.RemoveAt(observers_.Find(observer));
}

void Observable::NotifyObservers() {
  LockGuard guard(lock_);
  if (!HasChanged()) return;
  // A copy, so that updates may change the list: an observer added meanwhile waits for the next
  // pass, one removed meanwhile is still called in this one.
  PtrList pass(observers_);
  void* value = nullptr;
  bool more = pass.BeginIteration();
  while (more) {
    more = pass.GetNext(value);
    if (value != nullptr) static_cast<AttachableObserver*>(value)->Update();
  }
  SetChanged(false);
}

bool Observable::HasChanged() { return changed_; }

void Observable::SetChanged(bool changed) { changed_ = changed; }

void Observable::Attach(AttachableObserver* observer) {
  if (observer == nullptr) return;
  SetSource(observer, this);
  AddObserver(observer);
}

void Observable::Detach(AttachableObserver* observer) {
  if (observer == nullptr) return;
  RemoveObserver(observer);
  SetSource(observer, nullptr);
}

int Observable::GetObserverCount() {
  LockGuard guard(lock_);
  return observers_.GetCount();
}
