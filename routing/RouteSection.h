// A run of consecutive route segments with its bounding rectangle, country and speed unit. The
// route builder makes one per run of segments in one map block.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/IntRect.h"

class RouteSection {
 public:
  // Speed units.
  static constexpr std::int32_t kKmh = 1;
  static constexpr std::int32_t kMph = 2;
  static constexpr std::int32_t kNoMapData = -1;

  RouteSection() = default;
  RouteSection(std::int32_t first, std::int32_t last) : firstSegment(first), lastSegment(last) {}
  virtual ~RouteSection() = default;

  std::int32_t firstSegment = 0;
  std::int32_t lastSegment = 0;
  std::uint8_t searched = 0;      // searched by the last full match
  std::uint16_t countryCode = 0;  // international dialling code
  std::int32_t key = 0;           // the map block of the run; traffic locations are tested against it
  std::int32_t speedUnit = 0;     // kKmh, kMph or kNoMapData; 0 until known
  IntRect bounds;                 // of all segments of the section
};

std::ostream& operator<<(std::ostream& os, const RouteSection& s);
