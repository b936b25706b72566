// Per-level tables of the route components (road levels 0 to 5).
#pragma once

#include <cstdint>

namespace route_component_tables {

constexpr std::uint32_t kLevels = 6;
// Levels that a traffic area queries around its rectangles.
constexpr bool kTrafficLevels[kLevels] = {true, true, true, true, false, false};
// Nearest-block counts around the destination and the start.
constexpr std::int32_t kMotorCounts[kLevels] = {50, 20, 20, 10, 10, 10};
constexpr std::int32_t kSlowCounts[kLevels] = {50, 20, 30, 50, 100, 100};  // pedestrians and cyclists
// Counts around further start points (motor vehicles only).
constexpr std::int32_t kFurtherStartCounts[kLevels] = {0, 0, 10, 10, 10, 10};
// Counts of the route trace around its first point and (motor vehicles) its further points.
constexpr std::int32_t kTraceFirstCounts[kLevels] = {6, 8, 8, 8, 10, 10};
constexpr std::int32_t kTraceFurtherCounts[kLevels] = {0, 0, 0, 4, 4, 0};
// Widening raises the counts of the two highest levels in use by this much.
constexpr std::int32_t kWideningExtra = 20;

}  // namespace route_component_tables

namespace route_component_tables {

// The nearest-block counts of the destination and start components: by vehicle, plus the
// widening extra on the two highest levels in use.
inline void AreaCounts(bool motorVehicle, bool widening, std::uint32_t levelCount, std::int32_t out[kLevels]) {
  for (std::uint32_t l = 0; l < kLevels; ++l) {
    out[l] = motorVehicle ? kMotorCounts[l] : kSlowCounts[l];
    if (widening && levelCount >= 1 && (l + 1 == levelCount || l + 2 == levelCount)) out[l] += kWideningExtra;
  }
}

}  // namespace route_component_tables
