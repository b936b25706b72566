// The blocks around the destination (identifier -2): first the blocks of level 0 in the square
// between the destination and the start (kind 4), or all blocks of level 0 when the whole-level
// flag or the widening flag is set (kind 3); then the nearest blocks of every further level
// around the destination; then the blocks of the target links that it does not hold yet. With the
// whole-level flag: all blocks of every level, level by level.
//
// Known on the calculator's side as the target seed component.
#pragma once

#include <cstdint>
#include <vector>

#include "routing/blocks/CachedRouteComponent.h"
#include "routing/blocks/RouteComponentTables.h"

class DestinationAreaComponent : public CachedRouteComponent {
 public:
  static constexpr std::int32_t kId = -2;

  explicit DestinationAreaComponent(RoutingBlockRegistry* registry) : CachedRouteComponent(kId, registry) {}

  // Set before Reset: the destination point (also the query point) and the target links.
  void SetDestination(const MapPoint& destination) { destination_ = destination; }
  void SetTargets(const std::uint32_t* links, std::size_t count);
  const MapPoint& GetDestination() const { return destination_; }
  const std::vector<std::uint32_t>& GetTargets() const { return targets_; }

  void Reset(const RouteOptions* options, bool widening) override;
  bool Next() override;
  // False once the whole-level or the widening flag is set; else true for status 3, and for 4
  // when the options describe a motor vehicle.
  bool ShouldRetry(int status) const override;

  std::int32_t GetLevelCountFor(std::uint32_t level) const { return level < route_component_tables::kLevels ? counts_[level] : 0; }

 private:
  enum Phase : std::int32_t { kFirst = 0, kLevels = 1, kTargets = 2, kWholeLevels = 3, kDone = 4 };
  bool NextTarget();

  MapPoint destination_;
  std::vector<std::uint32_t> targets_;
  std::int32_t counts_[route_component_tables::kLevels] = {};
};
