/*
 * Runs a trace's queries as a small state machine across calls of CollectBlocks. busy_ means a
 * query has begun and its answer is not yet taken over; pending_ means the answer is still
 * awaited. OnRequestDone clears only pending_ and wakes the worker, whose next call takes the
 * answer over, advances the component and starts the following query. Answers from memory take the
 * same path without a search.
 */
#include "routing/blocks/TraceBlockCollector.h"

#include <algorithm>

#include "engine/ScopedLock.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockRegistry.h"

TraceBlockCollector::~TraceBlockCollector() { Cancel(); }

void TraceBlockCollector::OnRequestDone() {
  {
    ScopedLock guard(lock_);
    pending_ = false;
  }
  if (wakeTarget_ != nullptr) wakeTarget_->WakeWorker();
}

void TraceBlockCollector::Cancel() {
  // The request is cancelled before found_ is emptied, because the search was given found_ and
  // count_ to write its answer to.
  RouterBase::Cancel();
  ScopedLock guard(lock_);
  busy_ = false;
  pending_ = false;
  found_.clear();
  count_ = 0;
  answers_.Drop();
}

void TraceBlockCollector::SetBlockCache(BlockCache* cache) {
  RouterBase::SetBlockCache(cache);
  answers_.Clear();
}

bool TraceBlockCollector::Recall(const QueryKey& key) {
  const MapFilesInfo* files = registry_ != nullptr ? registry_->GetMapFilesInfo() : nullptr;
  if (files != answersFiles_ || answers_.Size() > kMaxRemembered) {
    answers_.Clear();
    answersFiles_ = files;
  }
  const std::vector<BlockRef>* known = answers_.Recall(key);
  if (known == nullptr) return false;
  const std::size_t n = std::min(known->size(), found_.size());
  std::copy_n(known->begin(), n, found_.begin());
  count_ = static_cast<std::uint32_t>(n);
  return true;
}

// Blocks the network does not have are skipped, and an entry the group refuses goes straight back
// to the pool. Clearing busy_ at the end keeps the same answer from being taken over twice.
void TraceBlockCollector::TakeOver(RouteTraceRegistry* registry) {
  const std::size_t n = std::min<std::size_t>(count_, found_.size());
  if (search_.GetPagesMissed() == 0) {
    answers_.Keep(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    answers_.Drop();
  }
  for (std::size_t i = 0; i < n; ++i) {
    RoutingBlock* state = registry_ != nullptr ? registry_->Find(found_[i].blockId) : nullptr;
    if (state == nullptr) continue;
    BlockRefEx* b = pool_.Take();
    static_cast<BlockRef&>(*b) = found_[i];
    b->state = state;
    if (!registry->AddToGroup0(b)) pool_.Return(b);
  }
  found_.clear();
  count_ = 0;
  busy_ = false;
  pending_ = false;
}

// A level 0 query therefore runs as level 0, then level 7 at the same point, and only then does
// the component move on.
bool TraceBlockCollector::Advance(RouteComponentBase& c) {
  if (c.level == 0) {
    c.level = kCompanionLevel;
    return true;
  }
  if (c.level == kCompanionLevel) c.level = 0;
  return c.Next();
}

void TraceBlockCollector::Done(RouteComponentBase& c) {
  c.cursor = RouteComponentBase::Cursor();
  RouterBase::Cancel();
}

int TraceBlockCollector::CollectBlocks(RouteTraceRegistry* registry) {
  if (registry == nullptr) return 4;
  RouteComponentBase& c = registry->GetComponent();
  {
    ScopedLock guard(lock_);
    if (busy_ && pending_) return 3;
  }
  if (busy_) {
    TakeOver(registry);
    if (!Advance(c)) {
      Done(c);
      return 0;
    }
  }
  if (c.point == nullptr) {
    Done(c);
    return 0;
  }
  std::int32_t wanted = c.count;
  if (c.level == kCompanionLevel) wanted = std::max(wanted, kMinCompanionCount);
  const std::uint32_t capacity = static_cast<std::uint32_t>(std::max(wanted, 0));
  // Held from here until pending_ is set: an answer arriving on another thread has to wait in
  // OnRequestDone. Otherwise it could clear pending_ before it is set, and every later call would
  // return 3.
  LockHolder guard(lock_);
  found_.assign(capacity, BlockRef());
  count_ = 0;
  busy_ = true;
  answers_.Drop();
  int r = 0;
  // With capacity 0 nothing is asked and r stays 0, so the query counts as completed with no
  // blocks and the component advances.
  if (capacity != 0 && !Recall({c.level, static_cast<std::int32_t>(capacity), c.point->x, c.point->y})) {
    r = search_.StartNearest(static_cast<std::uint32_t>(c.level), *c.point, found_.data(), capacity, &count_, 0, this);
  }
  if (r == 1) {
    pending_ = true;
    return 3;
  }
  // The component has not advanced, so a later call tries the same query again.
  if (r != 0) {
    found_.clear();
    busy_ = false;
    return 4;
  }
  guard.Release();
  TakeOver(registry);
  if (!Advance(c)) {
    Done(c);
    return 0;
  }
  return 1;
}
