// A list of pointers whose every operation holds the list's own critical section (nested holds on
// one thread are allowed). Values leave through RemoveHead in the order they were added; the
// built-in cursor visits every value once, in no order that callers may rely on.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/LinkedList.h"

class LockedPtrList {
 public:
  using Node = PtrList::Node;

  LockedPtrList() : lock_(new CriticalSection) {}
  LockedPtrList(const LockedPtrList&) = delete;
  LockedPtrList& operator=(const LockedPtrList&) = delete;
  virtual ~LockedPtrList();

  Node* AddTail(void* value);
  // The value added earliest, removed; null when the list is empty.
  void* RemoveHead();
  bool IsEmpty();
  int GetCount();
  void RemoveAt(Node* node);
  void RemoveAll();
  Node* GetHeadPosition();
  void* GetNextAt(Node*& position);
  bool BeginIteration();
  bool GetNext(void*& value);
  void RemoveCurrent();
  CriticalSection* GetLock() { return lock_; }

 private:
  CriticalSection* lock_;
  PtrList list_;
};
