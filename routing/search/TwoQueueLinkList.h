// The open structure of RouteSearchType2: two first-in first-out queues of links. Links reached
// again (re-entry) are served before links reached for the first time.
#pragma once

#include <cstdint>

#include "routing/search/SlotList.h"

class TwoQueueLinkList {
 public:
  enum Source : std::int32_t { kFirstVisit = 0, kReentry = 1 };

  TwoQueueLinkList(std::int32_t reentryCapacity, std::int32_t reentryGrowth, std::int32_t firstCapacity,
                   std::int32_t firstGrowth, MemoryPoolAdapter* allocator)
      : firstVisit_(firstCapacity, firstGrowth, allocator), reentry_(reentryCapacity, reentryGrowth, allocator) {}

  bool Append(std::uint32_t link, bool reentry) { return (reentry ? reentry_ : firstVisit_).Append(link) != 0; }
  // The head of the re-entry queue, else of the first-visit queue; false (link 0) when both are
  // empty. Remembers where it came from for TakeNext.
  bool PeekNext(std::uint32_t* link);
  // Removes the element PeekNext chose.
  bool TakeNext();
  void Reset();

  const SlotList& FirstVisit() const { return firstVisit_; }
  const SlotList& Reentry() const { return reentry_; }

 private:
  SlotList firstVisit_;
  SlotList reentry_;
  std::int32_t source_ = kFirstVisit;
  std::int32_t index_ = 0;
  std::int32_t before_ = 0;
};
