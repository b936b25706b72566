/*
 * Produces a trace's nearest-block queries one at a time: the first point on each usable level,
 * then every further point on each usable level, leaving out levels whose count is 0. Reset sets
 * up the query for the first point on level 0, and each Next replaces it with the following one
 * until it returns false.
 */
#include "routing/blocks/TraceRegistryComponent.h"

#include "routing/RouteOptions.h"

namespace tables = route_component_tables;

void TraceRegistryComponent::Reset(const RouteOptions* options, bool widening) {
  RouteComponentBase::Reset(options, widening);
  motor_ = options == nullptr || options->IsMotorVehicle();
  for (std::uint32_t l = 0; l < tables::kLevels; ++l) {
    firstCounts_[l] = tables::kTraceFirstCounts[l];
    // Without a motor vehicle the further counts are all 0, so only the first point is queried;
    // null options count as a motor vehicle.
    furtherCounts_[l] = motor_ ? tables::kTraceFurtherCounts[l] : 0;
  }
  Query(kNearest, 0, firstCounts_[0]);
  // A null point tells the collector that there is nothing to query.
  point = points_.empty() ? nullptr : &points_[0];
  area = nullptr;
  cursor.phase = points_.empty() ? kDone : kFirst;
  const std::uint32_t levels = GetUsableLevelCount();
  expected_ = 0;
  for (std::uint32_t l = 0; l < levels; ++l) {
    expected_ += firstCounts_[l] + static_cast<int>(points_.size()) * furtherCounts_[l];
  }
}

bool TraceRegistryComponent::Next() {
  const std::uint32_t levels = GetUsableLevelCount();
  if (cursor.phase == kFirst) {
    // Level 0 was set up by Reset, so the index rises before its first use: with 4 levels this
    // goes through 1, 2 and 3.
    while (static_cast<std::uint32_t>(cursor.levelIndex) + 1 < levels) {
      ++cursor.levelIndex;
      if (firstCounts_[cursor.levelIndex] == 0) continue;
      Query(kNearest, cursor.levelIndex, firstCounts_[cursor.levelIndex]);
      point = &points_[0];
      return true;
    }
    cursor.phase = kFurther;
    cursor.pointIndex = 1;
    cursor.levelIndex = 0;
  }
  if (cursor.phase == kFurther) {
    while (cursor.pointIndex < static_cast<std::int32_t>(points_.size())) {
      while (static_cast<std::uint32_t>(cursor.levelIndex) < levels) {
        // The index moves on before the query is returned, so the next call resumes at the
        // following level.
        const std::int32_t l = cursor.levelIndex++;
        if (furtherCounts_[l] == 0) continue;
        Query(kNearest, l, furtherCounts_[l]);
        point = &points_[static_cast<std::size_t>(cursor.pointIndex)];
        return true;
      }
      ++cursor.pointIndex;
      cursor.levelIndex = 0;
    }
    cursor.phase = kDone;
  }
  return false;
}
