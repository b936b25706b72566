/*
 * Builds up the flat view's transform in float, one operation at a time, and converts the result
 * to fixed point.
 */
#include "render/Matrix3.h"

#include "foundation/SinDegrees.h"
#include "render/FixedPoint.h"

// Choosing by sign keeps the sine's argument within -270 to 89 for angles from -360 to 359.
double CosDegrees(int degrees) { return degrees < 0 ? SinDegrees(degrees + 90) : SinDegrees(degrees - 270); }

void Matrix3::Translate(float tx, float ty) {
  // Only the last column changes.
  for (auto& row : m) {
    row[2] = row[0] * tx + row[1] * ty + row[2];
  }
}

void Matrix3::Scale(float sx, float sy) {
  for (auto& row : m) {
    row[0] = row[0] * sx;
    row[1] = row[1] * sy;
  }
}

void Matrix3::RotateZ(int degrees) {
  const double c = CosDegrees(degrees);
  const double s = SinDegrees(degrees);
  // X has rows (c, s, 0), (-s, c, 0), (0, 0, 1).
  for (auto& row : m) {
    // Both old values are needed for both new ones.
    const double a = row[0], b = row[1];
    row[0] = static_cast<float>(a * c + b * -s);
    row[1] = static_cast<float>(a * s + b * c);
  }
}

void Matrix3::TransformPoint(float& x, float& y) const {
  const float px = x, py = y;
  x = m[0][0] * px + m[0][1] * py + m[0][2];
  y = m[1][0] * px + m[1][1] * py + m[1][2];
}

FixedMatrix3 FixedMatrix3::From(const Matrix3& f) {
  FixedMatrix3 out;
  for (int i = 0; i < 3; ++i) {
    // An element of 1.5 becomes 384.
    for (int j = 0; j < 3; ++j) out.m[i][j] = TruncateToInt32(f.m[i][j] * 256.0f);
  }
  return out;
}
