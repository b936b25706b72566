/*
 * Measures positions against a route segment's polyline: distance to it, foot point, headings, and
 * lengths along it. Matching goes through Walk, which scores the edges with FitEdge and reports
 * the best one; that edge index is then what ProjectPosition, GetRemainingLength and
 * FindPointAhead take. Two kinds of length occur: CmBetween sums ground centimetres, while Walk
 * and GetLengthBetween work in Mercator units and scale by a cosine of latitude at the end.
 * SetShape has to run first, since the other operations read the shape and its count, and an empty
 * shape gives a fallback result instead of an access.
 */
#include "routing/RouteSegment.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/GeoMath.h"
#include "engine/HeadingFromDelta.h"
#include "engine/IntegerSquareRoot.h"
#include "engine/PositionSample.h"

namespace {
// Ground centimetres between two points; copies keep the shape's cosine caches untouched.
std::int64_t CmBetween(MapPoint a, MapPoint b) { return a.DistanceCm(b); }

// The differences are widened before subtracting, because two 32-bit coordinates of opposite sign
// can differ by more than an int holds.
std::int64_t SquaredDistance(const MapPoint& a, const MapPoint& b) {
  const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
  const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// A heading difference brought into 0..359 and folded to 0..180.
int FoldedDifference(int difference) {
  // The remainder of a negative number is negative in C++, hence the added 360: 10 - 350 = -340
  // becomes 20, and 350 - 10 = 340 also folds to 20.
  int v = ((difference % 360) + 360) % 360;
  return v > 180 ? 360 - v : v;
}

// Length of one straight piece from integer differences. Pieces within the 16-bit range take the
// integer root; longer ones (edges beyond about 32 km of Mercator units) are measured in 64 bits
// rather than dropped, so a long straight edge still counts its real length.
std::int64_t PieceLength(const MapPoint& a, const MapPoint& b) {
  const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
  const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
  // Within this range the sum of squares is at most 2 * 32768 * 32768 = 2^31, which still fits the
  // unsigned 32-bit argument of the integer root.
  if (dx >= -32768 && dx <= 32766 && dy >= -32768 && dy <= 32766) {
    return IntegerSquareRoot(static_cast<std::uint32_t>(dx * dx + dy * dy));
  }
  return static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
}

// The edge of a position: on the edge (foot between the ends), or which end is nearer.
struct EdgeFit {
  int perpendicular = 0;
  std::int64_t d0 = 0;
  std::int64_t d1 = 0;
  bool footOnEdge = false;
  double normal[2] = {0.0, 0.0};
};

// Decides by Pythagoras whether the foot lies between the ends, without computing the foot. When
// it does, neither end is farther away than the edge length and the perpendicular combined. For
// the edge (0,0)-(10,0) and position (12,3) the limit is 100 + 9 = 109, but d0 is 144 + 9 = 153,
// so the foot is outside; d1 = 13 is the smaller, so the second end is nearer.
EdgeFit FitEdge(const MapPoint& p0, const MapPoint& p1, const MapPoint& pos) {
  EdgeFit fit;
  fit.perpendicular = RoundDoubleToInt(RouteSegment::DistanceToLine(p0.x, p0.y, p1.x, p1.y, pos.x, pos.y, fit.normal));
  fit.d0 = SquaredDistance(pos, p0);
  fit.d1 = SquaredDistance(pos, p1);
  const std::int64_t limit = SquaredDistance(p0, p1) + static_cast<std::int64_t>(fit.perpendicular) * fit.perpendicular;
  fit.footOnEdge = fit.d0 <= limit && fit.d1 <= limit;
  return fit;
}
}  // namespace

// The arguments are checked before anything changes, so a refused call leaves the old shape in
// place. A count of 0 is valid and frees the shape, even with a null pointer.
bool RouteSegment::SetShape(const MapPoint* points, int count) {
  if (count < 0 || count > kMaxShapePoints || (count > 0 && points == nullptr)) return false;
  if (count == 0) {
    shape.reset();
  } else {
    shape = std::make_unique<MapPoint[]>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      shape[i] = points[i];
      shape[i].GetCosLat();
    }
  }
  shapeCount = static_cast<std::uint16_t>(count);
  return true;
}

// The narrowing loses nothing for a count set by SetShape, which accepts at most 255 points. The
// segment keeps ownership, and the pointer is null without a shape.
const MapPoint* RouteSegment::GetShape(std::uint8_t* count) const {
  if (count != nullptr) *count = static_cast<std::uint8_t>(shapeCount);
  return shape.get();
}

// Turns the edge vector by 90 degrees and normalises it, then takes the dot product with the
// vector from the first end to the point. The edge (0,0)-(10,0) gives the normal (0,1), so (4,3)
// is 3 away. The absolute value drops the side of the line, which is why ProjectPosition has to
// try both directions.
double RouteSegment::DistanceToLine(int ax, int ay, int bx, int by, int x, int y, double normal[2]) {
  normal[0] = 0.0;
  normal[1] = 0.0;
  if (ax == bx && ay == by) return 2147483647.0;
  const double nx = static_cast<double>(ay) - by;
  const double ny = static_cast<double>(bx) - ax;
  const double length = std::sqrt(nx * nx + ny * ny);
  normal[0] = nx / length;
  normal[1] = ny / length;
  return std::fabs((static_cast<double>(x) - ax) * normal[0] + (static_cast<double>(y) - ay) * normal[1]);
}

// Scans the edges for the lowest score and keeps the plain distance of that edge beside it, so the
// heading term influences the choice but not the returned distance.
int RouteSegment::Walk(const MapPoint& position, bool useHeading, int heading, std::uint8_t* edge,
                       bool* past) const {
  std::uint8_t bestEdge = 0;
  bool bestPast = false;
  if (shapeCount == 0) {
    if (edge != nullptr) *edge = 0;
    if (past != nullptr) *past = false;
    return kNoDistance;
  }
  int bestScore = kNoDistance;
  int bestDistance = kNoDistance;
  for (int i = 0; i + 1 < shapeCount; ++i) {
    const MapPoint& p0 = shape[i];
    const MapPoint& p1 = shape[i + 1];
    // Repeated points form an edge without direction, which has neither a heading nor a usable
    // perpendicular.
    if (p0 == p1) continue;
    const EdgeFit fit = FitEdge(p0, p1, position);
    int distance = 0;
    bool pastStart = false;
    if (fit.footOnEdge) {
      distance = fit.perpendicular;
      // Stays false only when the first end is nearest and the foot lies outside the edge; beyond
      // the second end also counts as past the start.
      pastStart = true;
    } else if (fit.d0 >= fit.d1) {
      distance = RoundDoubleToInt(FastSqrt(static_cast<float>(fit.d1)));
      pastStart = true;
    } else {
      distance = RoundDoubleToInt(FastSqrt(static_cast<float>(fit.d0)));
    }
    int score = distance;
    // An edge running the opposite way costs 180 / 8 = 22 extra map units, so heading mainly
    // decides between edges at similar distances.
    if (useHeading) score += FoldedDifference(HeadingFromDelta(p1.x - p0.x, p1.y - p0.y) - heading) / 8;
    // The strict comparison lets the earlier edge win a tie, for instance at a corner shared by
    // two edges.
    if (score < bestScore) {
      bestScore = score;
      bestDistance = distance;
      bestEdge = static_cast<std::uint8_t>(i);
      bestPast = pastStart;
    }
  }
  if (edge != nullptr) *edge = bestEdge;
  if (past != nullptr) *past = bestPast;
  MapPoint a = position;
  MapPoint last = shape[shapeCount - 1];
  // Mercator stretches lengths with latitude, so the map distance is scaled back by the mean
  // cosine of the position and the last shape point.
  const double meanCos = (a.GetCosLat() + last.GetCosLat()) * 0.5;
  return TruncToInt(static_cast<double>(bestDistance) * meanCos);
}

int RouteSegment::DistanceToPosition(const PositionSample& sample, std::uint8_t* edge, bool* pastEdgeStart) const {
  return Walk(sample.mapPosition, true, sample.heading, edge, pastEdgeStart);
}

int RouteSegment::DistanceToPoint(const MapPoint& point, std::uint8_t* edge, bool* pastEdgeStart) const {
  return Walk(point, false, 0, edge, pastEdgeStart);
}

// Moves the position along the edge's unit normal by the perpendicular distance. The sign of that
// move is unknown, so both candidates are built and the one closer to the line is kept: for the
// edge (0,0)-(10,0) and position (4,3) they are (4,6) and (4,0), at distances 6 and 0.
void RouteSegment::ProjectPosition(MapPoint* out, const MapPoint& position, int edge) const {
  if (out == nullptr) return;
  if (edge < 0 || edge + 1 >= shapeCount) {
    *out = position;
    return;
  }
  const MapPoint& p0 = shape[edge];
  const MapPoint& p1 = shape[edge + 1];
  const EdgeFit fit = FitEdge(p0, p1, position);
  if (!fit.footOnEdge) {
    *out = fit.d0 >= fit.d1 ? p1 : p0;
    return;
  }
  MapPoint end = p1;
  MapPoint pos = position;
  const double cosLat = (end.GetCosLat() + pos.GetCosLat()) * 0.5;
  const double p = fit.perpendicular;
  MapPoint plus(TruncToInt(position.x + p * fit.normal[0]), TruncToInt(position.y + p * fit.normal[1]));
  MapPoint minus(TruncToInt(position.x - p * fit.normal[0]), TruncToInt(position.y - p * fit.normal[1]));
  double unused[2];
  const double dPlus = DistanceToLine(p0.x, p0.y, p1.x, p1.y, plus.x, plus.y, unused);
  const double dMinus = DistanceToLine(p0.x, p0.y, p1.x, p1.y, minus.x, minus.y, unused);
  *out = dPlus < dMinus ? plus : minus;
  // Stores the mean of two cosines as the foot's cached value, so it is an approximation and not
  // computed from the foot's own latitude.
  out->cosLat = cosLat;
  out->cosValid = 1;
}

std::int16_t RouteSegment::GetHeadingAt(int i) const {
  // An edge needs a following point, so the last valid index is shapeCount - 2.
  if (i < 0 || i + 1 > shapeCount - 1) return kNoHeading;
  const MapPoint& p0 = shape[i];
  const MapPoint& p1 = shape[i + 1];
  if (p0 == p1) return kNoHeading;
  return IntPointHeading(p0.x, p0.y, p1.x, p1.y);
}

// Adds up centimetres and divides once, so fractions of a metre are not lost at each edge: three
// edges of 150 cm give 4 m, not 3.
int RouteSegment::GetLength() const {
  std::int64_t cm = 0;
  for (int i = 0; i + 1 < shapeCount; ++i) cm += CmBetween(shape[i], shape[i + 1]);
  return static_cast<int>(cm / 100);
}

int RouteSegment::GetRemainingLength(const MapPoint& point, int edge) const {
  if (shapeCount == 0) return kNoDistance;
  // The clamp keeps odd edge values inside the shape: -1 measures to the first point and then
  // along the whole shape, while an edge past the end measures straight to the last point.
  const int next = std::clamp(edge + 1, 0, shapeCount - 1);
  std::int64_t cm = CmBetween(point, shape[next]);
  for (int j = next; j + 1 < shapeCount; ++j) cm += CmBetween(shape[j], shape[j + 1]);
  return static_cast<int>(cm / 100);
}

// Matches both points by distance alone, projects them onto their edges and adds the pieces
// between the two feet. With feet on edges 2 and 5 these are foot to point 3, edges 3 and 4, and
// point 5 to the other foot.
int RouteSegment::GetLengthBetween(const MapPoint& from, const MapPoint& to) const {
  std::uint8_t edgeFrom = 0;
  std::uint8_t edgeTo = 0;
  DistanceToPoint(from, &edgeFrom, nullptr);
  DistanceToPoint(to, &edgeTo, nullptr);
  // Also catches shapes of no or one point, for which the walk reports edge 0.
  if (edgeFrom + 1 >= shapeCount || edgeTo >= shapeCount) return 0;
  MapPoint footFrom;
  MapPoint footTo;
  ProjectPosition(&footFrom, from, edgeFrom);
  ProjectPosition(&footTo, to, edgeTo);
  std::int64_t sum = 0;
  if (edgeFrom == edgeTo) {
    sum = PieceLength(footFrom, footTo);
  } else {
    sum = PieceLength(footFrom, shape[edgeFrom + 1]);
    for (int j = edgeFrom + 1; j < edgeTo; ++j) sum += PieceLength(shape[j], shape[j + 1]);
    sum += PieceLength(shape[edgeTo], footTo);
  }
  MapPoint first = shape[0];
  // The pieces are in map units, so one cosine, that of the first shape point, scales the whole
  // sum to ground metres.
  return TruncToInt(static_cast<double>(sum) * first.GetCosLat());
}

int RouteSegment::GetLengthFromStart(const MapPoint& point) const {
  if (shapeCount == 0) return 0;
  return GetLengthBetween(shape[0], point);
}

// With edges of 40, 50 and 60 m and a limit of 80, the sum reaches 90 at the second edge and the
// result is 2. A sum equal to the limit does not yet count as exceeding it.
int RouteSegment::CountEdgesWithin(int metres) const {
  std::int64_t sum = 0;
  for (int i = 0; i + 1 < shapeCount; ++i) {
    sum += RoundDoubleToInt(static_cast<double>(CmBetween(shape[i], shape[i + 1])) / 100.0);
    if (sum > metres) return i + 1;
  }
  return shapeCount > 0 ? shapeCount - 1 : 0;
}

// With five points, index 1 leaves 5 - 1 - 1 = 3 edges; the last index and those beyond it give 0.
int RouteSegment::GetEdgesAfter(int shapeIndex) const {
  return shapeIndex + 1 < shapeCount ? shapeCount - shapeIndex - 1 : 0;
}

// Turns the fraction into a target in metres, finds the edge that contains it and interpolates
// there. For edges of 100 and 200 m and 1/2, the target is 150, which lies 50 of 200 m into the
// second edge, a quarter of the way.
bool RouteSegment::PointAtFraction(MapPoint* out, std::uint32_t numerator, std::uint32_t denominator) const {
  if (out == nullptr || shapeCount < 2) return false;
  const std::uint64_t length = static_cast<std::uint64_t>(std::max(GetLength(), 0));
  // The product is formed in 64 bits because a large numerator times the length would overflow 32;
  // a denominator of 0 counts as 1.
  const std::uint64_t target = static_cast<std::uint64_t>(numerator) * length / (denominator == 0 ? 1 : denominator);
  std::uint64_t sum = 0;
  for (int i = 0; i + 1 < shapeCount; ++i) {
    const std::uint64_t e = static_cast<std::uint64_t>(
        std::max(RoundDoubleToInt(static_cast<double>(CmBetween(shape[i], shape[i + 1])) / 100.0), 0));
    if (sum + e >= target) {
      const std::int64_t c = static_cast<std::int64_t>(target - sum);
      // An edge that rounds to 0 m would otherwise cause a division by zero.
      const std::int64_t divisor = e == 0 ? 1 : static_cast<std::int64_t>(e);
      const MapPoint& p0 = shape[i];
      const MapPoint& p1 = shape[i + 1];
      *out = MapPoint(static_cast<int>(p0.x + (static_cast<std::int64_t>(p1.x) - p0.x) * c / divisor),
                      static_cast<int>(p0.y + (static_cast<std::int64_t>(p1.y) - p0.y) * c / divisor));
      return true;
    }
    sum += e;
  }
  *out = MapPoint(shape[shapeCount - 2].x, shape[shapeCount - 2].y);
  return true;
}

// A null out turns this into a pure test of whether such a point exists.
bool RouteSegment::FindPointAhead(const MapPoint& q, int edge, int metres, MapPoint* out) const {
  if (shapeCount == 0 || edge < 0 || edge + 1 >= shapeCount) return false;
  if (GetRemainingLength(q, edge) < metres) return false;
  // On the last edge only the end point lies ahead, and the test above has already shown it to be
  // at least the requested distance away.
  if (edge + 1 == shapeCount - 1) {
    if (out != nullptr) *out = shape[shapeCount - 1];
    return true;
  }
  const std::int64_t limit = static_cast<std::int64_t>(metres) * 100;
  // cm holds the path length from q to shape[j] throughout the loop, so each pass first tests that
  // point and then extends the path by one edge.
  std::int64_t cm = CmBetween(q, shape[edge + 1]);
  for (int j = edge + 1;; ++j) {
    if (cm > limit) {
      if (out != nullptr) *out = shape[j];
      return true;
    }
    if (j + 1 >= shapeCount) return false;
    cm += CmBetween(shape[j], shape[j + 1]);
  }
}

bool RouteSegment::FindPointAheadOfStart(int metres, MapPoint* out) const {
  if (shapeCount == 0) return false;
  return FindPointAhead(shape[0], 0, metres, out);
}

bool RouteSegment::GetLastPoint(MapPoint* out) const {
  if (shapeCount == 0) return false;
  if (out != nullptr) *out = shape[shapeCount - 1];
  return true;
}

// Nothing is cut here: the result is the walk's distance without heading, or kNoDistance for an
// empty shape.
int RouteSegment::SplitAtPosition(const MapPoint& position) const { return DistanceToPoint(position, nullptr, nullptr); }

// The 8-bit part numbers are cast to int, since a stream would print them as characters, and
// std::dec is restored after each hex value so later output stays decimal.
std::ostream& operator<<(std::ostream& os, const RouteSegment& s) {
  return os << "RouteSegment(link 0x" << std::hex << s.linkId << std::dec << ", part " << int(s.partIndex) << "/"
            << int(s.partCount) << ", points " << s.shapeCount << ", flags 0x" << std::hex << s.flags.word << std::dec
            << ", time " << s.remainingTime << ", distance " << s.remainingDistance << ")";
}
