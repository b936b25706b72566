// One part of one road link that a route uses: its shape as a polyline of map points in driving
// order, the link's remaining time and distance to the end of the leg, its speed limit, the
// manoeuvre announced at it, its names and its attribute bits; and the geometry on that shape
// that route matching, progress and the route object use.
//
// Distances come back in whole ground metres: Mercator lengths scaled by a cosine of the latitude
// as each operation says. Shapes hold at most 255 points (edge indices are 8-bit).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "engine/MapPoint.h"
#include "routing/ManoeuvreSignal.h"
#include "routing/RouteSegmentFlags.h"
#include "routing/SegmentNameData.h"

class PositionSample;

class RouteSegment {
 public:
  static constexpr int kMaxShapePoints = 255;
  static constexpr int kNoDistance = 0x7FFFFFFF;
  static constexpr std::int16_t kNoHeading = 367;
  static constexpr std::uint8_t kUnknownSpeedLimit = 255;
  static constexpr std::uint8_t kUnsetSpeedLimit = 251;

  RouteSegment() = default;
  RouteSegment(const RouteSegment&) = delete;
  RouteSegment& operator=(const RouteSegment&) = delete;

  // Copies the shape (count 0 to 255; false and no change otherwise) and fills every point's
  // cosine cache, so that readers holding the route's shared lock never write to the shape.
  // The geometry bit 0x2000 is the builder's to set.
  bool SetShape(const MapPoint* points, int count);
  // The shape and its count as an 8-bit value.
  const MapPoint* GetShape(std::uint8_t* count) const;
  int GetShapeCount() const { return shapeCount; }
  const MapPoint& ShapeAt(int i) const { return shape[i]; }

  std::uint8_t GetPartCount() const { return partCount; }
  void SetPartCount(std::uint8_t n) { partCount = n; }
  std::uint8_t GetPartIndex() const { return partIndex; }
  void SetPartIndex(std::uint8_t i) { partIndex = i; }

  // Metres from the sample to the shape; the edge is chosen by distance plus an eighth of the
  // heading difference. pastEdgeStart tells that the position lies beyond the start of that edge.
  int DistanceToPosition(const PositionSample& sample, std::uint8_t* edge, bool* pastEdgeStart) const;
  // The same by distance alone.
  int DistanceToPoint(const MapPoint& point, std::uint8_t* edge, bool* pastEdgeStart) const;
  // The foot point of the position on edge `edge` (the nearer end when the foot lies outside the
  // edge). An edge without a following point gives the position itself.
  void ProjectPosition(MapPoint* out, const MapPoint& position, int edge) const;
  // Perpendicular distance from (x, y) to the line through (ax, ay) and (bx, by), with the line's
  // unit normal; 2147483647.0 (normal 0, 0) when both ends are equal.
  static double DistanceToLine(int ax, int ay, int bx, int by, int x, int y, double normal[2]);
  // Compass heading 0..360 of edge i; 367 without such an edge or for a degenerate one.
  std::int16_t GetHeadingAt(int i) const;
  int GetLength() const;
  // Metres from the point on edge i to the last shape point; kNoDistance without shape.
  int GetRemainingLength(const MapPoint& point, int edge) const;
  // Metres along the shape between two points (the second expected at or after the first).
  int GetLengthBetween(const MapPoint& from, const MapPoint& to) const;
  int GetLengthFromStart(const MapPoint& point) const;
  // Number of leading edges whose summed (rounded) lengths first exceed metres; all edges when
  // they never do.
  int CountEdgesWithin(int metres) const;
  int GetEdgesAfter(int shapeIndex) const;
  // The point at numerator / denominator of the length, measured from the first point; false
  // with fewer than two shape points.
  bool PointAtFraction(MapPoint* out, std::uint32_t numerator, std::uint32_t denominator) const;
  // The first shape point more than `metres` along the shape from point q on edge i.
  bool FindPointAhead(const MapPoint& q, int edge, int metres, MapPoint* out) const;
  bool FindPointAheadOfStart(int metres, MapPoint* out) const;
  bool GetLastPoint(MapPoint* out) const;
  // Metres between the position and the shape (the route builder measures the sections of a
  // link that it cuts back to the destination with it).
  int SplitAtPosition(const MapPoint& position) const;

  bool HasGeometry() const { return flags.IsFlag2000(); }

  std::unique_ptr<MapPoint[]> shape;  // in driving order
  std::uint16_t shapeCount = 0;
  std::uint8_t partIndex = 0;          // index among the parts of the link
  std::uint8_t partCount = 0;          // parts in which the link's shape was loaded; 0 before
  std::uint16_t linkCost = 0;          // the link's own time value as the builder stores it
  std::uint16_t remainingTime = 0;     // minutes from the start of the link to the end of the leg
  std::uint32_t remainingDistance = 0; // units of 100 m from the start of the link to the leg end
  std::uint32_t linkId = 0xFFFFFFFFu;  // bit 27: direction of travel
  std::uint8_t speedLimit = kUnsetSpeedLimit;  // in the section's unit; 255 unknown
  ManoeuvreSignal manoeuvre;
  SegmentNameData nameData;
  RouteSegmentFlags flags;
  std::uint8_t laneByte = 0;           // the link's lane count from its link information

 private:
  // The shared edge walk of the two distance operations; the heading term counts only with
  // useHeading.
  int Walk(const MapPoint& position, bool useHeading, int heading, std::uint8_t* edge, bool* past) const;
};

std::ostream& operator<<(std::ostream& os, const RouteSegment& s);
