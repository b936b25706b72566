// A traffic message's detail as the route's traffic test sees it: the location set is the set of
// map blocks of the message's links, the affected links are its route links, the first affected
// segment its nearest route element, and the two route distances its routeStart and routeEnd.
#pragma once

#include <cstdint>

#include "routing/RouteTrafficDetail.h"

class TrafficMessageDetail;

class TrafficDetailOnRoute : public RouteTrafficDetail {
 public:
  explicit TrafficDetailOnRoute(TrafficMessageDetail& detail) : detail_(detail) {}

  bool HasLocationKey(std::int32_t key) const override;
  bool HasLink(std::uint32_t linkId) const override;
  void ClearAffectedLinks() override;
  void AddAffectedLink(std::uint32_t linkId, std::int32_t metres) override;
  int GetAffectedLinkCount() const override;
  std::uint32_t GetAffectedLinkAt(int index) const override;
  void SetFirstAffectedSegment(std::int32_t segmentIndex) override;
  bool IsOnRoute() const override;
  void SetOnRoute() override;
  void SetRouteDistances(std::int32_t farthest, std::int32_t nearest) override;

 private:
  TrafficMessageDetail& detail_;
};
