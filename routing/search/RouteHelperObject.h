// The link queues that blocks waiting in a block-wise search own, taken from a LinkQueuePool:
// a DualLinkQueue keeps links reached again apart from links reached for the first time, a
// SingleLinkQueue keeps them in one ring. The active flag says that the queue's block is listed
// in the search's open structure.
#pragma once

#include "routing/search/LinkRing.h"

class RouteHelperObject {
 public:
  virtual ~RouteHelperObject() = default;
  bool active = false;
};

class DualLinkQueue : public RouteHelperObject {
 public:
  // Entries of the re-entry ring come first.
  bool Peek(std::uint16_t* index) const { return reentry.Peek(index) || firstVisit.Peek(index); }
  bool Pop(std::uint16_t* index) { return reentry.Pop(index) || firstVisit.Pop(index); }
  bool IsEmpty() const { return reentry.IsEmpty() && firstVisit.IsEmpty(); }
  void Clear() {
    reentry.Clear();
    firstVisit.Clear();
  }

  LinkRing reentry;
  LinkRing firstVisit;
};

class SingleLinkQueue : public RouteHelperObject {
 public:
  LinkRing ring;
};
