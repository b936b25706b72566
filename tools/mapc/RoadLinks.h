// Splits the roads of a RoadNetwork into links: the pieces between junctions (nodes that more than
// one road end or road point uses), which become the elements of the map blocks. A link also ends
// where it would hold too many points for one polyline, and a closed loop is cut in two so that no
// link starts and ends at the same node. Segments longer than kMaxSegment get points on the
// straight line between, so that distance arithmetic in 16-bit block units stays valid.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "tools/mapc/RoadNetwork.h"

// A view of a link's points: where they start and how many there are, in 12 bytes where a span
// takes 16 (a link has at most kMaxLinkDeltaSteps + 1 points).
#pragma pack(push, 4)
class LinkPoints {
 public:
  LinkPoints() = default;
  LinkPoints(std::span<const NetworkPoint> points)  // NOLINT(google-explicit-constructor)
      : data_(points.data()), size_(static_cast<std::uint16_t>(points.size())) {}
  operator std::span<const NetworkPoint>() const { return {data_, size_}; }  // NOLINT(google-explicit-constructor)

  const NetworkPoint* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const NetworkPoint* begin() const { return data_; }
  const NetworkPoint* end() const { return data_ + size_; }
  const NetworkPoint& operator[](std::size_t i) const { return data_[i]; }
  const NetworkPoint& front() const { return data_[0]; }
  const NetworkPoint& back() const { return data_[size_ - 1]; }

 private:
  const NetworkPoint* data_ = nullptr;
  std::uint16_t size_ = 0;
};
#pragma pack(pop)

// A country has millions of them: the members are laid out without padding between them (32
// bytes), and the points of every link lie in one array (RoadLinkPoints) that the links view,
// rather than in an allocation of their own per link.
struct RoadLink {
  std::uint32_t road = 0;       // index into RoadNetwork::roads
  std::uint32_t firstNode = 0;  // RoadNetwork::nodes indexes of its end points
  std::uint32_t lastNode = 0;
  LinkPoints points;            // first to last, map units
  // Metres on the ground: a link spans at most kMaxLinkDeltaSteps steps of 127 map units and one
  // more segment of at most kMaxSegment, well below 65 km.
  std::uint16_t length = 0;
  // The code pair of a named link inside a place (the "places" stage): the place's record and the
  // part table entry of its street there; record 0 = none.
  std::uint16_t cityRecord = 0;
  std::uint16_t partTableIndex = 0;
  std::uint8_t country = 0;
};
static_assert(sizeof(RoadLink) == 32);

std::ostream& operator<<(std::ostream& os, const RoadLink& link);

constexpr std::int32_t kMaxSegment = 8000;          // map units
constexpr std::uint32_t kMaxLinkDeltaSteps = 200;   // byte deltas of one polyline (at step 1)

// The points of every link, first link first; the links view it, so it lives as long as they do and
// never grows once they were made.
using RoadLinkPoints = std::vector<NetworkPoint>;

// Cut points inside a road (long pieces, loops) become junctions; cuts on a long straight segment
// add nodes to the network. points receives the links' points.
std::vector<RoadLink> BuildRoadLinks(RoadNetwork& network, RoadLinkPoints& points);

// Metres on the ground of a polyline in map units.
std::uint32_t GroundLength(const std::vector<MapPoint>& points);
