/*
 * Converts lengths between metres and map units, moves a point along a heading and rotates point
 * arrays. Mercator stretches lengths by one over the cosine of the latitude, so the conversions
 * need the map y: towards units they divide by the cosine, towards metres they multiply. The
 * functions keep no state.
 */
#include "mapview/MapViewGeometry.h"

#include <cmath>

#include "engine/GeoMath.h"
#include "foundation/SinDegrees.h"

// The cosine of a whole angle from the sine table: sin(a + 90), taken as sin(a - 270) for
// non-negative angles so that the table's argument stays small.
double CosOfDegrees(int angle) { return angle < 0 ? SinDegrees(angle + 90) : SinDegrees(angle - 270); }

// At a cosine of 0.5, 100 metres are 200 units. The limit is applied before the cast, since
// casting a double too large for the type is undefined; the negated test also catches a NaN
// cosine.
std::uint32_t MetresToMapUnits(std::uint32_t metres, std::int32_t y) {
  const double c = MercatorLatitudeCosine(static_cast<double>(y));
  if (!(c > 0.0)) return kMaxResolution;
  const double v = std::fabs(std::round(static_cast<double>(metres) / c));
  return v >= static_cast<double>(kMaxResolution) ? kMaxResolution : static_cast<std::uint32_t>(v);
}

// True as long as the rounded result is at most kMaxResolution, so it tells a real value from one
// MetresToMapUnits has capped.
bool MetresFitResolution(std::uint32_t metres, std::int32_t y) {
  const double c = MercatorLatitudeCosine(static_cast<double>(y));
  if (!(c > 0.0)) return false;
  return std::fabs(std::round(static_cast<double>(metres) / c)) < static_cast<double>(kMaxResolution) + 1.0;
}

std::uint32_t MapUnitsToMetres(std::uint32_t units, std::int32_t y) {
  const double v = std::fabs(std::round(static_cast<double>(units) * MercatorLatitudeCosine(static_cast<double>(y))));
  return v >= static_cast<double>(kMaxResolution) ? kMaxResolution : static_cast<std::uint32_t>(v);
}

void OffsetAlongHeading(std::int32_t& outX, std::int32_t& outY, std::int32_t x, std::int32_t y, int resolution,
                        int heading, int marginX, int marginY) {
  // Turns a clockwise heading from north into a counter-clockwise angle from the x axis: heading
  // 90 gives 0, so with resolution 2 and marginX 50, x grows by 100 and y stays.
  int angle = 90 - heading;
  angle %= 360;
  if (angle < 0) angle += 360;
  const double dx = static_cast<double>(resolution) * marginX * CosOfDegrees(angle);
  const double dy = static_cast<double>(resolution) * marginY * SinDegrees(angle);
  outX = static_cast<std::int32_t>(static_cast<std::int64_t>(x) + static_cast<std::int64_t>(std::trunc(dx)));
  outY = static_cast<std::int32_t>(static_cast<std::int64_t>(y) + static_cast<std::int64_t>(std::trunc(dy)));
}

int NormaliseHeading(int heading) {
  // -90 and -450 both give 270, while -360 gives 360, which is also left as it is.
  if (heading < 0) return heading + 360 * (1 - heading / 360);
  if (heading > 360) return heading % 360;
  return heading;
}

void RotatePoints(float cx, float cy, int angle, float* xs, float* ys, int n) {
  const double c = CosOfDegrees(angle);
  const double s = SinDegrees(angle);
  for (int i = 0; i < n; ++i) {
    // Both differences are taken before either array is written, as the points are turned in
    // place: (10, 0) about the origin by 90 becomes (0, 10).
    const double dx = static_cast<double>(xs[i]) - cx;
    const double dy = static_cast<double>(ys[i]) - cy;
    xs[i] = static_cast<float>(std::round(cx + dx * c - dy * s));
    ys[i] = static_cast<float>(std::round(cy + dx * s + dy * c));
  }
}
