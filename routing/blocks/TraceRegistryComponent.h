// The blocks around the route trace's points (identifier 1000), for the route trace registry's
// first group: the nearest blocks of every level around the first point (level 0 first), then,
// for motor vehicles, the nearest blocks of every level around each further point. Its queries
// are run by the trace block collector; it holds no blocks itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "routing/blocks/RouteComponentBase.h"
#include "routing/blocks/RouteComponentTables.h"

class TraceRegistryComponent : public RouteComponentBase {
 public:
  static constexpr std::int32_t kId = 1000;

  explicit TraceRegistryComponent(RoutingBlockRegistry* registry) : RouteComponentBase(kId, registry) {}

  void SetPoints(std::vector<MapPoint> points) { points_ = std::move(points); }
  const std::vector<MapPoint>& GetPoints() const { return points_; }

  void Reset(const RouteOptions* options, bool widening) override;
  bool Next() override;

  // Room for the blocks the sequence may find: over the levels in use, the count around the first
  // point plus the number of points times the count around further points.
  int GetExpectedBlocks() const { return expected_; }
  bool IsMotorVehicle() const { return motor_; }

 private:
  enum Phase : std::int32_t { kFirst = 0, kFurther = 1, kDone = 2 };

  std::vector<MapPoint> points_;
  std::int32_t firstCounts_[route_component_tables::kLevels] = {};
  std::int32_t furtherCounts_[route_component_tables::kLevels] = {};
  int expected_ = 0;
  bool motor_ = true;
};
