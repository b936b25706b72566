// The one-pixel line of the direct-pixel renderers: a DDA along the major axis with a 16.16
// accumulator for the minor axis that starts at one half, so the minor coordinate is rounded to
// the nearest pixel, halves away from the start. The line is walked along its major axis in
// increasing order, so a line and its reverse give the same pixels, and it is clipped without
// changing its slope: exactly the points of the whole line that lie inside the clip are visited,
// whatever the order of the end points.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "graphics/raster/GfxRect.h"

namespace DdaLine {

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return q;
}

// Calls plot(x, y) for every point of the line from (x1, y1) to (x2, y2) that lies inside the
// clip (inclusive edges), in order along the major axis.
template <class Plot>
void Walk(const GfxRect& clip, int x1, int y1, int x2, int y2, Plot&& plot) {
  std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
  const std::int64_t adx = ax < bx ? bx - ax : ax - bx;
  const std::int64_t ady = ay < by ? by - ay : ay - by;
  const bool xMajor = adx >= ady;  // also for equal extents
  if (xMajor ? ax > bx : ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const std::int64_t majorStart = xMajor ? ax : ay;
  const std::int64_t minorStart = xMajor ? ay : ax;
  const std::int64_t majorLength = xMajor ? bx - ax : by - ay;
  const std::int64_t minorDelta = xMajor ? by - ay : bx - ax;
  const std::int64_t minorSign = minorDelta < 0 ? -1 : 1;
  const std::int64_t minorLength = minorDelta < 0 ? -minorDelta : minorDelta;
  const std::int64_t majorLo = xMajor ? clip.left : clip.top;
  const std::int64_t majorHi = xMajor ? clip.right : clip.bottom;
  const std::int64_t minorLo = xMajor ? clip.top : clip.left;
  const std::int64_t minorHi = xMajor ? clip.bottom : clip.right;

  const std::int64_t step = majorLength == 0 ? 0 : (minorLength << 16) / majorLength;
  std::int64_t first = std::max<std::int64_t>(0, majorLo - majorStart);
  std::int64_t last = std::min<std::int64_t>(majorLength, majorHi - majorStart);

  // The minor offset m(i) = (0x8000 + i * step) >> 16 never decreases with i; keep the i for which
  // minorStart + minorSign * m(i) lies inside the clip.
  const std::int64_t lo = minorSign > 0 ? minorLo - minorStart : minorStart - minorHi;
  const std::int64_t hi = minorSign > 0 ? minorHi - minorStart : minorStart - minorLo;
  if (hi < lo) return;
  if (step == 0) {
    if (lo > 0 || hi < 0) return;
  } else {
    first = std::max(first, CeilDiv(lo * 65536 - 0x8000, step));
    last = std::min(last, FloorDiv(hi * 65536 + 0x7FFF, step));
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t minor = minorStart + minorSign * ((0x8000 + i * step) >> 16);
    const std::int64_t major = majorStart + i;
    if (xMajor) {
      plot(static_cast<int>(major), static_cast<int>(minor));
    } else {
      plot(static_cast<int>(minor), static_cast<int>(major));
    }
  }
}

}  // namespace DdaLine
