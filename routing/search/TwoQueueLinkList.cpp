/*
 * Serves links from two queues, re-entered ones first, by peeking at a head and then removing it
 * by its remembered position.
 */
#include "routing/search/TwoQueueLinkList.h"

bool TwoQueueLinkList::PeekNext(std::uint32_t* link) {
  before_ = 0;
  if (reentry_.PeekHead(link, &index_)) {
    source_ = kReentry;
    return true;
  }
  if (firstVisit_.PeekHead(link, &index_)) {
    source_ = kFirstVisit;
    return true;
  }
  *link = 0;
  index_ = 0;
  return false;
}

bool TwoQueueLinkList::TakeNext() {
  if (index_ == 0) return false;
  const bool ok = (source_ == kReentry ? reentry_ : firstVisit_).RemoveAt(index_, before_);
  // Clearing the position makes a second take without a new peek fail.
  index_ = 0;
  return ok;
}

void TwoQueueLinkList::Reset() {
  firstVisit_.Reset();
  reentry_.Reset();
  source_ = kFirstVisit;
  index_ = 0;
  before_ = 0;
}
