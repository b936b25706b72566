// A 3x3 float matrix of the flat (2D) map view, stored row by row. Points are column vectors on
// the right: (x, y) becomes (m00 x + m01 y + m02, m10 x + m11 y + m12). Every operation multiplies
// on the right (M := M x X), so the operation applied last acts first on a point.
#pragma once

#include <cstdint>

struct Matrix3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  void SetIdentity() { *this = Matrix3{}; }
  void Translate(float tx, float ty);
  void Scale(float sx, float sy);
  // Rotation by whole degrees, multiplied in double precision and stored as float.
  void RotateZ(int degrees);
  void TransformPoint(float& x, float& y) const;
};

// The same matrix in 8.8 fixed point: every element times 256, truncated.
struct FixedMatrix3 {
  std::int32_t m[3][3] = {{256, 0, 0}, {0, 256, 0}, {0, 0, 256}};

  static FixedMatrix3 From(const Matrix3& f);
};

// cos and sin of whole degrees from the sine table (the cosine read as the sine of the angle
// shifted by a quarter turn).
double CosDegrees(int degrees);
