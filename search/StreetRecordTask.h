// Turns one street of a place's part table into a route point: its name, the middle of its first
// link, the areas between the entry's part and its place, the entry's postcode and a map
// reference to the street's first link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "engine/RoutePoint.h"
#include "search/CityAreaWalkTask.h"
#include "search/CityRecord.h"
#include "search/MapObjectDetailJob.h"
#include "search/MapObjectNameJob.h"
#include "search/MapReferenceCollector.h"

class StreetRecordTask : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // streetEntry: the part table entry (held by the caller while the task runs); countryEntry: the
  // map country entry of the file, whose first byte is the map country code.
  void Start(std::uint32_t streetCode, const PartTableEntry& streetEntry, int fileIndex,
             const std::uint8_t* countryEntry, MapDataServer* server);
  void Step() override;
  void Restart() override;
  void SetListener(NavJobCallback* listener, std::uintptr_t value);

  // After state 12: the point (null when the reference holds no street); the caller may take it.
  RoutePoint* GetRoutePoint() const { return point_.get(); }
  std::unique_ptr<RoutePoint> TakeRoutePoint() { return std::move(point_); }
  // The other names the area walk met.
  const std::vector<std::string>& GetNames() const { return walk_.GetOtherNames(); }

 private:
  void Finish();

  PartTableEntry entry_{nullptr, 0};
  std::uint32_t code_ = 0;
  std::uint8_t countryCode_ = 0;
  bool started_ = false;
  std::unique_ptr<RoutePoint> point_;
  MapObjectNameJob name_;
  MapObjectDetailJob detail_;
  CityAreaWalkTask walk_;
  MapReferenceCollector references_;
};
