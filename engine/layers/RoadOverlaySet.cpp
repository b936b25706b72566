/*
 * Turns a block's stored 16-bit offsets into map positions, by metres or by degrees depending on
 * the set's mode.
 */
#include "engine/layers/RoadOverlaySet.h"

#include "engine/GeoCoord.h"

MapPoint RoadOverlaySet::PointOf(const RoadOverlayBlock& block, const RoadOverlayOffset& offset) const {
  MapPoint p;
  if (mode == kMetric) {
    MapPoint origin = block.origin;
    origin.GetCosLat();
    MapPoint::OffsetBy(origin, 10 * offset.x, 10 * offset.y, p, block.slope);
  } else {
    // A y offset of 250 adds 2500 * 0.00001 = 0.025 degrees.
    p.SetFromGeoCoord(GeoCoord(block.originLatitude + 10 * offset.y * 0.00001,
                               block.originLongitude + 10 * offset.x * 0.00001));
  }
  return p;
}
