/*
 * Composes 4x4 transforms in float and converts them to fixed point. Each operation fills an
 * identity matrix with its own elements and passes it to Multiply, which puts it on the right, so
 * the operation added last acts first on a point.
 */
#include "render/Matrix4.h"

#include "foundation/SinDegrees.h"
#include "render/FixedPoint.h"
#include "render/Matrix3.h"

// The product is built apart, since every element needs the old values of its row.
void Matrix4::Multiply(const Matrix4& x) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m[i][0] * x.m[0][j] + m[i][1] * x.m[1][j] + m[i][2] * x.m[2][j] + m[i][3] * x.m[3][j];
    }
  }
  *this = r;
}

void Matrix4::Translate(float tx, float ty, float tz) {
  Matrix4 x;
  x.m[0][3] = tx;
  x.m[1][3] = ty;
  x.m[2][3] = tz;
  Multiply(x);
}

void Matrix4::Scale(float sx, float sy, float sz) {
  Matrix4 x;
  x.m[0][0] = sx;
  x.m[1][1] = sy;
  x.m[2][2] = sz;
  Multiply(x);
}

void Matrix4::RotateX(int degrees) {
  const float c = static_cast<float>(CosDegrees(degrees));
  const float s = static_cast<float>(SinDegrees(degrees));
  Matrix4 x;
  x.m[1][1] = c;
  x.m[1][2] = s;
  x.m[2][1] = -s;
  x.m[2][2] = c;
  Multiply(x);
}

void Matrix4::RotateZ(int degrees) {
  const float c = static_cast<float>(CosDegrees(degrees));
  const float s = static_cast<float>(SinDegrees(degrees));
  Matrix4 x;
  x.m[0][0] = c;
  x.m[0][1] = s;
  x.m[1][0] = -s;
  x.m[1][1] = c;
  Multiply(x);
}

// Going through r lets out and point be the same array. The fourth component is returned
// undivided.
void Matrix4::TransformPoint(float out[4], const float point[4]) const {
  float r[4];
  for (int i = 0; i < 4; ++i) {
    r[i] = m[i][0] * point[0] + m[i][1] * point[1] + m[i][2] * point[2] + m[i][3] * point[3];
  }
  for (int i = 0; i < 4; ++i) out[i] = r[i];
}

FixedMatrix4 FixedMatrix4::From(const Matrix4& f) {
  FixedMatrix4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out.m[i][j] = TruncateToInt32(f.m[i][j] * 256.0f);
  }
  return out;
}
