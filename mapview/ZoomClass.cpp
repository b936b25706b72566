/*
 * Maps road classes to zoom classes and reads the limits of a class from two parallel tables.
 */
#include "mapview/ZoomClass.h"

namespace {

constexpr int kClasses = 8;
constexpr std::uint32_t kUpper[kClasses] = {40, 9, 6, 6, 5, 3, 3, 100};
constexpr std::uint32_t kLower[kClasses] = {6, 2, 2, 2, 1, 1, 1, 10};

// Keeps the index inside the tables: kNoZoomClass reads the limits of class 0, 40 and 6.
int Clamped(int zoomClass) { return zoomClass < 0 ? 0 : zoomClass >= kClasses ? kClasses - 1 : zoomClass; }

}  // namespace

int ZoomClassOf(std::int32_t roadClass) {
  if (roadClass == 0 || roadClass == 12) return 0;
  if (roadClass >= 1 && roadClass <= 7) return roadClass;
  return kNoZoomClass;
}

std::uint32_t ZoomClassUpperLimit(int zoomClass) { return kUpper[Clamped(zoomClass)]; }
std::uint32_t ZoomClassLowerLimit(int zoomClass) { return kLower[Clamped(zoomClass)]; }
