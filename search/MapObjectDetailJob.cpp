/*
 * Gathers the points of a link from the map-data server and finds the middle of its length. Start
 * decodes a street reference and passes its first element to StartForLink, which asks for polyline
 * 0; Advance then appends each answer to points_ and asks for the next polyline. GetMidpoint works
 * on the joined list and empties it, so it answers once per run.
 */
#include "search/MapObjectDetailJob.h"

#include <algorithm>

#include "engine/IntegerSquareRoot.h"
#include "search/MapObjectReference.h"

namespace {

// Element-points requests name the polyline by a byte.
constexpr std::uint32_t kMaxPolylines = 256;

std::uint64_t SegmentLength(const MapPoint& a, const MapPoint& b) {
  // Differences of 32-bit coordinates fit 33 bits: their squares are unsigned 64-bit values, and
  // a sum beyond 64 bits (only across the whole coordinate range) is held at the largest value.
  const std::int64_t dx = std::int64_t{b.x} - a.x;
  const std::int64_t dy = std::int64_t{b.y} - a.y;
  const std::uint64_t ax = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
  const std::uint64_t ay = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
  const std::uint64_t sx = ax * ax;
  const std::uint64_t sum = sx + ay * ay;
  // An unsigned sum that wrapped is smaller than either addend, which is how the overflow shows.
  return IntegerSquareRoot64(sum < sx ? ~std::uint64_t{0} : sum);
}

}  // namespace

// Measures the whole line, then walks it again to the segment in which half the length is passed.
// For (0,0), (100,0), (100,300) the total is 400 and half is 200; the second segment brings the
// sum to 400, the ratio is 200/300, and the result is (100,100).
bool PolylineMidpoint(const MapPointList& points, MapPoint& out) {
  if (points.empty()) return false;
  out = points.front();
  std::uint64_t total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += SegmentLength(points[i - 1], points[i]);
  // A single point, or points that all coincide, give the first point.
  if (total == 0) return true;
  const std::uint64_t half = total / 2;
  std::uint64_t sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::uint64_t length = SegmentLength(points[i - 1], points[i]);
    sum += length;
    // A segment of length 0 leaves the sum unchanged and is passed over here, so the division
    // below never meets a zero length.
    if (sum <= half) continue;
    // The point lies sum - half before the segment's end, towards its start.
    const double ratio = static_cast<float>(static_cast<double>(sum - half) / static_cast<double>(length));
    const MapPoint& start = points[i - 1];
    const MapPoint& end = points[i];
    out = end;
    out.x = static_cast<int>(end.x + static_cast<std::int64_t>((static_cast<double>(start.x) - end.x) * ratio));
    out.y = static_cast<int>(end.y + static_cast<std::int64_t>((static_cast<double>(start.y) - end.y) * ratio));
    return true;
  }
  return true;
}

void MapObjectDetailJob::Start(std::uint32_t streetCode, const PartTableEntry& streetEntry, MapDataServer* server) {
  ObjectReference reference;
  if (!DecodeStreetReference(streetEntry, streetCode, reference) || reference.elements.empty()) {
    NavJob::Start(server);
    request_.Withdraw();
    points_.clear();
    SetDone();
    return;
  }
  StartForLink(reference.elements.front(), server);
}

void MapObjectDetailJob::StartForLink(std::uint32_t linkId, MapDataServer* server) {
  NavJob::Start(server);
  request_.Withdraw();
  points_.clear();
  linkId_ = linkId & kLinkIdMask;
  // Stands until the answer for polyline 0 brings the real count.
  polylines_ = 1;
  if (server == nullptr) {
    SetDone();
    return;
  }
  Request(0);
  // Called at once because the answer may already be there; the job can be done before this
  // returns.
  Advance();
}

void MapObjectDetailJob::Request(std::uint32_t polyline) {
  next_ = polyline;
  request_.Send(GetServer(), [&](MapDataServer& s, ServerRequest::Outputs& o, NavJobCallback* callback, int* id) {
    return s.SubmitElementPoints(linkId_, nullptr, nullptr, &o.resultFlag, &o.points, &o.polylineCount,
                                 static_cast<std::uint8_t>(polyline), callback, id, 0, 0);
  });
}

void MapObjectDetailJob::Advance() {
  for (;;) {
    if (request_.IsPending()) {
      SetWaiting();
      return;
    }
    const ServerRequest::Outputs* answer = request_.Answer();
    if (answer == nullptr || answer->resultFlag != 0) {
      // A polyline that cannot be read ends the walk with what was read before it.
      request_.Withdraw();
      SetDone();
      return;
    }
    // Copied before the withdrawal gives up the answer. The step from one polyline's last point to
    // the next one's first counts as a segment in the midpoint.
    if (answer->points != nullptr) points_.insert(points_.end(), answer->points->begin(), answer->points->end());
    // The cap keeps the index within 0 to 255, so the cast to a byte loses nothing. A count of 3
    // leads to requests 0, 1 and 2; a count of 0 ends after the first.
    if (next_ == 0) polylines_ = std::min(answer->polylineCount, kMaxPolylines);
    request_.Withdraw();
    if (next_ + 1 >= polylines_) {
      SetDone();
      return;
    }
    Request(next_ + 1);
  }
}

void MapObjectDetailJob::Step() {
  if (IsWaiting()) Advance();
}

void MapObjectDetailJob::Restart() {
  request_.Withdraw();
  points_.clear();
  SetStarted();
}

bool MapObjectDetailJob::GetMidpoint(GeoCoord& out, MapPoint* mapPoint) {
  MapPoint middle;
  const bool found = PolylineMidpoint(points_, middle);
  points_.clear();
  if (!found) return false;
  out.SetFromMapPoint(middle);
  if (mapPoint != nullptr) *mapPoint = middle;
  return true;
}
