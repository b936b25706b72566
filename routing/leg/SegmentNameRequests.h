// The name requests of a route leg. Route readers ask for segment names while they hold the route's
// lock shared (Route::GetNamedSegment), so this bookkeeping has a small lock of its own that is
// taken after the route's lock and never held while the route's lock is taken. Answers are only
// collected here: the leg writes them into the route under the route's exclusive lock, since
// other readers may be reading the same segments meanwhile.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/NavJob.h"
#include "routing/leg/SegmentNameRecord.h"

class LegMapAccess;
class Lockable;
class Route;

class SegmentNameRequests {
 public:
  static constexpr int kMaxPending = 45;

  // One request: the segment, the route it was made for and the map's answer.
  struct Answer {
    int id = -1;
    int failed = 0;
    SegmentNameRecord record;
    int segmentIndex = -1;
    int routeId = 0;
    bool done = false;
  };

  SegmentNameRequests() = default;
  ~SegmentNameRequests();
  SegmentNameRequests(const SegmentNameRequests&) = delete;
  SegmentNameRequests& operator=(const SegmentNameRequests&) = delete;

  // Not owned; null leaves the bookkeeping unguarded.
  void SetLock(Lockable* lock) { lock_ = lock; }
  // The route whose names may be asked for (null: none), its id and the map access. Requests made
  // for another route are withdrawn at the map.
  void SetRoute(const Route* route, int routeId, LegMapAccess* map);
  // Asks the map for the names of segment index of the route, unless the route is not the one set,
  // the segment is missing or named already, it was asked for already or kMaxPending requests are
  // out. The caller holds the route's lock (shared at least).
  void Request(const Route* route, int index, NavJobCallback* callback, std::uintptr_t tag);
  // A pending request ended; value is the one handed to the map. False when it is not known (it
  // was withdrawn meanwhile).
  bool OnDone(std::uintptr_t value);
  // Hands over the answers that are there, oldest first.
  std::vector<std::unique_ptr<Answer>> TakeFinished();
  // Withdraws every request.
  void Clear();
  int GetPendingCount();

 private:
  void ClearLocked(bool finishAtMap);

  Lockable* lock_ = nullptr;
  const Route* route_ = nullptr;
  int routeId_ = 0;
  LegMapAccess* map_ = nullptr;
  int pending_ = 0;
  std::uintptr_t serial_ = 0;
  std::map<std::uintptr_t, std::unique_ptr<Answer>> requests_;
};
