// What the route's traffic test needs of a traffic message's detail record. The traffic model
// sits above route calculation, so it hands the route its detail through this interface.
#pragma once

#include <cstdint>

class RouteTrafficDetail {
 public:
  virtual ~RouteTrafficDetail() = default;
  // Whether a section key (the map block of a run of segments) is in the message's location set.
  virtual bool HasLocationKey(std::int32_t key) const = 0;
  // Whether the link id is in the message's link list.
  virtual bool HasLink(std::uint32_t linkId) const = 0;
  // The affected-link list: (link id, length in metres) pairs.
  virtual void ClearAffectedLinks() = 0;
  virtual void AddAffectedLink(std::uint32_t linkId, std::int32_t metres) = 0;
  virtual int GetAffectedLinkCount() const = 0;
  virtual std::uint32_t GetAffectedLinkAt(int index) const = 0;
  virtual void SetFirstAffectedSegment(std::int32_t segmentIndex) = 0;
  virtual bool IsOnRoute() const = 0;
  virtual void SetOnRoute() = 0;
  // Metres from the farthest and from the nearest affected link to the end of the leg; -1 unknown.
  virtual void SetRouteDistances(std::int32_t farthest, std::int32_t nearest) = 0;
};
