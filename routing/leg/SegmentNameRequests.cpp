/*
 * Keeps the name requests made at the map until their answers are collected. Request files an
 * answer under a new serial number and gives the map pointers into it, OnDone finds it again by
 * that number, and TakeFinished moves finished answers out to the caller. pending_ counts the
 * entries that are not done yet.
 */
#include "routing/leg/SegmentNameRequests.h"

#include "engine/ScopedLock.h"
#include "routing/Route.h"
#include "routing/leg/LegMapAccess.h"

SegmentNameRequests::~SegmentNameRequests() {
  ScopedLock hold(lock_);
  ClearLocked(true);
}

void SegmentNameRequests::SetRoute(const Route* route, int routeId, LegMapAccess* map) {
  ScopedLock hold(lock_);
  if (route != route_ || routeId != routeId_ || map != map_) ClearLocked(true);
  route_ = route;
  routeId_ = routeId;
  map_ = map;
}

void SegmentNameRequests::Request(const Route* route, int index, NavJobCallback* callback, std::uintptr_t tag) {
  ScopedLock hold(lock_);
  if (route == nullptr || route != route_ || map_ == nullptr || pending_ >= kMaxPending) return;
  const RouteSegment* segment = route->GetSegmentAt(index);
  if (segment == nullptr || segment->flags.IsFlag8000()) return;
  // Finished answers count here too, so a segment is not asked for again before its answer was
  // taken.
  for (const auto& [key, answer] : requests_) {
    if (answer->routeId == routeId_ && answer->segmentIndex == index) return;
  }
  auto answer = std::make_unique<Answer>();
  answer->segmentIndex = index;
  answer->routeId = routeId_;
  const std::uintptr_t key = ++serial_;
  Answer* a = answer.get();
  // Filed before the submit, since the map gets pointers into the answer; it lives on the heap, so
  // later inserts and erases do not move it.
  requests_.emplace(key, std::move(answer));
  // A return of 0 means that no report is awaited: the answer counts as finished at once and never
  // enters pending_.
  if (map_->SubmitSegmentName(segment->linkId, &a->failed, &a->record, callback, &a->id, tag, key) == 0) {
    a->done = true;
  } else {
    ++pending_;
  }
}

bool SegmentNameRequests::OnDone(std::uintptr_t value) {
  ScopedLock hold(lock_);
  auto it = requests_.find(value);
  if (it == requests_.end() || it->second->done) return false;
  it->second->done = true;
  --pending_;
  return true;
}

std::vector<std::unique_ptr<SegmentNameRequests::Answer>> SegmentNameRequests::TakeFinished() {
  std::vector<std::unique_ptr<Answer>> out;
  ScopedLock hold(lock_);
  for (auto it = requests_.begin(); it != requests_.end();) {
    if (it->second->done) {
      out.push_back(std::move(it->second));
      it = requests_.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

void SegmentNameRequests::Clear() {
  ScopedLock hold(lock_);
  // A request may have been made after the caller cancelled at the map: it is withdrawn here, so
  // that the map writes into no answer that is gone.
  ClearLocked(true);
}

int SegmentNameRequests::GetPendingCount() {
  ScopedLock hold(lock_);
  return pending_;
}

void SegmentNameRequests::ClearLocked(bool finishAtMap) {
  if (finishAtMap && map_ != nullptr) {
    for (const auto& [key, answer] : requests_) {
      if (!answer->done) map_->FinishRequest(answer->id);
    }
  }
  requests_.clear();
  pending_ = 0;
}
