// Clips closed point lists of the 3D map view in homogeneous clip space, before the perspective
// divide, against a near and a far plane (on z, intersected on w) and a left and a right plane (on
// x). y is not clipped: the renderer's 2D clipping takes care of it. A float variant serves whole
// point projections, an 8.8 fixed-point variant the renderer's drawing passes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

struct ClipPointF {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const ClipPointF&, const ClipPointF&) = default;
};

// 8.8 fixed point.
struct ClipPointI {
  std::int32_t x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const ClipPointI&, const ClipPointI&) = default;
};

std::ostream& operator<<(std::ostream& os, const ClipPointF& p);
std::ostream& operator<<(std::ostream& os, const ClipPointI& p);

class PolygonClipper {
 public:
  PolygonClipper(float nearPlane, float farPlane, float leftPlane, float rightPlane);
  ~PolygonClipper();
  PolygonClipper(const PolygonClipper&) = delete;
  PolygonClipper& operator=(const PolygonClipper&) = delete;

  void SetPlanes(float nearPlane, float farPlane, float leftPlane, float rightPlane);
  void ReleaseScratch();

  // Clips the closed polygon of n points in place; capacity is the room of the caller's array.
  // Returns the number of points left: 0 when nothing remains, and also when the clipped form
  // would not fit the room (or the scratch cannot be had), so that it is not drawn at all.
  int ClipFloat(ClipPointF* points, int n, int capacity);
  int ClipInt(ClipPointI* points, int n, int capacity);

  bool IsInsideFloat(const ClipPointF& p) const;
  bool IsInsideInt(const ClipPointI& p) const;

  float Near() const { return near_; }
  float Far() const { return far_; }
  float Left() const { return left_; }
  float Right() const { return right_; }
  std::int32_t NearFixed() const { return nearFixed_; }
  std::int32_t FarFixed() const { return farFixed_; }
  std::int32_t LeftFixed() const { return leftFixed_; }
  std::int32_t RightFixed() const { return rightFixed_; }
  int ScratchBytes() const { return scratchBytes_; }

 private:
  template <typename Point, typename Planes>
  int Clip(Point* points, int n, int capacity, const Planes& planes);
  // Makes the scratch hold at least bytes (a fresh block of exactly that size when it is smaller).
  bool GrowScratch(int bytes);

  int scratchBytes_ = 0;
  std::unique_ptr<std::byte[]> scratch_;
  float near_ = 0, far_ = 0, left_ = 0, right_ = 0;
  std::int32_t nearFixed_ = 0, farFixed_ = 0, leftFixed_ = 0, rightFixed_ = 0;
};
