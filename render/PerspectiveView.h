// The view geometry of one map canvas: from the view's centre, map scale, heading, tilt and pixel
// size it builds the matrices that take map coordinates to screen pixels, for the flat (2D) and
// the tilted (3D) map, in float and in 8.8 fixed point. Two spaces are built: 0 takes
// screen-relative units (pixels around the view centre, y north), 1 takes map units; space 2
// stays the identity. All float work happens once per camera change.
#pragma once

#include <cstdint>
#include <vector>

#include "render/Matrix3.h"
#include "render/Matrix4.h"
#include "render/PolygonClipper.h"

struct MapIntPair {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class PerspectiveView {
 public:
  static constexpr int kSpaces = 3;
  static constexpr int kScreenSpace = 0;
  static constexpr int kMapSpace = 1;
  static constexpr int kCameraDistance = 100;

  PerspectiveView();
  PerspectiveView(const PerspectiveView&) = delete;
  PerspectiveView& operator=(const PerspectiveView&) = delete;

  // Frees the point buffer and the clipper's scratch.
  void ReleaseBuffers();

  // Stores the camera (half sizes as width and height shifted right by one, both projection
  // scales the smaller half), marks the view valid and rebuilds the matrices.
  void SetCamera(const MapIntPair& centre, const MapIntPair& anchor, const MapIntPair& reference, std::int16_t tilt,
                 std::int16_t heading, int width, int height, int nearValue, int farValue, float mapScale);
  void ComputeMatrices();

  const Matrix4& Projection(int space) const { return projection_[space]; }
  const FixedMatrix4& ProjectionFixed(int space) const { return projectionFixed_[space]; }
  const Matrix3& Flat(int space) const { return flat_[space]; }
  const FixedMatrix3& FlatFixed(int space) const { return flatFixed_[space]; }
  const Matrix3& InverseFlat(int space) const { return inverseFlat_[space]; }
  const FixedMatrix3& InverseFlatFixed(int space) const { return inverseFlatFixed_[space]; }

  std::int16_t Tilt() const { return tilt_; }
  std::int16_t Heading() const { return heading_; }
  int NearValue() const { return near_; }
  int FarValue() const { return far_; }
  int ScaleX() const { return scaleX_; }
  int ScaleY() const { return scaleY_; }
  float MapScale() const { return mapScale_; }
  int HalfWidth() const { return halfWidth_; }
  int HalfHeight() const { return halfHeight_; }
  bool IsValid() const { return valid_; }
  int CameraDistance() const { return cameraDistance_; }
  const MapIntPair& Anchor() const { return anchor_; }
  const MapIntPair& Centre() const { return centre_; }
  const MapIntPair& Reference() const { return reference_; }

  PolygonClipper& Clipper() { return clipper_; }
  const PolygonClipper& Clipper() const { return clipper_; }

  // Scratch of clip-space points for whole-list projections: at least count points after a true
  // answer (grown, never shrunk).
  ClipPointF* FloatPoints(int count);
  ClipPointI* IntPoints(int count);
  int PointBufferBytes() const { return pointBufferBytes_; }

 private:
  bool GrowPointBuffer(int bytes);

  Matrix4 projection_[kSpaces];
  FixedMatrix4 projectionFixed_[kSpaces];
  Matrix3 flat_[kSpaces];
  FixedMatrix3 flatFixed_[kSpaces];
  Matrix3 inverseFlat_[kSpaces];
  FixedMatrix3 inverseFlatFixed_[kSpaces];
  std::int16_t tilt_ = 0;
  int near_ = 0;
  int far_ = 0;
  std::vector<ClipPointF> floatPoints_;
  std::vector<ClipPointI> intPoints_;
  int pointBufferBytes_ = 0;
  int scaleX_ = 0;
  int scaleY_ = 0;
  std::int16_t heading_ = 0;
  float mapScale_ = 0;
  int halfWidth_ = 0;
  int halfHeight_ = 0;
  bool valid_ = false;
  int cameraDistance_ = kCameraDistance;
  MapIntPair anchor_;
  MapIntPair centre_;
  MapIntPair reference_;
  PolygonClipper clipper_;
};
