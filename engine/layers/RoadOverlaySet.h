// A road overlay held in memory: blocks of road elements whose points are 16-bit offsets from the
// block's origin, drawn over the map by the road overlay layer. Offsets count in tens: of metres
// from the origin point (metric mode), or of 0.00001 degrees from the origin latitude and
// longitude (geographic mode).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"

struct RoadOverlayOffset {
  std::int16_t x = 0;  // times 10
  std::int16_t y = 0;
};

struct RoadOverlayElement {
  static constexpr std::uint8_t kFlagAFeature = 0x04;     // flag byte A: the drawn feature's element flag
  static constexpr std::uint8_t kFlagBDisjoint = 0x02;    // flag byte B: clear = ends at the continuation's first point

  std::vector<RoadOverlayOffset> points;
  std::uint8_t roadClass = 0;
  std::uint32_t continuation = 0;  // index of the element it continues into
  std::uint8_t kind = 0;           // 0-7
  std::uint8_t flagsA = 0;
  std::uint8_t flagsB = kFlagBDisjoint;
};

struct RoadOverlayBlock {
  std::uint32_t firstElement = 0;  // element index range, inclusive
  std::uint32_t lastElement = 0;
  double slope = 0.0;              // metric mode: change of cos(latitude) per metre northwards
  double originLatitude = 0.0;     // geographic mode, degrees
  double originLongitude = 0.0;
  MapPoint origin;                 // metric mode
  IntRect bounds;                  // map units
};

struct RoadOverlaySet {
  enum Mode : std::uint32_t { kMetric = 0, kGeographic = 1 };

  std::vector<RoadOverlayBlock> blocks;
  std::vector<RoadOverlayElement> elements;
  std::uint32_t mode = kMetric;

  // Map position of an element's point in a block.
  MapPoint PointOf(const RoadOverlayBlock& block, const RoadOverlayOffset& offset) const;
};
