// The street a hit of a street index stands for: the part table entry and street code its leaf
// names (through the index's city table, for the own index of a record of part keys through the
// member city's index of its child map), then the street's first main name (MapObjectNameJob) and
// the midpoint of its first link (MapObjectDetailJob), one request after the other.
//
// Threads: as the two jobs: the server's worker only marks an answer and wakes the listener; the
// owner steps the node on its own thread until it is done, without spinning in between.
#pragma once

#include <cstdint>

#include "engine/GeoCoord.h"
#include "engine/NavString.h"
#include "search/MapObjectDetailJob.h"
#include "search/CityRecord.h"
#include "search/MapObjectNameJob.h"

class NameIndex;
struct LeafEntry;

class NameResultNode : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // Told on the server's worker when an answer has come (both requests).
  void SetListener(NavJobCallback* listener, std::uintptr_t value);

  // The leaf entry of a hit of the index (the top index of the hit's source tree); done at once
  // and empty when the index cannot name its street.
  void Start(const NameIndex& index, const LeafEntry& leaf, MapDataServer* server);
  void Step() override;
  // Withdraws the pending request; state 1.
  void Restart() override;

  bool IsEmpty() const { return empty_; }
  // The street's first main name; false until done, and for an empty node.
  bool GetName(NavString& out) const;
  // The midpoint of the street's first link; false when none was read.
  bool GetMidpoint(GeoCoord& out, MapPoint* mapPoint = nullptr);

 private:
  MapObjectNameJob names_;
  MapObjectDetailJob detail_;
  PartTableEntry entry_;
  std::uint32_t streetCode_ = 0;
  bool empty_ = false;
};
