// A 4x4 float matrix of the tilted (3D) map view, stored row by row, multiplying column vectors
// on the right. Every operation multiplies on the right (M := M x X).
#pragma once

#include <cstdint>

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  void SetIdentity() { *this = Matrix4{}; }
  void Multiply(const Matrix4& x);
  void Translate(float tx, float ty, float tz);
  void Scale(float sx, float sy, float sz);
  // Rotations by whole degrees; cos and sin are converted to float before the product.
  void RotateX(int degrees);
  void RotateZ(int degrees);
  // out = M p for a point (x, y, z, w).
  void TransformPoint(float out[4], const float point[4]) const;
};

// The same matrix in 8.8 fixed point: every element times 256, truncated.
struct FixedMatrix4 {
  std::int32_t m[4][4] = {{256, 0, 0, 0}, {0, 256, 0, 0}, {0, 0, 256, 0}, {0, 0, 0, 256}};

  static FixedMatrix4 From(const Matrix4& f);
};
