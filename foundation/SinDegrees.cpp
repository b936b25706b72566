/*
 * Looks up sines of whole degrees in a table built once during static initialisation, mirroring
 * the lower half circle from the upper one.
 */
#include "foundation/SinDegrees.h"

#include <array>
#include <cmath>

namespace {

std::array<double, 181> MakeTable() {
  std::array<double, 181> table{};
  const double radiansPerDegree = std::acos(-1.0) / 180.0;
  for (int i = 0; i <= 180; ++i) table[i] = std::sin(i * radiansPerDegree);
  // Set exactly, because rounded radians leave a tiny remainder at 180.
  table[0] = 0.0;
  table[90] = 1.0;
  table[180] = 0.0;
  return table;
}

const std::array<double, 181> kSineTable = MakeTable();

}  // namespace

double SinDegrees(int angle) {
  int a = angle % 360;
  if (a < 0) a += 360;
  // 270 gives -kSineTable[90], which is -1.
  return a <= 180 ? kSineTable[a] : -kSineTable[a - 180];
}
