/*
 * Turns result codes into short text for streams: 3 prints as "damaged (3)", and a number outside
 * the enum is named "unknown".
 */
#include "engine/map/MapDataResult.h"

#include <ostream>

const char* MapDataResultName(int result) {
  static const char* const kNames[] = {"ready", "pending", "read failed", "damaged", "no memory"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == kMapDataNoMemory + 1);
  if (result < 0 || result > kMapDataNoMemory) return "unknown";
  return kNames[result];
}

std::ostream& operator<<(std::ostream& os, MapDataResult result) {
  return os << MapDataResultName(result) << " (" << static_cast<int>(result) << ")";
}
