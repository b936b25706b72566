// Placing a position sample on the route: the full search over the sections near the position,
// the quick distance and heading tests against the current segment, and the step forward through
// a manoeuvre. Callers hold the route's lock.
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "engine/GeoMath.h"
#include "engine/PositionSample.h"
#include "routing/GuidanceTables.h"
#include "routing/Route.h"

namespace {

constexpr int kNoDistance = 0x7FFFFFFF;
constexpr int kNearMargin = 200;       // map units around a section's rectangle in the first pass
constexpr int kSectorHalfWidth = 55;   // degrees either side of an edge heading
constexpr int kSectorInset = 5;        // degrees inside the sector ends that must be covered
constexpr int kLookAhead = 75;         // metres of edges that weigh the heading in the advance
constexpr int kCandidateWindow = 76;   // metres of following segments offered to the advance
constexpr int kGapUnitCm = 140;        // a gap counts in units of 1.4 m
// Driven past the end of the current segment: so many metres from its end, ahead of its last edge,
// and from the route after it (as far along it as the car is from the end, and kPastEndLookMetres
// more). Far more than the position noise, and soon enough that a missed turn is not shown ahead
// for seconds.
constexpr double kPastEndMetres = 25.0;
constexpr double kPastEndLookMetres = 100.0;
// A change of course above this where the current segment ends turns back.
constexpr int kTurnBackDegrees = 150;

// Difference of two headings folded to 0..180.
int HeadingDifference(int a, int b) {
  int d = (a - b) % 360;
  if (d < 0) d += 360;
  return d > 180 ? 360 - d : d;
}

std::int16_t Degrees(int a, int b) {
  return NormalizeDegrees(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
}

bool SameSectorCovered(std::int16_t sectorMin, std::int16_t sectorMax, std::int16_t angle) {
  return IsAngleBetween(Degrees(sectorMin, kSectorInset), Degrees(sectorMax, -kSectorInset), angle);
}

}  // namespace

bool Route::MatchPosition(const PositionSample& sample, MapPoint* matchedOut, int* distanceOut) {
  candidates.Clear();
  int best = kNoDistance;
  matched = 1;
  // Where the car was on the route: a search that places it nowhere leaves it there. The route's
  // first segment would name the road where the route begins, maybe kilometres away, as the road
  // the car is on, and measure the way back to the route from there.
  const std::int32_t lastSegment = position.currentSegment;
  const std::int16_t lastSection = position.currentSection;
  const std::int32_t lastShape = position.shapeIndex;
  position.candidateUsed = 0;
  const MapPoint& at = sample.mapPosition;
  const int segmentCount = GetSegmentCount();
  MapPoint foot = at;
  int found = kNoDistance;

  // Looks at every segment of section s; with candidates, the near ones go into the list.
  auto searchSection = [&](int s, bool withCandidates, bool stopAtZero) -> bool {
    const RouteSection& section = *sections[static_cast<std::size_t>(s)];
    for (int j = section.firstSegment; j <= section.lastSegment && j < segmentCount; ++j) {
      if (j < 0) continue;
      RouteSegment* segment = segments[static_cast<std::size_t>(j)].get();
      if (!segment->HasGeometry()) continue;
      std::uint8_t edge = 0;
      bool past = false;
      const int d = segment->DistanceToPosition(sample, &edge, &past);
      if (d > candidates.GetWorst()) continue;
      if (withCandidates) candidates.Offer(d, segment, j, edge, static_cast<std::int16_t>(s));
      if (d <= best) {
        best = d;
        position.currentSegment = j;
        position.shapeIndex = edge;
        segment->ProjectPosition(&foot, at, edge);
        found = d;
        if (stopAtZero && d == 0) {
          position.currentSection = static_cast<std::int16_t>(s);
          return true;
        }
      }
    }
    return false;
  };

  // Two passes over the sections: first those within the near margin, then the others within
  // the best distance found (none when nothing was found).
  bool anySearched = false;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && best == kNoDistance) break;
    const int margin = pass == 0 ? kNearMargin : best;
    for (int s = 0; s < GetSectionCount(); ++s) {
      RouteSection& section = *sections[static_cast<std::size_t>(s)];
      if (pass == 1 && section.searched != 0) continue;
      if (!section.bounds.ContainsPointWithMargin(at.x, at.y, margin)) {
        section.searched = 0;
        continue;
      }
      section.searched = 1;
      anySearched = true;
      searchSection(s, true, false);
    }
  }

  // Far from every rectangle: search the sections whose centres are about as near as the nearest
  // one, and take only a segment the position lies on.
  if (!anySearched && GetSectionCount() > 0) {
    double nearest = -1.0;
    std::vector<double> squared(static_cast<std::size_t>(GetSectionCount()));
    for (int s = 0; s < GetSectionCount(); ++s) {
      const IntRect& r = sections[static_cast<std::size_t>(s)]->bounds;
      const double dx = r.CenterX() - at.x;
      const double dy = r.CenterY() - at.y;
      squared[static_cast<std::size_t>(s)] = dx * dx + dy * dy;
      if (nearest < 0.0 || squared[static_cast<std::size_t>(s)] < nearest) nearest = squared[static_cast<std::size_t>(s)];
    }
    const double reach = 10000.0 / std::cos(sample.position.latitude * geo::kDegToRad) + 200.0;
    for (int s = 0; s < GetSectionCount(); ++s) {
      if (squared[static_cast<std::size_t>(s)] > nearest + reach * reach) continue;
      if (searchSection(s, false, true)) {
        position.matchedPoint = foot;
        if (matchedOut != nullptr) *matchedOut = foot;
        if (distanceOut != nullptr) *distanceOut = found;
        return true;
      }
    }
  }

  if (candidates.GetCount() == 0) {
    if (distanceOut != nullptr) *distanceOut = 0;
    position.currentSegment = lastSegment;
    position.currentSection = lastSection;
    position.shapeIndex = lastShape;
    position.matchedPoint = at;
    if (matchedOut != nullptr) *matchedOut = at;
    return false;
  }

  position.candidateUsed = 1;
  std::int32_t segmentIndex = 0;
  std::uint8_t edge = 0;
  std::int32_t chosenDistance = 0;
  std::int16_t sectionIndex = 0;
  candidates.SelectBest(sample.heading, &segmentIndex, &edge, &chosenDistance, &sectionIndex);
  position.currentSegment = segmentIndex;
  position.shapeIndex = edge;
  position.currentSection = sectionIndex;
  GetSegmentAt(segmentIndex)->ProjectPosition(&position.matchedPoint, at, edge);
  if (matchedOut != nullptr) *matchedOut = position.matchedPoint;
  // The distance reported is the nearest of all segments examined, not the chosen candidate's.
  if (distanceOut != nullptr) *distanceOut = best;
  return true;
}

bool Route::CheckDistance(const PositionSample& sample, MapPoint* matchedOut, bool requireNotBefore) {
  if (position.currentSegment < 0 || position.currentSegment + 1 > GetSegmentCount()) return false;
  RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry()) return false;
  std::uint8_t edge = 0;
  bool pastEdgeStart = false;
  const int d = q->DistanceToPosition(sample, &edge, &pastEdgeStart);
  // Before the first point of the route the vehicle has not joined it yet.
  if (requireNotBefore && !pastEdgeStart && position.currentSegment == 0) return false;
  const int t = GuidanceTables::MatchDistance(q->nameData.GetClass(), q->flags.IsFlag1000());
  if (d > t) {
    position.shapeIndex = edge;
    int g = GetGapAllowance();
    if (g == 0) g = gapAllowance;
    if (static_cast<std::int64_t>(d) > static_cast<std::int64_t>(g) + t) {
      gapAllowance = 0;
      return false;
    }
  } else {
    gapAllowance = 0;
  }
  // The route keeps the foot point: its remaining time and the path ahead are measured from it.
  q->ProjectPosition(&position.matchedPoint, sample.mapPosition, edge);
  if (matchedOut != nullptr) *matchedOut = position.matchedPoint;
  position.shapeIndex = edge;
  return true;
}

bool Route::IsDrivenPastSegmentEnd(const MapPoint& point) const {
  const RouteSegment* q = Current();
  const int count = GetSegmentCount();
  // Where the geometry is known to be rough (wide tolerance) a position beyond it tells nothing.
  if (q == nullptr || !q->HasGeometry() || q->shapeCount < 2 || q->flags.IsFlag1000() ||
      position.currentSegment + 1 >= count) {
    return false;
  }
  MapPoint end = q->shape[q->shapeCount - 1];
  const MapPoint& before = q->shape[q->shapeCount - 2];
  const double ux = static_cast<double>(end.x) - before.x;
  const double uy = static_cast<double>(end.y) - before.y;
  if (ux == 0.0 && uy == 0.0) return false;
  // Beyond the end (ahead of the last edge's end, in whatever direction the car went on), and far
  // from it.
  const double dx = static_cast<double>(point.x) - end.x;
  const double dy = static_cast<double>(point.y) - end.y;
  if (dx * ux + dy * uy <= 0.0) return false;
  const double beyond = std::sqrt(dx * dx + dy * dy) * end.GetCosLat();
  if (beyond <= kPastEndMetres) return false;
  // A route that turns back here (where the car stood when it was made, or at a road's end) is
  // not left by driving on: the driver looks for a place to turn round, and the route is left at
  // the off-route distance.
  const RouteSegment* next = GetSegmentAt(position.currentSegment + 1);
  const std::int16_t in = q->GetHeadingAt(q->shapeCount - 2);
  const std::int16_t out = next->HasGeometry() ? next->GetHeadingAt(0) : RouteSegment::kNoHeading;
  if (in != RouteSegment::kNoHeading && out != RouteSegment::kNoHeading) {
    const int turn = std::abs((out - in + 540) % 360 - 180);
    if (turn > kTurnBackDegrees) return false;
  }
  // Where the route ahead begins elsewhere (a gap in its geometry), or its shape is not known, the
  // car may well be on it.
  double walked = 0.0;
  for (int k = position.currentSegment + 1; k < count && walked < beyond + kPastEndLookMetres; ++k) {
    const RouteSegment* s = GetSegmentAt(k);
    if (!s->HasGeometry() || s->shapeCount == 0) return false;
    if (k == position.currentSegment + 1 && s->shape[0] != end) return false;
    std::uint8_t nearest = 0;
    bool past = false;
    if (s->DistanceToPoint(point, &nearest, &past) <= kPastEndMetres) return false;
    walked += s->GetLength();
  }
  return true;
}

int Route::GetGapAllowance() {
  const RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry() || q->flags.IsFlag8()) return 0;
  const RouteSegment* next = GetSegmentAt(position.currentSegment + 1);
  if (next == nullptr || !next->HasGeometry()) return 0;
  if (q->GetShapeCount() == 0 || next->GetShapeCount() == 0) return 0;
  MapPoint end = q->ShapeAt(q->GetShapeCount() - 1);
  MapPoint start = next->ShapeAt(0);
  if (end == start) return 0;
  const int gap = end.DistanceCm(start) / kGapUnitCm;
  if (gap > gapAllowance) gapAllowance = gap;
  return gap;
}

bool Route::CheckHeading(int heading, int tolerance) {
  position.headingValid = 0;
  const RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry()) return false;
  const int c = q->GetHeadingAt(position.shapeIndex);
  position.heading = static_cast<std::int16_t>(c);
  position.headingValid = 1;
  // At a gap the road bends out of its own shape: allow more.
  if (gapAllowance != 0) tolerance += 25;
  if (HeadingDifference(heading, c) <= tolerance) {
    sectorValid = 0;
    return true;
  }
  if (q->flags.IsFlag200()) sectorValid = 0;
  if (sectorValid != 0 && IsAngleBetween(sectorMin, sectorMax, static_cast<std::int16_t>(heading))) return true;
  sectorValid = 0;
  return false;
}

bool Route::AdvanceAlongRoute(const PositionSample& sample) {
  GetGapAllowance();
  const RouteSegment* q = Current();
  if (q == nullptr || !q->HasGeometry()) return false;
  const int c = q->GetHeadingAt(position.shapeIndex);
  sectorMax = Degrees(c, kSectorHalfWidth);
  sectorMin = Degrees(c, -kSectorHalfWidth);

  // The heading counts less the more edges lie within the look-ahead: on a winding road a single
  // edge's direction says little.
  int edges = q->GetEdgesAfter(position.shapeIndex);
  int covered = 0;
  for (int k = position.currentSegment + 1; k < GetSegmentCount(); ++k) {
    const RouteSegment* s = GetSegmentAt(k);
    if (!s->HasGeometry()) return false;
    edges += s->CountEdgesWithin(kLookAhead - covered);
    covered += s->GetLength();
    if (covered > kLookAhead) break;
  }
  const double weight = edges > 1 ? 2.0 / edges : 1.0;

  int bestJ = 0;
  std::uint8_t bestEdge = 0;
  int bestHeading = c;
  std::int64_t bestScore = 0;
  bool haveBest = false;
  int previousHeading = c;
  int walked = 0;  // lengths of the candidates from j = 1 up to the one before
  for (int j = 0; position.currentSegment + j < GetSegmentCount(); ++j) {
    if (j >= 2 && walked >= kCandidateWindow) break;
    const RouteSegment* s = GetSegmentAt(position.currentSegment + j);
    if (!s->HasGeometry()) break;
    std::uint8_t edge = 0;
    bool past = false;
    const int d = s->DistanceToPosition(sample, &edge, &past);
    const int u = s->GetHeadingAt(edge);
    const std::int16_t a = Degrees(u, -kSectorHalfWidth);
    const std::int16_t b = Degrees(u, kSectorHalfWidth);
    if (!SameSectorCovered(sectorMin, sectorMax, Degrees(a, kSectorInset)) &&
        !SameSectorCovered(sectorMin, sectorMax, Degrees(b, -kSectorInset))) {
      // The road turns out of the sector: widen it on the side it turns to.
      const int k = Degrees(u, -previousHeading);
      if (k > 180 || k == 0) {
        sectorMin = a;
      } else {
        sectorMax = b;
      }
      sectorValid = 1;
    }
    previousHeading = u;
    const std::int64_t score =
        static_cast<std::int64_t>(d) + RoundDoubleToInt(weight * HeadingDifference(u, sample.heading));
    if (!haveBest || score <= bestScore) {
      haveBest = true;
      bestScore = score;
      bestJ = j;
      bestEdge = edge;
      bestHeading = u;
    }
    if (j >= 1) walked += s->GetLength();
  }

  if (bestJ == 0) return false;
  position.currentSegment += bestJ;
  position.shapeIndex = bestEdge;
  position.heading = static_cast<std::int16_t>(bestHeading);
  position.headingValid = 1;
  const RouteSection* section = GetSectionAt(position.currentSection);
  if (section != nullptr) {
    if (position.currentSegment > section->lastSegment) {
      if (position.currentSection + 1 < GetSectionCount()) ++position.currentSection;
    } else if (position.currentSegment < section->firstSegment) {
      if (position.currentSection - 1 > 0) --position.currentSection;
    }
  }
  return true;
}
