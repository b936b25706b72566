/*
 * Holds one arm's points and reduces them to a far point about 15 m out and a mid point halfway to
 * it. A request may write the shape fields directly, in which case DerivePoints has to run before
 * GetDirection, which reads the stored far point; SetShape does both steps itself. The record
 * frees its point list when it is destroyed or given another one.
 */
#include "guidance/junction/ArmShapeRecord.h"

#include <algorithm>
#include <ostream>

#include "engine/HeadingFromDelta.h"
#include "engine/mapserver/MapDataServer.h"

ArmShapeRecord::~ArmShapeRecord() { MapDataServer::FreeElementLists(shape); }

void ArmShapeRecord::SetShape(std::vector<MapPoint>* points, std::uint16_t count) {
  // Handing in the list already held must not free it, as it is kept in use.
  if (points != shape) MapDataServer::FreeElementLists(shape);
  shape = points;
  pointCount = count;
  DerivePoints();
}

int ArmShapeRecord::GetPointCount() const {
  if (shape == nullptr) return 0;
  return std::min(static_cast<int>(pointCount), static_cast<int>(shape->size()));
}

void ArmShapeRecord::DerivePoints() {
  const int count = GetPointCount();
  if (count < 2) return;
  std::vector<MapPoint>& points = *shape;
  MapPoint first = points[0];
  int covered = first.DistanceCm(points[1]);
  // A first segment of 15 m or more is not cut: its end is the far point even when it lies well
  // beyond.
  if (count < 3 || covered >= kFarPointCm) {
    farPoint = points[1];
  } else {
    // This stands when the whole shape is shorter than 15 m.
    farPoint = points[static_cast<std::size_t>(count - 1)];
    for (int i = 2; i < count; ++i) {
      MapPoint& previous = points[static_cast<std::size_t>(i - 1)];
      MapPoint& point = points[static_cast<std::size_t>(i)];
      // A point at the origin marks the end of the stored shape.
      if (point.x == 0 && point.y == 0) {
        farPoint = previous;
        break;
      }
      const int length = previous.DistanceCm(point);
      if (covered + length >= kFarPointCm) {
        // With segments of 600, 400 and 1000 cm, covered is 1000 before the third, so the fraction
        // is 500 / 1000 and the far point lies halfway along it. The length cannot be 0 here,
        // because covered alone is still below kFarPointCm.
        const double fraction = static_cast<double>(kFarPointCm - covered) / static_cast<double>(length);
        farPoint = MapPoint(static_cast<int>(previous.x + (point.x - static_cast<double>(previous.x)) * fraction),
                            static_cast<int>(previous.y + (point.y - static_cast<double>(previous.y)) * fraction));
        break;
      }
      covered += length;
    }
  }
  midPoint = MapPoint(static_cast<int>(first.x + (farPoint.x - static_cast<double>(first.x)) * 0.5),
                      static_cast<int>(first.y + (farPoint.y - static_cast<double>(first.y)) * 0.5));
}

bool ArmShapeRecord::GetDirection(int* degrees) const {
  if (GetPointCount() < 2) return false;
  const MapPoint& first = PointAt(0);
  const int dx = farPoint.x - first.x;
  int dy = farPoint.y - first.y;
  // Coinciding points have no direction, so a step of one unit in y stands in for it.
  if (dx == 0 && dy == 0) dy = 1;
  *degrees = HeadingFromDelta(dx, dy);
  return true;
}

std::ostream& operator<<(std::ostream& os, const ArmShapeRecord& r) {
  os << "{attach " << r.attachNode << ", " << r.GetPointCount() << " points";
  if (r.GetPointCount() >= 2) os << ", far " << r.farPoint << ", mid " << r.midPoint;
  return os << (r.failed != 0 ? ", failed}" : "}");
}
