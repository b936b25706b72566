/*
 * Combines compass directions across the wrap at north, for inputs from 0 to 359.
 */
#include "guidance/junction/CircularDirections.h"

#include <cstdlib>

int CircularDistance(int a, int b) {
  const int d = std::abs(a - b);
  return d <= 180 ? d : 360 - d;
}

int CircularMean(int a, int b) {
  const int m = (a + b) / 2;
  return std::abs(a - b) > 180 ? (m + 180) % 360 : m;
}
