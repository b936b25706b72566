/*
 * Turns one camera setting into the flat, tilted and inverse matrices of the screen and map
 * spaces, and owns the scratch arrays for projected points. SetCamera stores the values and runs
 * ComputeMatrices, which builds each float matrix first and takes its fixed-point copy from it.
 * The float and fixed-point arrays share one byte count, so growing either one replaces both.
 */
#include "render/PerspectiveView.h"

#include <algorithm>
#include <new>

namespace {

// The clip planes of every map view: near, far, left, right.
constexpr float kClipNear = 5.0f;
constexpr float kClipFar = 200.0f;
constexpr float kClipLeft = -250.0f;
constexpr float kClipRight = 250.0f;

// The camera's lens: 1.39 is the ratio between the projected half extent and the view's smaller
// half size, so that a flat view fills the screen with a slight margin.
constexpr float kLens = 1.39f;

// Passes z through and puts z / nearValue into w, so dividing by w shrinks distant points: with
// nearValue 100, depth 100 gives w = 1 and depth 200 gives w = 2. Both half sizes and nearValue
// are divisors and must not be zero.
Matrix4 BaseProjection(int halfWidth, int halfHeight, int nearValue) {
  const float h = static_cast<float>(halfWidth);
  const float v = static_cast<float>(halfHeight);
  Matrix4 p;
  const float ratio = std::min(h / v, v / h);
  p.m[0][0] = 1.0f / (ratio * kLens);
  p.m[1][1] = 1.0f / kLens;
  p.m[2][2] = 1.0f;
  p.m[3][2] = 1.0f / static_cast<float>(nearValue);
  p.m[3][3] = 0.0f;
  return p;
}

}  // namespace

PerspectiveView::PerspectiveView() : clipper_(kClipNear, kClipFar, kClipLeft, kClipRight) {}

void PerspectiveView::ReleaseBuffers() {
  std::vector<ClipPointF>().swap(floatPoints_);
  std::vector<ClipPointI>().swap(intPoints_);
  // Has to go with the emptied arrays: a stale count would make GrowPointBuffer report room that
  // is gone.
  pointBufferBytes_ = 0;
  clipper_.ReleaseScratch();
}

void PerspectiveView::SetCamera(const MapIntPair& centre, const MapIntPair& anchor, const MapIntPair& reference,
                                std::int16_t tilt, std::int16_t heading, int width, int height, int nearValue,
                                int farValue, float mapScale) {
  centre_ = centre;
  anchor_ = anchor;
  reference_ = reference;
  tilt_ = tilt;
  heading_ = heading;
  halfWidth_ = width >> 1;
  halfHeight_ = height >> 1;
  scaleX_ = scaleY_ = std::min(halfWidth_, halfHeight_);
  near_ = nearValue;
  far_ = farValue;
  mapScale_ = mapScale;
  valid_ = true;
  ComputeMatrices();
}

void PerspectiveView::ComputeMatrices() {
  const float s = mapScale_;
  const float cx = static_cast<float>(centre_.x);
  const float cy = static_cast<float>(centre_.y);
  const Matrix4 base = BaseProjection(halfWidth_, halfHeight_, near_);
  for (int space = kScreenSpace; space <= kMapSpace; ++space) {
    Matrix3 flat;
    if (heading_ != 0) flat.RotateZ(heading_);
    if (space == kScreenSpace) {
      flat.Scale(1.0f, -1.0f);
    } else {
      flat.Scale(1.0f / s, -1.0f / s);
      flat.Translate(-cx, -cy);
    }
    flat_[space] = flat;
    flatFixed_[space] = FixedMatrix3::From(flat);

    // Products go on the right, so a point meets these steps from the last to the first: centre to
    // origin, scale and y flip, heading, tilt, shift along z, then the lens.
    Matrix4 projection;
    projection.Multiply(base);
    projection.Translate(0.0f, 0.0f, static_cast<float>(cameraDistance_));
    projection.RotateX(tilt_);
    projection.RotateZ(heading_);
    if (space == kScreenSpace) {
      projection.Scale(1.0f, -1.0f, 1.0f);
    } else {
      projection.Scale(1.0f / s, -1.0f / s, 1.0f);
      projection.Translate(-cx, -cy, 0.0f);
    }
    projection_[space] = projection;
    projectionFixed_[space] = FixedMatrix4::From(projection);

    Matrix3 inverse;
    if (space == kScreenSpace) {
      inverse.Scale(1.0f, -1.0f);
    } else {
      // The flat product is rotate, scale, translate; its inverse needs the opposite steps in the
      // opposite order.
      inverse.Translate(cx, cy);
      inverse.Scale(s, -s);
    }
    if (heading_ != 0) inverse.RotateZ(-heading_);
    inverseFlat_[space] = inverse;
    inverseFlatFixed_[space] = FixedMatrix3::From(inverse);
  }
}

bool PerspectiveView::GrowPointBuffer(int bytes) {
  if (bytes <= pointBufferBytes_) return true;
  const auto points = static_cast<std::size_t>(bytes) / sizeof(ClipPointF);
  // Both arrays are allocated before either is swapped, so a failure leaves the old pair in use.
  // Old contents are not copied, and pointers handed out earlier become invalid.
  std::vector<ClipPointF> floats;
  std::vector<ClipPointI> ints;
  try {
    floats.resize(points);
    ints.resize(points);
  } catch (const std::bad_alloc&) {
    return false;
  }
  floatPoints_.swap(floats);
  intPoints_.swap(ints);
  pointBufferBytes_ = bytes;
  return true;
}

ClipPointF* PerspectiveView::FloatPoints(int count) {
  // The limit keeps the byte product within int: 2^26 points of 16 bytes are 2^30.
  if (count < 0 || count > (1 << 26) || !GrowPointBuffer(count * static_cast<int>(sizeof(ClipPointF)))) return nullptr;
  return floatPoints_.data();
}

ClipPointI* PerspectiveView::IntPoints(int count) {
  if (count < 0 || count > (1 << 26) || !GrowPointBuffer(count * static_cast<int>(sizeof(ClipPointI)))) return nullptr;
  return intPoints_.data();
}
