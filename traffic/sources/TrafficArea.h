// The area a traffic request asks about: a centre and a radius in map units. A radius of 0 asks
// for no particular area.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"

class TrafficArea {
 public:
  std::int32_t radius = 0;
  MapPoint centre;
};
