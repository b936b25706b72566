/*
 * Runs each PtrList operation under one hold of lock_. A walk spans several calls and the cursor
 * is shared, so callers must hold GetLock() throughout to keep other threads from changing the
 * list.
 */
#include "foundation/LockedPtrList.h"

LockedPtrList::~LockedPtrList() {
  {
    // The inner block releases the lock before it is deleted.
    LockGuard guard(lock_);
    list_.RemoveAll();
  }
  delete lock_;
}

LockedPtrList::Node* LockedPtrList::AddTail(void* value) {
  LockGuard guard(lock_);
  return list_.AddTail(value);
}

void* LockedPtrList::RemoveHead() {
  LockGuard guard(lock_);
  // Test and removal share one hold, because PtrList's RemoveHead needs a list that is not empty.
  return list_.IsEmpty() ? nullptr : list_.RemoveHead();
}

bool LockedPtrList::IsEmpty() {
  LockGuard guard(lock_);
  return list_.IsEmpty();
}

int LockedPtrList::GetCount() {
  LockGuard guard(lock_);
  return list_.GetCount();
}

void LockedPtrList::RemoveAt(Node* node) {
  LockGuard guard(lock_);
  list_.RemoveAt(node);
}

void LockedPtrList::RemoveAll() {
  LockGuard guard(lock_);
  list_.RemoveAll();
}

LockedPtrList::Node* LockedPtrList::GetHeadPosition() {
  LockGuard guard(lock_);
  return list_.GetHeadPosition();
}

void* LockedPtrList::GetNextAt(Node*& position) {
  LockGuard guard(lock_);
  return list_.GetNextAt(position);
}

bool LockedPtrList::BeginIteration() {
  LockGuard guard(lock_);
  return list_.BeginIteration();
}

bool LockedPtrList::GetNext(void*& value) {
  LockGuard guard(lock_);
  return list_.GetNext(value);
}

void LockedPtrList::RemoveCurrent() {
  LockGuard guard(lock_);
  list_.RemoveCurrent();
}
