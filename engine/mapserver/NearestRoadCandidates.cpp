/*
 * Ranks the road segments found near a position and picks the one that fits best. Insert keeps a
 * short list sorted by ascending score, and Choose then weighs each entry's score against how far
 * its segment's heading, from PolylineHeading, is off the wanted one. The direction class stored
 * with an entry decides whether it may be matched against its drawing order.
 */
#include "engine/mapserver/NearestRoadCandidates.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const PolylinePoint& p) { return os << "(" << p.x << "," << p.y << ")"; }

int PolylineHeading(const PolylinePoint* points, std::uint32_t count, std::uint32_t segment) {
  if (points == nullptr || segment + 1 >= count) return NearestRoadCandidates::kNoHeading;
  const double dx = static_cast<double>(points[segment + 1].x) - points[segment].x;
  const double dy = static_cast<double>(points[segment + 1].y) - points[segment].y;
  if (dx == 0.0 && dy == 0.0) return NearestRoadCandidates::kNoHeading;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0) return NearestRoadCandidates::kNoHeading;
  const double c = std::clamp(dy / length, -0.99999, 0.99999);
  int heading = static_cast<int>(std::acos(c) * 180.0 / std::numbers::pi + 0.5);
  // acos covers just 0 to 180, so westward segments are mirrored: dx -1, dy 0 gives 90, then 270.
  if (dx < 0.0) heading = 360 - heading;
  // A segment a hair west of north rounds to 360, which is north again.
  return heading % 360;
}

// The low seven bits stand for travel against the drawing order, the next seven for travel along
// it; 0x0080 gives 1.
std::uint8_t DirectionClass(std::uint16_t w1) {
  const bool against = (w1 & 0x7F) != 0;
  const bool along = ((w1 >> 7) & 0x7F) != 0;
  if (along && against) return 3;
  if (against) return 2;
  if (along) return 1;
  return 0;
}

void NearestRoadCandidates::Insert(int score, const PolylinePoint* points, std::uint32_t count, std::uint32_t linkId,
                                   std::uint32_t segmentIndex, std::uint8_t directionClass) {
  std::uint32_t at = 0;
  while (at < count_ && score_[at] < score) ++at;
  if (at >= kCapacity) return;
  // With a full list the shift overwrites the last, worst entry.
  const std::uint32_t last = std::min(count_, kCapacity - 1);
  for (std::uint32_t i = last; i > at; --i) {
    score_[i] = score_[i - 1];
    linkId_[i] = linkId_[i - 1];
    segment_[i] = segment_[i - 1];
    polyline_[i].swap(polyline_[i - 1]);
    directionClass_[i] = directionClass_[i - 1];
  }
  score_[at] = score;
  linkId_[at] = linkId;
  segment_[at] = segmentIndex;
  polyline_[at].assign(points, points + count);
  directionClass_[at] = directionClass;
  if (count_ < kCapacity) ++count_;
  // The threshold follows the worst kept score, but not before the list is full.
  if (count_ == kCapacity) threshold_ = score_[kCapacity - 1];
}

bool NearestRoadCandidates::Choose(int heading, Choice& choice) const {
  if (count_ == 0) return false;
  if (heading == kNoHeading) {
    choice = {linkId_[0], static_cast<std::uint8_t>(segment_[0]), score_[0], directionClass_[0] == 2};
    return true;
  }
  heading = ((heading % 360) + 360) % 360;
  const auto difference = [heading](int h) {
    const int d = ((h - heading) % 360 + 360) % 360;
    // Takes the shorter way round: 350 against 10 gives 340, hence 20.
    return std::min(d, 360 - d);
  };
  long long best = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const std::vector<PolylinePoint>& points = polyline_[i];
    const int h = PolylineHeading(points.data(), static_cast<std::uint32_t>(points.size()), segment_[i]);
    const std::uint8_t cls = directionClass_[i];
    bool reverse = false;
    int f = 0;
    if (h == kNoHeading) {
      // A segment without direction says nothing about the heading; only the element's one-way
      // rule turns it around.
      reverse = cls == 2;
    } else {
      f = difference(h);
      // Class 3 with a difference of 150 is turned around and counts as 30; class 1 is never
      // turned.
      if (cls == 2 || ((cls == 0 || cls == 3) && f > 90)) {
        f = difference((h + 180) % 360);
        reverse = true;
      }
    }
    // Two degrees cost one unit of score: 10 with 60 degrees off makes 40 and loses to 25 with 10
    // off, which makes 30.
    const long long value = static_cast<long long>(score_[i]) + f / 2;
    if (i == 0 || value < best) {
      best = value;
      choice = {linkId_[i], static_cast<std::uint8_t>(segment_[i]), score_[i], reverse};
    }
  }
  return true;
}
