// The blocks around one traffic area (identifier 0): for each of the area's rectangles the blocks
// of level 0 and of every further traffic level below the level count that meet it, then the
// blocks of the area's links that it does not hold yet.
//
// Known on the calculator's side as the traffic stretch component, built from a traffic link
// record's centre, areas and links.
#pragma once

#include <cstdint>
#include <vector>

#include "routing/blocks/CachedRouteComponent.h"

class TrafficAreaComponent : public CachedRouteComponent {
 public:
  static constexpr std::int32_t kId = 0;
  static constexpr int kCacheBlocks = 20;

  TrafficAreaComponent(const MapPoint& centre, std::vector<IntRect> areas, std::vector<std::uint32_t> links,
                       RoutingBlockRegistry* registry);

  void Reset(const RouteOptions* options, bool widening) override;
  bool Next() override;

  const MapPoint& GetCentre() const { return centre_; }
  const std::vector<IntRect>& GetAreas() const { return areas_; }
  const std::vector<std::uint32_t>& GetLinks() const { return links_; }

 private:
  enum Phase : std::int32_t { kAreas = 0, kLinks = 1, kDone = 2 };
  bool EnterLinks();

  MapPoint centre_;
  std::vector<IntRect> areas_;
  std::vector<std::uint32_t> links_;
};
