/*
 * Keeps the located part of a traffic message copyable and works out how much of its delay falls
 * on the route. Assignment does the copying and the copy constructor runs through it, with
 * separate steps for the speed summary and the rectangles that can also be called alone. Points
 * and rectangles are owned, so each copy allocates its own; an allocation that fails leaves a null
 * pointer there and the rest of the copy goes on.
 */
#include "traffic/model/TrafficMessageDetail.h"

#include <algorithm>
#include <cstring>
#include <new>

TrafficMessageDetail::TrafficMessageDetail() : blocks(0, 10), routeLinks(0, 10) {
  blocks.InitHashTable(kBlockBuckets, false);
}

// Delegating to the default constructor gives the members their initial values and sets up the
// hash table of blocks before the assignment empties and fills it.
TrafficMessageDetail::TrafficMessageDetail(const TrafficMessageDetail& other) : TrafficMessageDetail() {
  *this = other;
}

TrafficMessageDetail::~TrafficMessageDetail() = default;

void TrafficMessageDetail::CopyName(char (&field)[kNameSize], const char* text) {
  // Zeroing the whole field first removes the tail of a longer old name and supplies the NUL,
  // since at most 63 characters follow: a text of 70 keeps its first 63. The text must not lie
  // inside the field, or it would be wiped before it is read.
  std::memset(field, 0, sizeof(field));
  if (text == nullptr) return;
  const std::size_t n = strnlen(text, kNameSize - 1);
  std::memcpy(field, text, n);
}

namespace {

// A fresh heap copy of the point, or null (also when memory is short).
std::unique_ptr<MapPoint> CopyPoint(const std::unique_ptr<MapPoint>& point) {
  if (point == nullptr) return nullptr;
  return std::unique_ptr<MapPoint>(new (std::nothrow) MapPoint(*point));
}

}  // namespace

TrafficMessageDetail& TrafficMessageDetail::operator=(const TrafficMessageDetail& other) {
  // Needed for correctness, not just speed: the steps below clear names and blocks before reading
  // them from the source.
  if (&other == this) return *this;
  situationKey = other.situationKey;
  maxLength = other.maxLength;
  CopyName(startLocation, other.startLocation);
  CopyName(endLocation, other.endLocation);
  CopyName(startRoad, other.startRoad);
  CopyName(endRoad, other.endRoad);
  CopyName(roadNumber, other.roadNumber);
  onRoute = other.onRoute;
  routeStart = other.routeStart;
  routeEnd = other.routeEnd;
  heading = other.heading;
  length = other.length;
  freeFlowSpeed = other.freeFlowSpeed;
  links.Assign(other.links);
  routeLinks.Assign(other.routeLinks);
  blocks.RemoveAll();
  for (MapPosition pos = other.blocks.GetStartPosition(); pos != nullptr;) {
    std::int32_t key = 0;
    std::int32_t value = 0;
    other.blocks.GetNextAssoc(pos, key, value);
    blocks[key] = value;
  }
  expectedSpeed = other.expectedSpeed;
  delay = other.delay;
  CopySummary(other);
  avoid = other.avoid;
  nearestElement = other.nearestElement;
  rerouteRequested = other.rerouteRequested;
  changedSinceReroute = other.changedSinceReroute;
  // Null here means either that the source has no point or that memory was short, so readers must
  // test the copy's points even when the source had them.
  position = CopyPoint(other.position);
  secondPosition = CopyPoint(other.secondPosition);
  CopyRects(other);
  shapePoints = other.shapePoints;
  lastLink = other.lastLink;
  firstLink = other.firstLink;
  // A copy always claims both end links, whatever the source knew.
  lastLinkSet = 1;
  firstLinkSet = 1;
  return *this;
}

void TrafficMessageDetail::CopySummary(const TrafficMessageDetail& other) {
  if (&other == this) return;
  classValues.Assign(other.classValues);
  speedCap = other.speedCap;
  minSpeed = other.minSpeed;
}

void TrafficMessageDetail::CopyRects(const TrafficMessageDetail& other) {
  // Clearing the list of the same object would destroy the rectangles about to be copied.
  if (&other == this) return;
  rects.clear();
  for (const auto& rect : other.rects) {
    // Null entries are dropped, so positions in the two lists need not match: A, null, B becomes
    // A, B.
    if (rect == nullptr) continue;
    // A rectangle that cannot be allocated stays as a null entry, so both lists keep one entry
    // per copied rectangle.
    rects.emplace_back(new (std::nothrow) IntRect(*rect));
  }
}

std::uint32_t TrafficMessageDetail::EstimateDelay() const {
  if (routeLinks.IsEmpty() || length == 0) return delay;
  // The unknown marker must leave unscaled; half of it would look like a real, very long delay.
  if (delay == kUnknownDelay) return delay;
  std::uint32_t sum = 0;
  for (auto* node = routeLinks.GetHeadPosition(); node != nullptr; node = node->next) {
    sum += static_cast<std::uint32_t>(node->value.second);
  }
  // Capping the sum at length keeps the result from exceeding the stored delay. With links of 300
  // and 700 m, a length of 2000 and a delay of 600, the result is 300; links adding up to 2600
  // give the full 600. Fractions of a second are cut off.
  const std::uint32_t share = std::min(sum, length);
  return static_cast<std::uint32_t>(static_cast<double>(share) / static_cast<double>(length) * static_cast<double>(delay));
}
