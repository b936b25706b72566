// The shape of one junction arm as the arm geometry layers request and read it: the arm's points
// from the node where it meets the junction outwards, and the two points derived from them that
// stand for the arm's course near the junction.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/MapPoint.h"

class ArmShapeRecord {
 public:
  // How far along the shape the far point lies, in centimetres.
  static constexpr int kFarPointCm = 1500;

  explicit ArmShapeRecord(int node) : requestNode(static_cast<std::uint32_t>(node)), attachNode(node) {}
  virtual ~ArmShapeRecord();
  ArmShapeRecord(const ArmShapeRecord&) = delete;
  ArmShapeRecord& operator=(const ArmShapeRecord&) = delete;

  // Takes the points (a list the request created, or null) and works out the far and mid points.
  void SetShape(std::vector<MapPoint>* points, std::uint16_t count);
  // Works out the far point and the mid point from the shape; nothing with fewer than 2 points.
  void DerivePoints();
  // The direction from the first point to the far point in whole degrees; false with fewer than 2
  // points.
  bool GetDirection(int* degrees) const;

  // The points that can be used: the stated count, bounded by the list's real size.
  int GetPointCount() const;
  const MapPoint& PointAt(int i) const { return (*shape)[static_cast<std::size_t>(i)]; }
  bool HasPoints() const { return GetPointCount() > 0; }

  int requestId = -1;
  int failed = 0;
  // What the shape request is handed: the node to start the shape at, and what it reports back.
  std::uint32_t requestNode;
  std::uint8_t found = 0;
  std::uint32_t polylineCount = 0;
  // Where the request writes the shape it creates; owned by the record from then on.
  std::vector<MapPoint>* shape = nullptr;
  std::uint16_t pointCount = 0;
  int attachNode;
  MapPoint farPoint;
  MapPoint midPoint;
};

std::ostream& operator<<(std::ostream& os, const ArmShapeRecord& r);
