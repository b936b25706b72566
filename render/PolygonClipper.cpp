/*
 * Cuts a polygon against four planes in turn by running the same templated pass over float or
 * fixed-point points. FloatPlanes and IntPlanes supply the inside test and the edge intersection,
 * and ClipPass walks the edges with them. Clip alternates between the caller's array and a scratch
 * block, so that after four passes the result lies in the caller's array. The scratch is kept
 * between calls and grows on demand, so one clipper cannot serve two clipping calls at once.
 */
#include "render/PolygonClipper.h"

#include <new>
#include <ostream>

#include "render/FixedPoint.h"

std::ostream& operator<<(std::ostream& os, const ClipPointF& p) {
  return os << "(" << p.x << "," << p.y << "," << p.z << "," << p.w << ")";
}
// Prints the raw 8.8 values: 256 stands for 1.0.
std::ostream& operator<<(std::ostream& os, const ClipPointI& p) {
  return os << "(" << p.x << "," << p.y << "," << p.z << "," << p.w << ")";
}

namespace {

// Planes: 0 near, 1 far, 2 left, 3 right.
struct FloatPlanes {
  float nearV, farV, leftV, rightV;

  // Points exactly on a plane count as inside. The far test rejects a point only where w is
  // positive.
  bool Inside(int plane, const ClipPointF& p) const {
    switch (plane) {
      case 0: return !((p.w > 0 && p.z < 0) || p.z < nearV);
      case 1: return !(p.w > 0 && p.z > farV);
      case 2: return !(p.x < leftV);
      default: return !(p.x > rightV);
    }
  }
  float Value(int plane) const { return plane == 0 ? nearV : plane == 1 ? farV : plane == 2 ? leftV : rightV; }

  ClipPointF Intersect(int plane, const ClipPointF& a, const ClipPointF& b) const {
    const ClipPointF d{b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w};
    const float divisor = plane < 2 ? d.w : d.x;
    const float start = plane < 2 ? a.w : a.x;
    // With a zero divisor the tested value is constant along the edge and no crossing can be
    // computed; t = 0 then returns a.
    const float t = divisor == 0 ? 0.0f : (Value(plane) - start) / divisor;
    return ClipPointF{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z, a.w + t * d.w};
  }
};

struct IntPlanes {
  std::int32_t nearV, farV, leftV, rightV;

  bool Inside(int plane, const ClipPointI& p) const {
    switch (plane) {
      case 0: return !((p.w > 0 && p.z < 0) || p.z < nearV);
      case 1: return !(p.w > 0 && p.z > farV);
      case 2: return !(p.x < leftV);
      default: return !(p.x > rightV);
    }
  }
  std::int32_t Value(int plane) const {
    return plane == 0 ? nearV : plane == 1 ? farV : plane == 2 ? leftV : rightV;
  }

  // The products (plane - A) x 256 and D x t are formed in 64 bits: clip-space coordinates reach
  // the planes' +-64000 and beyond, where 32-bit products overflow.
  ClipPointI Intersect(int plane, const ClipPointI& a, const ClipPointI& b) const {
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    const std::int64_t dz = std::int64_t{b.z} - a.z, dw = std::int64_t{b.w} - a.w;
    const std::int64_t divisor = plane < 2 ? dw : dx;
    if (divisor == 0) return a;
    const std::int64_t start = plane < 2 ? a.w : a.x;
    // t is the crossing's share of the edge in steps of 1/256, truncated. With the left plane at
    // -64000, a.x = -65000 and b.x = -63000, t = 1000 x 256 / 2000 = 128, and 2000 x 128 >> 8 =
    // 1000 brings x to -64000.
    const std::int64_t t = ((Value(plane) - start) * 256) / divisor;
    return ClipPointI{SaturateToInt32(a.x + ((dx * t) >> 8)), SaturateToInt32(a.y + ((dy * t) >> 8)),
                      SaturateToInt32(a.z + ((dz * t) >> 8)), SaturateToInt32(a.w + ((dw * t) >> 8))};
  }
};

// One Sutherland-Hodgman pass over a plane from src into dst (room for dstCapacity points);
// -1 when the output would not fit.
template <typename Point, typename Planes>
int ClipPass(const Planes& planes, int plane, const Point* src, int n, Point* dst, int dstCapacity) {
  if (n <= 0) return 0;
  int out = 0;
  auto emit = [&](const Point& p) {
    if (out >= dstCapacity) return false;
    dst[out++] = p;
    return true;
  };
  // Starts at the last point so that the closing edge is handled too. An edge going in adds the
  // crossing and b, an edge going out only the crossing, an edge wholly inside only b: a triangle
  // with one corner outside becomes four points.
  const Point* a = &src[n - 1];
  bool aInside = planes.Inside(plane, *a);
  for (int i = 0; i < n; ++i) {
    const Point* b = &src[i];
    const bool bInside = planes.Inside(plane, *b);
    if (bInside) {
      if (!aInside && !emit(planes.Intersect(plane, *a, *b))) return -1;
      if (!emit(*b)) return -1;
    } else if (aInside) {
      if (!emit(planes.Intersect(plane, *a, *b))) return -1;
    }
    a = b;
    aInside = bInside;
  }
  return out;
}

}  // namespace

PolygonClipper::PolygonClipper(float nearPlane, float farPlane, float leftPlane, float rightPlane) {
  SetPlanes(nearPlane, farPlane, leftPlane, rightPlane);
}

PolygonClipper::~PolygonClipper() = default;

void PolygonClipper::SetPlanes(float nearPlane, float farPlane, float leftPlane, float rightPlane) {
  near_ = nearPlane;
  far_ = farPlane;
  left_ = leftPlane;
  right_ = rightPlane;
  // The fixed planes must change together with the float ones and carry the scale of the fixed
  // points: 200 becomes 51200.
  nearFixed_ = TruncateToInt32(nearPlane * 256.0f);
  farFixed_ = TruncateToInt32(farPlane * 256.0f);
  leftFixed_ = TruncateToInt32(leftPlane * 256.0f);
  rightFixed_ = TruncateToInt32(rightPlane * 256.0f);
}

void PolygonClipper::ReleaseScratch() {
  scratch_.reset();
  scratchBytes_ = 0;
}

bool PolygonClipper::GrowScratch(int bytes) {
  if (scratchBytes_ >= bytes) return true;
  // The old block goes before the new one is allocated, so its contents are lost, and a failure
  // leaves the size at 0, which makes the next request allocate again.
  ReleaseScratch();
  scratch_.reset(new (std::nothrow) std::byte[static_cast<std::size_t>(bytes)]);
  if (!scratch_) return false;
  scratchBytes_ = bytes;
  return true;
}

template <typename Point, typename Planes>
int PolygonClipper::Clip(Point* points, int n, int capacity, const Planes& planes) {
  static_assert(sizeof(Point) == 16);
  if (points == nullptr || n <= 0 || capacity < n) return 0;
  // Two points of scratch per input point; a pass that needs more is refused below.
  if (n > (1 << 25) || !GrowScratch(n * 32)) return 0;
  auto* scratch = reinterpret_cast<Point*>(scratch_.get());
  const int scratchCapacity = scratchBytes_ / static_cast<int>(sizeof(Point));
  // Near into the scratch, far back, left into the scratch, right back.
  int count = ClipPass(planes, 0, points, n, scratch, scratchCapacity);
  if (count >= 0) count = ClipPass(planes, 1, scratch, count, points, capacity);
  if (count >= 0) count = ClipPass(planes, 2, points, count, scratch, scratchCapacity);
  if (count >= 0) count = ClipPass(planes, 3, scratch, count, points, capacity);
  return count < 0 ? 0 : count;
}

int PolygonClipper::ClipFloat(ClipPointF* points, int n, int capacity) {
  return Clip(points, n, capacity, FloatPlanes{near_, far_, left_, right_});
}

int PolygonClipper::ClipInt(ClipPointI* points, int n, int capacity) {
  return Clip(points, n, capacity, IntPlanes{nearFixed_, farFixed_, leftFixed_, rightFixed_});
}

bool PolygonClipper::IsInsideFloat(const ClipPointF& p) const {
  const FloatPlanes planes{near_, far_, left_, right_};
  for (int plane = 0; plane < 4; ++plane) {
    if (!planes.Inside(plane, p)) return false;
  }
  return true;
}

bool PolygonClipper::IsInsideInt(const ClipPointI& p) const {
  const IntPlanes planes{nearFixed_, farFixed_, leftFixed_, rightFixed_};
  for (int plane = 0; plane < 4; ++plane) {
    if (!planes.Inside(plane, p)) return false;
  }
  return true;
}
