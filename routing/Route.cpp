/*
 * Answers the engine's questions about one leg from its segments and the vehicle's place on them:
 * distance and time left, points ahead, arrival, traffic ahead, speed limit and names. The
 * segments and sections are filled in first, and the queries then start from position, chiefly
 * currentSegment, shapeIndex and matchedPoint. Bit 1 of a segment's flags marks where the leg
 * ends: such a segment is measured only up to targetPoint in the remaining distance and the leg
 * length. GetRemainingDistance, GetNextShapePoint and ProjectOnCurrentSegment also write to
 * position, so what they leave there shapes later answers.
 */
#include "routing/Route.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/GeoMath.h"
#include "engine/PositionSample.h"
#include "routing/RouteListener.h"
#include "routing/RouteTrafficDetail.h"

namespace {
std::int64_t CmBetween(MapPoint a, MapPoint b) { return a.DistanceCm(b); }

// Sums of lengths run in 64 bits and are saturated here, so a huge sum comes back as INT_MAX,
// which is also the value of kNoDistance, instead of wrapping to a negative distance.
int ClampToInt(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Ground metres between two points as a double: the Mercator distance times the mean cosine.
double GroundMetres(MapPoint a, MapPoint b) {
  // The coordinates are subtracted as doubles, so points far apart cannot overflow an integer.
  // With a cosine of 0.5 at both points, 1000 Mercator units become 500 m.
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy) * (a.GetCosLat() + b.GetCosLat()) * 0.5;
}
}  // namespace

Route::Route(std::int32_t number, RouteListener* l, RwLock* rwLock) : jobNumber(number), listener(l), lock(rwLock) {}

Route::~Route() {
  // Sections go before segments. Left to the members' own destruction, which runs against their
  // declaration order, the segments would go first.
  sections.clear();
  segments.clear();
}

void Route::AddSegment(std::unique_ptr<RouteSegment> segment) {
  // A null is dropped here because the loops over segments dereference each element without a
  // test.
  if (segment) segments.push_back(std::move(segment));
}

int Route::AddSection(std::unique_ptr<RouteSection> section) {
  // A null section is not stored, and -1 tells the caller that there is no index.
  if (!section) return -1;
  sections.push_back(std::move(section));
  return static_cast<int>(sections.size()) - 1;
}

void Route::DeleteSections() { sections.clear(); }

void Route::SetTargetPoint(const MapPoint& point) {
  targetPoint = point;
  targetPoint.GetCosLat();  // cached now, so shared readers never write it
}

void Route::SetReferencePoint(const MapPoint& point) {
  referencePoint = point;
  referencePoint.GetCosLat();
}

void Route::SetNameLimit(std::int32_t index) { nameLimit = std::max(nameLimit, index); }

void Route::TruncateAfter(int a) {
  // Any value below -1 means the same as -1: no segment is kept.
  if (a < -1) a = -1;
  while (static_cast<int>(segments.size()) > a + 1) segments.pop_back();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Relies on sections standing in route order: the first one reaching past a decides, and all
    // behind it go. With sections 0-4, 5-9, 10-12 and a = 7, the first stays, the second is cut to
    // 5-7 and the third is erased; with a = 4 the second is erased too, as it starts after a.
    if (sections[i]->lastSegment <= a) continue;
    if (sections[i]->firstSegment > a) {
      sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i), sections.end());
    } else {
      sections[i]->lastSegment = a;
      sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i) + 1, sections.end());
    }
    return;
  }
}

void Route::RequestSegmentNames(int i) {
  RouteSegment* segment = GetSegmentAt(i);
  if (listener != nullptr && segment != nullptr) listener->LoadSegmentNames(this, i, segment->linkId);
}

RouteSegment* Route::GetNamedSegment(int i) {
  RouteSegment* segment = GetSegmentAt(i);
  if (segment == nullptr) return nullptr;
  if (segment->flags.IsFlag8000()) return segment;
  RequestSegmentNames(i);
  segment = GetSegmentAt(i);  // the listener may have changed the route
  // The listener is asked once per call. If the names are not there when it returns, the result is
  // null and a later call asks again.
  return segment != nullptr && segment->flags.IsFlag8000() ? segment : nullptr;
}

RouteSegment* Route::GetSegmentAt(int i) const {
  if (i < 0 || i >= GetSegmentCount()) return nullptr;
  return segments[static_cast<std::size_t>(i)].get();
}

RouteSection* Route::GetSectionAt(std::int16_t i) const {
  if (i < 0 || i >= GetSectionCount()) return nullptr;
  return sections[static_cast<std::size_t>(i)].get();
}

// Null whenever currentSegment is out of range, for instance on an empty route, so callers test
// the result before using it. The route keeps ownership: the pointer is good only while the
// segment stays in the list.
RouteSegment* Route::Current() const { return GetSegmentAt(position.currentSegment); }

int Route::RestOfCurrent(const RouteSegment& segment) const {
  // The destination segment is driven only as far as the target point, so its geometry beyond that
  // does not count. On other segments shapeIndex must be the edge that matchedPoint lies on.
  if (segment.flags.IsFlag1()) return segment.GetLengthBetween(position.matchedPoint, targetPoint);
  return segment.GetRemainingLength(position.matchedPoint, position.shapeIndex);
}

int Route::GetRemainingDistance(const MapPoint& point) {
  // Cleared first, so that an early return leaves it at 0 and a returned 0 can be told from a
  // measured one.
  position.remainingValid = 0;
  const RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry()) return 0;
  position.remainingValid = 1;
  // The same choice as in RestOfCurrent, but from the caller's point. The edge still comes from
  // position.shapeIndex, so the point has to belong to that edge.
  std::int64_t r = q->flags.IsFlag1() ? q->GetLengthBetween(point, targetPoint)
                                      : q->GetRemainingLength(point, position.shapeIndex);
  const int count = GetSegmentCount();
  // With destinationAhead set, the rest is measured segment by segment, the destination segment
  // only up to the target point.
  if (position.destinationAhead != 0) {
    for (int j = position.currentSegment + 1; j < count; ++j) {
      const RouteSegment& s = *segments[static_cast<std::size_t>(j)];
      r += s.flags.IsFlag1() ? s.GetLengthFromStart(targetPoint) : s.GetLength();
    }
    return ClampToInt(r);
  }
  // Parts of a split link are measured; the first link loaded in one part carries the rest.
  for (int j = position.currentSegment + 1; j < count; ++j) {
    const RouteSegment& s = *segments[static_cast<std::size_t>(j)];
    // remainingDistance already runs from the start of this segment to the end of the leg, so it
    // replaces the rest of the sum. It is a hundredth of the unit of r: with r = 250 and
    // remainingDistance = 12 the result is 250 + 1200 = 1450. The cast comes before the product so
    // that it cannot overflow 32 bits.
    if (s.partCount < 2) return ClampToInt(r + static_cast<std::int64_t>(s.remainingDistance) * 100);
    r += s.GetLength();
  }
  return ClampToInt(r);
}

int Route::GetLegLength() const {
  std::int64_t r = 0;
  for (std::size_t j = 0; j < segments.size(); ++j) {
    const RouteSegment& s = *segments[j];
    if (!s.HasGeometry()) return ClampToInt(r + static_cast<std::int64_t>(s.remainingDistance) * 100);
    // The first segment is the whole link of the start: the leg begins at the start point on it.
    if (s.flags.IsFlag1()) {
      r += j == 0 ? s.GetLengthBetween(referencePoint, targetPoint) : s.GetLengthFromStart(targetPoint);
    } else {
      // The stretch before the start point is taken off the first segment. The floor of 0 keeps a
      // start point measured past the segment's end from shortening the rest of the leg.
      r += j == 0 ? std::max(s.GetLength() - s.GetLengthFromStart(referencePoint), 0) : s.GetLength();
    }
  }
  return ClampToInt(r);
}

int Route::GetRemainingTime() const {
  // Before the first full match there is no position to interpolate from, so the time of the whole
  // leg is given.
  if (matched == 0) return segments.empty() ? 0 : segments.front()->remainingTime;
  const RouteSegment* r = Current();
  if (r == nullptr) return 0;
  const int count = GetSegmentCount();
  // c is the time left at the start of the current link and b the time left at the start of the
  // next one; the result lies between them in proportion to the distance still to go on the link.
  // b stays 0 when nothing follows.
  const int c = r->remainingTime;
  int b = 0;
  int next = position.currentSegment + 1;
  if (next < count) {
    const RouteSegment& s = *segments[static_cast<std::size_t>(next)];
    // When the next segment is a further part of the same split link, all segments with that link
    // id are skipped, so that b comes from the first different link.
    if (r->partCount >= 2 && s.partCount >= 2 && s.partIndex == r->partIndex + 1) {
      while (next < count && segments[static_cast<std::size_t>(next)]->linkId == r->linkId) ++next;
    }
    b = next < count ? segments[static_cast<std::size_t>(next)]->remainingTime : 0;
  }
  std::int64_t d = r->GetRemainingLength(position.matchedPoint, position.shapeIndex);
  // Without a distance on the segment there is nothing to interpolate, and the time at the link's
  // start is returned.
  if (d == kNoDistance) return c;
  std::int64_t e = r->GetLength();
  if (r->partCount > 1) {
    // Interpolate over the whole link: all its parts, and the parts after this one still ahead.
    e = 0;
    // Going back by partIndex reaches the link's first part. With parts of 300, 400 and 500 and
    // 100 left on the middle one, e becomes 1200 and d becomes 100 + 500 = 600, half of the link.
    for (int j = std::max(position.currentSegment - r->partIndex, 0); j < count; ++j) {
      const RouteSegment& part = *segments[static_cast<std::size_t>(j)];
      if (part.linkId != r->linkId) break;
      const int length = part.GetLength();
      e += length;
      if (part.partIndex > r->partIndex) d += length;
    }
  }
  // A link of length 0 would divide by zero below.
  if (e == 0) return c;
  // For c = 10, b = 6, e = 2000 and d = 500 this gives 6 + 500 * 4 / 2000 = 7. The division drops
  // the fraction.
  return ClampToInt(b + d * (c - b) / e);
}

int Route::GetSegmentSeconds(int i) const {
  const RouteSegment* s = GetSegmentAt(i);
  if (s == nullptr) return 0;
  const RouteSegment* next = GetSegmentAt(i + 1);
  // After the last segment no time is left, so its own remaining time is its travel time.
  if (next == nullptr) return s->remainingTime * 60;
  // Remaining times are minutes, so the result moves in steps of 60: 12 followed by 10 gives 120
  // seconds, and two equal values give 0.
  return (s->remainingTime - next->remainingTime) * 60;
}

int Route::GetDistanceToSegmentEnd(int n) const {
  const RouteSegment* q = Current();
  if (matched == 0 || q == nullptr || !q->HasGeometry()) return -1;
  std::int64_t sum = RestOfCurrent(*q);
  // An n past the end is cut to the last segment. An n at or before the current segment skips the
  // loop and gives just the rest of the current one.
  const int last = std::min(n, GetSegmentCount() - 1);
  for (int j = position.currentSegment + 1; j <= last; ++j) sum += segments[static_cast<std::size_t>(j)]->GetLength();
  return ClampToInt(sum);
}

MapPoint Route::GetPointAfterSeconds(int seconds) const {
  const RouteSegment* p = Current();
  if (p == nullptr) return targetPoint;
  std::int64_t a = std::max(seconds, 0);
  const int s = GetSegmentSeconds(position.currentSegment);
  std::int64_t rest = p->HasGeometry() ? p->GetRemainingLength(position.matchedPoint, position.shapeIndex) : 0;
  // kNoDistance is a marker, not a length: used in the product below it would give an enormous
  // time. The current segment then counts as already driven.
  if (rest == kNoDistance) rest = 0;
  const int length = std::max(p->GetLength(), 1);
  // Seconds still needed on the current segment, assuming even speed along it: 300 left of 900 at
  // 120 seconds gives 40. length is at least 1, so the division is defined.
  const std::int64_t d = rest * s / length;
  MapPoint out;
  if (a < d) {
    return p->PointAtFraction(&out, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(std::max(s, 0)))
               ? out
               : targetPoint;
  }
  a -= d;
  for (int i = position.currentSegment + 1; i < GetSegmentCount(); ++i) {
    const int si = GetSegmentSeconds(i);
    // a holds the seconds left over at the start of segment i. With 40 used up on the current
    // segment, 100 asked for and 90 needed here, a is 60 and the point lies 60/90 along. As a is
    // never negative in this loop, a segment of 0 seconds is passed over and never becomes the
    // divisor of the fraction.
    if (a - si < 0) {
      const RouteSegment& seg = *segments[static_cast<std::size_t>(i)];
      return seg.PointAtFraction(&out, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(si)) ? out
                                                                                                      : targetPoint;
    }
    a -= si;
  }
  return targetPoint;
}

bool Route::GetPointAhead(int offset, int steps, MapPoint* out, int* metres) const {
  int walked = 0;
  // Every failure hands out the target point together with the metres walked up to then; walked is
  // captured by reference for that.
  auto fail = [&]() {
    if (out != nullptr) *out = targetPoint;
    if (metres != nullptr) *metres = walked;
    return false;
  };
  const int count = GetSegmentCount();
  int index = position.currentSegment + (offset == 0 ? 1 : offset);
  const RouteSegment* segment = GetSegmentAt(index);
  if (segment == nullptr || !segment->HasGeometry() || segment->shapeCount == 0) return fail();
  // The first step jumps to the segment's last point.
  int point = segment->shapeCount - 1;
  walked += static_cast<int>(CmBetween(segment->shape[0], segment->shape[point]) / 100);
  MapPoint previous = segment->shape[point];
  for (int taken = 1; taken < steps; ++taken) {
    // The first step ended on a last point, so the second one always moves to another segment;
    // from there the walk goes point by point.
    if (point + 1 < segment->shapeCount) {
      ++point;
    } else {
      do {
        // Segments with bit 0x200 are stepped over and add no metres. Running off the end leaves
        // index at count, for which GetSegmentAt returns null and the walk fails.
        ++index;
      } while (index < count && segments[static_cast<std::size_t>(index)]->flags.IsFlag200());
      segment = GetSegmentAt(index);
      if (segment == nullptr || !segment->HasGeometry() || segment->shapeCount == 0) return fail();
      point = 0;
    }
    // Each step is cut to whole metres on its own, so a step of 90 cm adds nothing.
    walked += static_cast<int>(CmBetween(previous, segment->shape[point]) / 100);
    previous = segment->shape[point];
  }
  if (out != nullptr) *out = previous;
  if (metres != nullptr) *metres = walked;
  return true;
}

MapPoint Route::GetNextShapePoint() {
  const RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry() || q->shapeCount < 2) return targetPoint;
  // The clamped index is written back, so the call can change shapeIndex for later queries. The
  // upper bound leaves room for the next point: with 5 points an index of 7 becomes 3, and point 4
  // is returned.
  position.shapeIndex = std::clamp(position.shapeIndex, 0, q->shapeCount - 2);
  return q->shape[position.shapeIndex + 1];
}

MapPoint Route::ProjectOnCurrentSegment(const MapPoint& point) {
  const RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry() || q->shapeCount == 0) return point;
  std::uint8_t edge = 0;
  // The nearest edge has to be found before projecting, because the foot is taken on that edge.
  // Storing it in shapeIndex keeps later lengths and headings on the same edge.
  q->DistanceToPoint(point, &edge, nullptr);
  position.shapeIndex = edge;
  MapPoint foot;
  q->ProjectPosition(&foot, point, edge);
  return foot;
}

std::int16_t Route::GetCurrentHeading() const {
  const RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry()) return RouteSegment::kNoHeading;
  return q->GetHeadingAt(position.shapeIndex);
}

std::int16_t Route::GetBearingToTarget(const PositionSample& sample) const {
  const std::int16_t heading =
      IntPointHeading(sample.mapPosition.x, sample.mapPosition.y, targetPoint.x, targetPoint.y);
  // The sample's heading is subtracted by adding its negative: a target at 30 degrees seen by a
  // vehicle heading 90 gives -60, normalized to 300.
  return NormalizeDegrees(heading, static_cast<std::int16_t>(-sample.heading));
}

int Route::GetDistanceTo(const MapPoint& point) const { return RoundDoubleToInt(GroundMetres(point, targetPoint)); }

bool Route::IsDestinationReached(const MapPoint& point, bool* nearOut) const {
  bool nearTarget = false;
  if (nearOut != nullptr) *nearOut = false;
  const RouteSegment* q = Current();
  if (q == nullptr) return false;
  const int count = GetSegmentCount();
  if (destinationTest != 0 && q->flags.IsFlag1()) nearTarget = true;
  // A leg of three segments whose middle one lies inside a junction: the junction counts as the end.
  if (count == 3 && q->flags.IsFlag200() && segments.back()->flags.IsFlag1() && destinationTest != 0) {
    // This only lets the current segment through to the plain distance test at the end, without
    // the checks on the links that follow it.
    nearTarget = true;
  }
  // Written before any distance is measured, so the caller can learn that the vehicle is on the
  // last stretch even when the result is false.
  if (nearOut != nullptr) *nearOut = nearTarget;
  if (!q->flags.IsFlag1() && !nearTarget) {
    // A route may end with links together shorter than the arrival distance (a few metres across a
    // crossing to a destination on its node): a car standing at the destination may stay matched
    // on the segment before them and never reach the last one. There, within the arrival distance
    // of the route's end, it has arrived as it would on a destination segment of ordinary length,
    // but only when those links hold no turn: a short street turned into at the end is driven into.
    if (!EndsWithinArrivalDistance(position.currentSegment) || !IsWithinArrivalDistance(point)) return false;
    // Arrival here does not depend on destinationTest; only the near answer does.
    if (nearOut != nullptr) *nearOut = destinationTest != 0;
    return true;
  }
  // On the destination segment the distance alone decides, whether or not destinationTest is set.
  return IsWithinArrivalDistance(point);
}

bool Route::EndsWithinArrivalDistance(int from) const {
  const int count = GetSegmentCount();
  // At least one segment must follow from, and the route must really end on a destination segment;
  // a leg still being built does not qualify.
  if (from < 0 || from + 1 >= count || !segments.back()->flags.IsFlag1()) return false;
  // A manoeuvre on segment k is taken at its end: those of the current segment and of every link
  // after it up to the destination segment still lie ahead. A segment whose manoeuvre guidance has
  // not written yet may hold one.
  for (int k = from; k + 1 < count; ++k) {
    const RouteSegment& s = *segments[static_cast<std::size_t>(k)];
    if (!s.flags.IsFlag4000() || s.manoeuvre.isSet != 0) return false;
  }
  int metres = 0;
  // Full lengths are added, the destination segment's included, even where the target lies partway
  // along it. Links of 12 and 20 m pass with 32; 12 and 28 make 40 and fail, since the limit
  // itself is excluded.
  for (int k = from + 1; k < count; ++k) metres += segments[static_cast<std::size_t>(k)]->GetLength();
  return metres < kArrivalDistance;
}

bool Route::IsWithinArrivalDistance(const MapPoint& point) const {
  if (GroundMetres(point, targetPoint) < kArrivalDistance) return true;
  // A destination standing back from its road (a house behind a square, a yard) is reached where
  // the route ends on the road: the foot of the target point on the destination segment.
  const RouteSegment* q = Current();
  // segments.back() needs a route with segments. IsDestinationReached ensures that by returning
  // early when there is no current segment.
  const RouteSegment* end = q != nullptr && q->flags.IsFlag1() ? q : segments.back().get();
  if (!end->flags.IsFlag1() || !end->HasGeometry() || end->shapeCount < 2) return false;
  std::uint8_t edge = 0;
  // It is the target, not the vehicle, that is projected. For a house 60 m back from the road, a
  // car stopped at the foot is 60 m from the target but 0 m from the foot, and so has arrived.
  end->DistanceToPoint(targetPoint, &edge, nullptr);
  MapPoint foot;
  end->ProjectPosition(&foot, targetPoint, edge);
  return GroundMetres(point, foot) < kArrivalDistance;
}

bool Route::CheckTrafficOnRoute(RouteTrafficDetail* detail, int mode) const {
  if (detail == nullptr || Current() == nullptr) return false;
  // Mode 0 collects the links afresh; mode 1 leaves the list alone because it is compared with the
  // route at the end.
  if (mode == 0) detail->ClearAffectedLinks();
  bool result = false;
  bool seen = false;
  std::uint32_t smallest = 0;
  std::uint32_t largest = 0;
  const int count = GetSegmentCount();
  // Scanning starts at the current section and, within it, at the current segment, so links
  // already passed are not found. The lower bound of 0 covers a section index that is not set.
  for (int k = std::max<int>(position.currentSection, 0); k < GetSectionCount(); ++k) {
    const RouteSection& section = *sections[static_cast<std::size_t>(k)];
    // The section key is a coarse filter: the links of a section whose key the message does not
    // list are not looked up at all.
    if (!detail->HasLocationKey(section.key)) continue;
    for (int j = std::max(section.firstSegment, position.currentSegment); j <= section.lastSegment; ++j) {
      // A section may reach past the segments present; the check is then given up with false.
      if (j >= count) return false;
      const RouteSegment& segment = *segments[static_cast<std::size_t>(j)];
      if (detail->HasLink(segment.linkId)) {
        if (mode == 0) detail->AddAffectedLink(segment.linkId, segment.GetLength());
        if (!seen || segment.remainingDistance < smallest) {
          smallest = segment.remainingDistance;
          detail->SetFirstAffectedSegment(j);
        }
        if (!seen || segment.remainingDistance > largest) largest = segment.remainingDistance;
        seen = true;
        if (!detail->IsOnRoute()) result = true;
      }
      // Once set, result stays true, so the distances are written again for each later segment
      // visited and take in affected links found further on.
      if (result) {
        detail->SetOnRoute();
        const std::int64_t farthest = static_cast<std::int64_t>(largest) * 100;
        const std::int64_t nearest = static_cast<std::int64_t>(smallest) * 100;
        // The factor 100 is applied in 64 bits. From 21474837 on, the product no longer fits the
        // 32-bit fields, and -1 for both stands for unknown distances.
        if (farthest > INT_MAX || nearest > INT_MAX) {
          detail->SetRouteDistances(-1, -1);
        } else {
          detail->SetRouteDistances(static_cast<std::int32_t>(farthest), static_cast<std::int32_t>(nearest));
        }
      }
    }
  }
  if (mode != 1 || !result) return result;
  // The affected links must follow the route link by link.
  const int listed = detail->GetAffectedLinkCount();
  if (listed == 0) return false;
  // The search for the first listed link covers the route from its start, not from the vehicle.
  // From there the list must match without a gap: links A, B fit a route X, A, B, Y but not X, A,
  // C, B.
  int k = 0;
  while (k < count && segments[static_cast<std::size_t>(k)]->linkId != detail->GetAffectedLinkAt(0)) ++k;
  if (k >= count) return false;
  for (int i = 1; i < listed; ++i) {
    ++k;
    if (k >= count || segments[static_cast<std::size_t>(k)]->linkId != detail->GetAffectedLinkAt(i)) return false;
  }
  return true;
}

bool Route::CollectPathAhead(int limit, std::vector<RouteSegment*>* list, MapPoint* start, MapPoint* lookPoint,
                             MapPoint* end, int* metres) const {
  RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry() || list == nullptr) return false;
  // Whatever the caller's list held is dropped. The pointers put in remain owned by the route and
  // must not outlive its segments.
  list->clear();
  list->push_back(q);
  MapPoint look;
  MapPoint last;
  std::int64_t m = 0;
  if (q->flags.IsFlag1()) {
    m = q->GetLengthBetween(position.matchedPoint, targetPoint);
    last = look = targetPoint;
    // With 30 m or less to go the look point stays at the target, so it never lies beyond the
    // leg's end.
    if (m > 30) q->FindPointAhead(position.matchedPoint, position.shapeIndex, 30, &look);
  } else {
    m = q->GetRemainingLength(position.matchedPoint, position.shapeIndex);
    const RouteSegment* lastSegment = q;
    const RouteSegment* remembered = nullptr;
    // The limit is tested before a segment is added, and the segment that crosses it counts in
    // full: with a limit of 200, 180 covered and a next segment of 90, metres becomes 270.
    for (int j = position.currentSegment + 1; j < GetSegmentCount() && m < limit; ++j) {
      RouteSegment* s = segments[static_cast<std::size_t>(j)].get();
      if (!s->HasGeometry()) break;
      list->push_back(s);
      lastSegment = s;
      m += s->flags.IsFlag1() ? s->GetLengthFromStart(targetPoint) : s->GetLength();
      if (remembered == nullptr && m >= 31) remembered = s;
      if (s->flags.IsFlag1()) break;  // the leg ends here
    }
    // A path that stops short of the destination ends at its last segment's last point; otherwise,
    // or when that point is not available, it ends at the target.
    if (lastSegment->flags.IsFlag1() || !lastSegment->GetLastPoint(&last)) last = targetPoint;
    look = last;
    if (remembered != nullptr) remembered->FindPointAheadOfStart(30, &look);
  }
  if (start != nullptr) *start = position.matchedPoint;
  if (lookPoint != nullptr) *lookPoint = look;
  if (end != nullptr) *end = last;
  if (metres != nullptr) *metres = ClampToInt(m);
  return true;
}

bool Route::GetCurrentSpeedLimit(int* limit, int* unit) const {
  const RouteSegment* q = Current();
  // An unknown limit leaves both outputs untouched.
  if (q == nullptr || q->speedLimit == RouteSegment::kUnknownSpeedLimit) return false;
  if (limit != nullptr) *limit = q->speedLimit;
  const RouteSection* section = GetSectionAt(position.currentSection);
  if (unit != nullptr) *unit = section != nullptr ? section->speedUnit : 0;
  // Without a section the result is false although limit has already been written and unit set to
  // 0.
  return section != nullptr;
}

std::uint16_t Route::GetCurrentCountryCode() const {
  const RouteSection* section = GetSectionAt(position.currentSection);
  return section != nullptr ? section->countryCode : 0;
}

int Route::GetCurrentSegmentKind() const {
  const RouteSegment* q = Current();
  return q != nullptr ? q->nameData.GetClass() : 7;
}

bool Route::IsCurrentSegmentFlag20() const {
  const RouteSegment* q = Current();
  return q == nullptr || q->flags.IsFlag20();
}

bool Route::IsCurrentSegmentFlag400() const {
  const RouteSegment* q = Current();
  return q != nullptr && q->flags.IsFlag400();
}

bool Route::IsCurrentSegmentFlag1000() const {
  const RouteSegment* q = Current();
  return q != nullptr && q->flags.IsFlag1000();
}

bool Route::IsCurrentSegmentFlag80000() const {
  const RouteSegment* q = Current();
  // Unlike the other flag queries, this one falls back to the first segment, so it can answer
  // before the vehicle has a place on the route.
  if (q == nullptr) q = GetSegmentAt(0);
  return q != nullptr && q->flags.IsFlag80000();
}

bool Route::IsOnLastSegment() const {
  // The highest index alone is not enough: without endFlag the last segment in the list is not
  // taken for the end of the route.
  return !segments.empty() && position.currentSegment == GetSegmentCount() - 1 && endFlag != 0;
}

bool Route::GetCurrentStreetName(char* buffer, int capacity) const {
  const RouteSegment* q = Current();
  // Without loaded names the buffer is left as it was; only names known to hold no own name clear
  // it.
  if (q == nullptr || !q->flags.IsFlag8000()) return false;
  if (!q->nameData.HasOwnName()) {
    if (buffer != nullptr && capacity > 0) std::memset(buffer, 0, static_cast<std::size_t>(capacity));
    return false;
  }
  // A null buffer or a capacity of 0 asks just whether there is a name.
  if (buffer == nullptr || capacity <= 0) return true;
  const std::string& name = q->nameData.ownName;
  // One byte is kept for the terminator: a capacity of 8 takes 7 bytes of a longer name, and a
  // capacity of 1 gives an empty string.
  const std::size_t n = std::min(name.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return true;
}

const std::vector<GuidanceTextItem>* Route::GetCurrentNameRecord() {
  // GetNamedSegment may call the listener, which can change the route, so segment pointers fetched
  // earlier should be fetched again. The returned list belongs to the segment and lasts no longer
  // than it does.
  const RouteSegment* q = GetNamedSegment(position.currentSegment);
  return q != nullptr ? &q->nameData.GetSigns() : nullptr;
}

const std::vector<GuidanceNameItem>* Route::GetCurrentSegmentData() {
  const RouteSegment* q = GetNamedSegment(position.currentSegment);
  return q != nullptr ? &q->nameData.GetNames() : nullptr;
}
