// The square around a map point that reaches radius metres in every direction: the radius is
// turned into map units at the point's latitude (radius / cos(latitude)).
#pragma once

#include <cstdint>

#include "engine/IntRect.h"

class MapPoint;

IntRect MakeRectAroundPoint(const MapPoint& point, std::uint32_t radius);
