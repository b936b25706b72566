/*
 * Stores the lanes in one fixed order and marks the observable changed only where the count or an
 * item differs.
 */
#include "mapview/GpsStatusObservable.h"

#include <algorithm>
#include <ostream>
#include <tuple>

// The unary plus makes each byte an int, so it prints as a number and not as a character.
std::ostream& operator<<(std::ostream& os, const LaneItem& item) {
  return os << "(" << +item.lane << "," << +item.direction << "," << +item.code << ")";
}

void GpsStatusObservable::SetLanes(const std::vector<LaneItem>& lanes) {
  if (lanes.size() < 2) {
    ClearLanes();
    return;
  }
  // Sorted before comparing: the same lanes sent again in the engine's order change nothing and
  // wake nobody.
  std::vector<LaneItem> sorted(lanes);
  std::sort(sorted.begin(), sorted.end(), [](const LaneItem& a, const LaneItem& b) {
    return std::tie(a.lane, a.direction, a.code) > std::tie(b.lane, b.direction, b.code);
  });
  // The list only grows: when two lanes follow four, items 2 and 3 keep old values and only the
  // lane count excludes them.
  if (lanes_.size() < sorted.size()) lanes_.resize(sorted.size());
  Change(laneCount_, static_cast<std::uint16_t>(sorted.size()));
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!(lanes_[i] == sorted[i])) {
      lanes_[i] = sorted[i];
      SetChanged(true);
    }
  }
}
