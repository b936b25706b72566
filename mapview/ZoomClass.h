// The zoom classes of the autozoom: each road class the guidance reports maps to a class whose
// limits bound the scale the autozoom picks while the vehicle drives on such a road or towards it.
// What the road class numbers mean is the map data's business; the tables only map them.
#pragma once

#include <cstdint>

constexpr int kNoZoomClass = -1;

// Road classes 0 and 12 give class 0, 1 to 7 the same class, anything else (255: the guidance
// knows no class) kNoZoomClass.
int ZoomClassOf(std::int32_t roadClass);
// The coarsest and the finest scale of a class in metres per pixel (classes 0 to 7).
std::uint32_t ZoomClassUpperLimit(int zoomClass);
std::uint32_t ZoomClassLowerLimit(int zoomClass);
