/*
 * Keeps the versions of a leg's route, oldest first, with one of them current, and counts who
 * holds each. ReplaceCurrent appends a version and marks the previous one superseded; AcquireRoute
 * and ReleaseHolder keep the holds. A superseded version stays listed until RemoveEntry or
 * ClearAll drops it.
 */
#include "routing/leg/LegRouteList.h"

#include <algorithm>

#include "engine/ScopedLock.h"
#include "routing/Route.h"

LegRouteList::~LegRouteList() { entries_.clear(); }

LegRouteEntry* LegRouteList::FindEntryLocked(const Route* route) const {
  for (const std::unique_ptr<LegRouteEntry>& entry : entries_) {
    if (entry->route == route) return entry.get();
  }
  return nullptr;
}

LegRouteEntry* LegRouteList::FindEntry(const Route* route) {
  ScopedLock lock(lock_);
  return FindEntryLocked(route);
}

bool LegRouteList::RemoveEntry(const Route* route) {
  ScopedLock lock(lock_);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [route](const std::unique_ptr<LegRouteEntry>& e) { return e->route == route; });
  if (it == entries_.end()) return false;
  if (current_ == it->get()) current_ = nullptr;
  const std::size_t index = static_cast<std::size_t>(it - entries_.begin());
  // Keeps GetNext on the same upcoming entry: with the cursor at 3, removing index 1 moves it to
  // 2, while removing index 3 leaves it on the follower.
  if (index < cursor_) --cursor_;
  entries_.erase(it);
  return true;
}

bool LegRouteList::ReplaceCurrent(Route* route) {
  std::vector<RouteHolder*> told;
  Route* oldRoute = nullptr;
  if (!ReplaceCurrent(route, &told, &oldRoute)) return false;
  // The inner call has already released the lock, so a holder can call back into the list, for
  // instance to release the old route.
  for (RouteHolder* holder : told) holder->OnRouteSuperseded(oldRoute);
  return true;
}

bool LegRouteList::ReplaceCurrent(Route* route, std::vector<RouteHolder*>* superseded, Route** oldRoute) {
  ScopedLock lock(lock_);
  if (oldRoute != nullptr) *oldRoute = nullptr;
  if (current_ != nullptr) {
    // Setting the current route again changes nothing and returns false, so no holder is told.
    if (current_->route == route) return false;
    if (superseded != nullptr) *superseded = current_->holders;
    current_->superseded = 1;
    if (oldRoute != nullptr) *oldRoute = current_->route;
  }
  entries_.push_back(std::make_unique<LegRouteEntry>(route));
  // The vector owns the entries through pointers, so this address survives its growth.
  current_ = entries_.back().get();
  return true;
}

Route* LegRouteList::AcquireRoute(RouteHolder* holder, bool anyReady) {
  ScopedLock lock(lock_);
  if (current_ == nullptr) return nullptr;
  // Without anyReady the current version is handed out even if it is not calculated yet.
  LegRouteEntry* entry = current_;
  if (anyReady) {
    // The newest version that is ready: a superseded version stays in the list while someone
    // holds it, and the route follower holds the route it follows, so taking the first ready
    // version would hand it its old route again after every recalculation.
    entry = nullptr;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->route != nullptr && (*it)->route->calculated != 0) {
        entry = it->get();
        break;
      }
    }
    if (entry == nullptr) return nullptr;
  }
  ++entry->holderCount;
  // A holder that acquires twice is listed twice and must release twice.
  entry->holders.push_back(holder);
  return entry->route;
}

bool LegRouteList::ReleaseHolder(const Route* route, RouteHolder* holder, bool* releasable) {
  ScopedLock lock(lock_);
  if (releasable != nullptr) *releasable = false;
  LegRouteEntry* entry = FindEntryLocked(route);
  if (entry == nullptr) return false;
  auto it = std::find(entry->holders.begin(), entry->holders.end(), holder);
  // A holder that holds nothing here leaves the count alone: the count must not fall below the
  // holds that are really out.
  if (it != entry->holders.end()) {
    entry->holders.erase(it);
    if (entry->holderCount > 0) --entry->holderCount;
  }
  // Only reports that the last hold on a superseded version is gone; the entry stays until
  // RemoveEntry. The current version is not releasable even with no holders.
  if (releasable != nullptr) *releasable = entry->superseded != 0 && entry->holderCount == 0;
  return true;
}

void LegRouteList::ClearAll() {
  ScopedLock lock(lock_);
  current_ = nullptr;
  // Drops held entries too; a later ReleaseHolder for them finds nothing and returns false.
  entries_.clear();
  cursor_ = 0;
}

bool LegRouteList::IsCurrent(const Route* route) {
  ScopedLock lock(lock_);
  return current_ != nullptr && current_->route == route;
}

Route* LegRouteList::GetCurrentRoute() {
  ScopedLock lock(lock_);
  return current_ != nullptr ? current_->route : nullptr;
}

int LegRouteList::GetCount() {
  ScopedLock lock(lock_);
  return static_cast<int>(entries_.size());
}

bool LegRouteList::GetNext(LegRouteEntry** entry) {
  if (cursor_ >= entries_.size()) {
    if (entry != nullptr) *entry = nullptr;
    return false;
  }
  if (entry != nullptr) *entry = entries_[cursor_].get();
  ++cursor_;
  return true;
}
