// The versions of one route leg's route that somebody still holds. When a rebuilt or recalculated
// route replaces the current one, the old version stays alive, flagged superseded, until its last
// holder gives it back; then the leg removes its entry and deletes the route.
//
// Entries do not own their routes: the leg deletes a route after removing its entry. Every
// operation runs under the list's lock when the leg gave one; holders are called with the lock
// released.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Lockable;
class Route;

// Whatever holds a route version (the guidance snapshot updater, the route list screens, ...).
class RouteHolder {
 public:
  virtual ~RouteHolder() = default;
  // The leg dropped every version (the held route is about to be deleted).
  virtual void OnRouteRemoved(Route* route) = 0;
  // A newer version became current; the held one stays until it is given back.
  virtual void OnRouteSuperseded(Route* oldRoute) = 0;
  virtual void OnRouteComplete(Route* route) = 0;
  virtual void OnRouteDeleted(Route* route) = 0;
};

// One route version and its holders.
class LegRouteEntry {
 public:
  explicit LegRouteEntry(Route* route) : route(route) {}
  virtual ~LegRouteEntry() = default;
  LegRouteEntry(const LegRouteEntry&) = delete;
  LegRouteEntry& operator=(const LegRouteEntry&) = delete;

  int holderCount = 0;
  std::uint8_t superseded = 0;
  std::vector<RouteHolder*> holders;  // one element per hold (a holder may hold twice)
  Route* route;
};

class LegRouteList {
 public:
  // lock: the leg's (not owned; may be null).
  explicit LegRouteList(Lockable* lock = nullptr) : lock_(lock) {}
  virtual ~LegRouteList();
  LegRouteList(const LegRouteList&) = delete;
  LegRouteList& operator=(const LegRouteList&) = delete;

  void SetLock(Lockable* lock) { lock_ = lock; }

  // The entry that holds the route; null when none.
  LegRouteEntry* FindEntry(const Route* route);
  // Removes and deletes the route's entry (not the route); true when there was one.
  bool RemoveEntry(const Route* route);
  // Makes the route current in a new entry. The entry current so far is flagged superseded and
  // its holders are told (OnRouteSuperseded, after the lock is released). False when the route
  // already is current (nothing changes, no holder is told).
  bool ReplaceCurrent(Route* route);
  // The same, handing back the holders to tell and the route they held instead of telling them
  // (a caller that holds locks of its own tells them after releasing those).
  bool ReplaceCurrent(Route* route, std::vector<RouteHolder*>* superseded, Route** oldRoute);
  // Adds the holder to an entry and returns its route: with anyReady the newest entry whose route
  // is ready (calculated), else the current entry. Null without a current entry, and with
  // anyReady while no version is ready.
  Route* AcquireRoute(RouteHolder* holder, bool anyReady);
  // Removes one hold of the holder from the route's entry. False when the route has no entry;
  // otherwise releasable tells whether the entry is superseded and no longer held (the leg then
  // removes the entry and deletes the route).
  bool ReleaseHolder(const Route* route, RouteHolder* holder, bool* releasable);
  // No current entry; every entry deleted (the routes are not).
  void ClearAll();
  bool IsCurrent(const Route* route);
  Route* GetCurrentRoute();
  int GetCount();

  // Walks the entries in list order: BeginIteration, then GetNext until it answers false. Not
  // guarded: the leg walks under its own lock.
  void BeginIteration() { cursor_ = 0; }
  bool GetNext(LegRouteEntry** entry);

 private:
  LegRouteEntry* FindEntryLocked(const Route* route) const;

  LegRouteEntry* current_ = nullptr;
  Lockable* lock_;
  std::vector<std::unique_ptr<LegRouteEntry>> entries_;
  std::size_t cursor_ = 0;
};
