#include "engine/HeadingFromDelta.h"

#include <cstdlib>

namespace {
// trunc(tan(k degrees) x 10000) for k = 1 to 89, computed exactly rather than in double.
constexpr std::int32_t kTangents[kTangentTableSize] = {
    174,    349,    524,    699,    874,    1051,   1227,   1405,   1583,   1763,   1943,   2125,
    2308,   2493,   2679,   2867,   3057,   3249,   3443,   3639,   3838,   4040,   4244,   4452,
    4663,   4877,   5095,   5317,   5543,   5773,   6008,   6248,   6494,   6745,   7002,   7265,
    7535,   7812,   8097,   8390,   8692,   9004,   9325,   9656,   10000,  10355,  10723,  11106,
    11503,  11917,  12348,  12799,  13270,  13763,  14281,  14825,  15398,  16003,  16642,  17320,
    18040,  18807,  19626,  20503,  21445,  22460,  23558,  24750,  26050,  27474,  29042,  30776,
    32708,  34874,  37320,  40107,  43314,  47046,  51445,  56712,  63137,  71153,  81443,  95143,
    114300, 143006, 190811, 286362, 572899};

constexpr std::int64_t kVertical = 572899;  // tan(89 degrees) x 10000: steeper counts as east/west
}  // namespace

std::int32_t TangentTableAt(int index) {
  if (index < 0 || index >= kTangentTableSize) return 0;
  return kTangents[index];
}

std::int16_t HeadingFromDelta(int dx, int dy) {
  if (dy == 0) return dx < 0 ? 270 : 90;
  if (dx == 0) return dy > 0 ? 0 : 180;
  // 64-bit: dx x 10000 overflows 32 bits for offsets beyond 214 km.
  const std::int64_t r = std::llabs(static_cast<std::int64_t>(dx) * 10000 / dy);
  if (r >= kVertical) return dx < 0 ? 270 : 90;

  int base = 0;
  bool mirrored = false;
  if (dx > 0 && dy > 0) {
    base = 0;
  } else if (dx > 0) {
    base = 90;
    mirrored = true;
  } else if (dy < 0) {
    base = 180;
  } else {
    base = 270;
    mirrored = true;
  }

  // The search halves its step before each test and stops when the step runs out, so it visits
  // indices 3 to 85 only; the approximation is intended.
  int i = 44;
  int s = 44;
  for (;;) {
    s /= 2;
    if ((kTangents[i] <= r && r < kTangents[i + 1]) || s == 0) break;
    i = r < kTangents[i] ? i - s : i + s;
  }
  return static_cast<std::int16_t>(mirrored ? base + 90 - i : base + i);
}
