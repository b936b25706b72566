// The queued calculation requests of one priority slot of the route calculation service, first
// in, first out; and the request record itself.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>

#include "engine/MapPoint.h"
#include "routing/calc/RouteCalcJob.h"

class RouteCalcRequest {
 public:
  RouteCalcRequest() = default;
  virtual ~RouteCalcRequest() = default;
  // Zeroes every field; the priority goes back to 5.
  void Clear() { *this = RouteCalcRequest(); }

  std::int32_t id = 0;
  std::int32_t priority = 5;
  std::uint8_t recalculation = 0;
  MapPoint from;
  MapPoint to;
  std::int32_t calcType = 0;
  WaypointLinks waypointLinks;
  const RouteOptions* options = nullptr;
  RouteCalcProgressListener* progressListener = nullptr;
  RouteCalcResultListener* resultListener = nullptr;
  RouteCalcPointSource* pointSource = nullptr;
};

std::ostream& operator<<(std::ostream& os, const RouteCalcRequest& r);

class RouteCalculationSlot {
 public:
  explicit RouteCalculationSlot(std::uint8_t index) : index_(index) {}
  virtual ~RouteCalculationSlot() = default;

  void Append(RouteCalcRequest* request) { requests_.push_back(request); }
  // The head, removed when asked; null when empty.
  RouteCalcRequest* TakeFirst(bool remove);
  RouteCalcRequest* Find(std::int32_t id) const;
  RouteCalcRequest* FindAndRemove(std::int32_t id);
  int Count() const { return static_cast<int>(requests_.size()); }
  // Drops every entry; the requests themselves are not destroyed.
  void Clear() { requests_.clear(); }
  std::uint8_t GetIndex() const { return index_; }

  // The slot of a priority: 0 -> 0, 2 and 3 -> 1, 1 -> 2, anything else -> 3.
  static int SlotIndexForPriority(int priority);

 private:
  std::uint8_t index_;
  std::list<RouteCalcRequest*> requests_;
};
