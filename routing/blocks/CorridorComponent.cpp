/*
 * Plans, one query at a time, which blocks to fetch around the start and along the way. Reset
 * works out the counts, writes the first query and builds the squares; each Next then moves the
 * cursor on and writes the following query, until it answers false. A stage with nothing to ask
 * falls through to the next within the same call. Start and destination must be set before Reset,
 * which reads both.
 */
#include "routing/blocks/CorridorComponent.h"

#include <cmath>

#include "engine/ClampedInt.h"
#include "engine/map/MapFileEntry.h"

namespace tables = route_component_tables;

// The query's point may be the address of an element of startPoints_, so new points need a Reset
// before the next query is used.
void CorridorComponent::SetStart(std::int32_t startId, const std::vector<MapPoint>& points, std::int32_t value1,
                                 std::int32_t value2) {
  startId_ = startId;
  startPoints_ = points;
  value1_ = value1;
  value2_ = value2;
}

// Top is the larger y: around (0, 0) left is -90000 and top 90000. The 64-bit sums let a square at
// the edge of the range be cut off instead of wrapping round.
IntRect CorridorComponent::RectAroundPoint(std::int32_t x, std::int32_t y) {
  const std::int64_t cx = x, cy = y;
  return IntRect(ClampToInt32(cx - kSquareHalfSide), ClampToInt32(cy + kSquareHalfSide), ClampToInt32(cx + kSquareHalfSide),
                 ClampToInt32(cy - kSquareHalfSide));
}

void CorridorComponent::BuildCorridor() {
  squares_.clear();
  if (startPoints_.empty() || options_.wholeLevelFlag != 0) return;
  const double px = startPoints_[0].x, py = startPoints_[0].y;
  const double vx = double(destination_.x) - px, vy = double(destination_.y) - py;
  const double d = std::sqrt(vx * vx + vy * vy);
  auto add = [this](double x, double y) { squares_.push_back(RectAroundPoint(ClampToInt32(x), ClampToInt32(y))); };
  // Exactly 40000 counts as near (no square), exactly 180000 as the one-square case.
  if (d <= 40000) return;
  if (d <= 180000) {
    add(px + vx / 2, py + vy / 2);
    return;
  }
  const double f = 95000 / d;
  add(px + f * vx, py + f * vy);
  add(destination_.x - f * vx, destination_.y - f * vy);
  if (options_.useRoadClass0 && options_.useTollRoads && !IsWidening()) return;
  // For d = 500000, f is 0.19 and n = 1 + 2 = 3, giving centres at about 261667, 428333 and 595000
  // along the line; the last lies 95000 past the destination.
  const int n = 1 + static_cast<int>((d - 95000) / 179000);
  double cx = px + f * vx, cy = py + f * vy;
  for (int k = 0; k < n; ++k) {
    cx += vx / n;
    cy += vy / n;
    add(cx, cy);
  }
}

void CorridorComponent::Reset(const RouteOptions* options, bool widening) {
  CachedRouteComponent::Reset(options, widening);
  const std::uint32_t levels = GetUsableLevelCount();
  const bool motor = IsMotorVehicle();
  tables::AreaCounts(motor, widening, levels, counts_);
  for (std::uint32_t l = 0; l < tables::kLevels; ++l) furtherCounts_[l] = motor ? tables::kFurtherStartCounts[l] : 0;
  const bool whole = options_.wholeLevelFlag != 0;
  Query(whole || widening ? kWholeLevel : kCorridorSquare, 0, counts_[0]);
  cursor.phase = whole ? kWholeLevels : kFirst;
  squares_.clear();
  secondPoints_.clear();
  point = &GetStart();
  area = nullptr;
  // The header's total comes from the map file: summed in 64 bits.
  std::int64_t expected = registry_ != nullptr && registry_->GetMapFilesInfo() != nullptr ? registry_->GetMapFilesInfo()->firstTotal : 0;
  std::int64_t further = 0;
  for (std::uint32_t l = 1; l < levels; ++l) expected += counts_[l];
  for (std::uint32_t l = 0; l < levels && l < tables::kLevels; ++l) further += furtherCounts_[l];
  // Allows for ten further start points, whatever their real number; the total only sizes the hash
  // table, so more blocks still fit.
  SizeCache(ClampToInt32(expected + 10 * further));
  BuildCorridor();
}

bool CorridorComponent::EnterFurther() {
  cursor.phase = kFurther;
  const std::uint32_t levels = GetUsableLevelCount();
  while (cursor.pointIndex < static_cast<std::int32_t>(startPoints_.size())) {
    while (static_cast<std::uint32_t>(cursor.levelIndex) < levels) {
      // The index moves on before the query goes out, so the next call resumes at the following
      // level of the same point.
      const std::int32_t l = cursor.levelIndex++;
      if (furtherCounts_[l] == 0) continue;
      Query(kNearest, l, furtherCounts_[l]);
      point = &startPoints_[static_cast<std::size_t>(cursor.pointIndex)];
      return true;
    }
    ++cursor.pointIndex;
    cursor.levelIndex = 0;
  }
  // With -1, EnterSquare's increment lands on square 0 and its enlargement test cannot fire before
  // a square was asked.
  cursor.rectIndex = -1;
  return EnterSquare();
}

bool CorridorComponent::EnterSquare() {
  cursor.phase = kSquares;
  if (cursor.rectIndex >= 0 && cursor.emptyCount >= 1 && cursor.emptyCount <= kMaxEnlargements) {
    // The square found nothing: try it again three times as wide and high around its centre.
    const std::int32_t w = currentSquare_.right - currentSquare_.left;
    const std::int32_t h = currentSquare_.top - currentSquare_.bottom;
    // A fresh square is 180000 wide, so the tries grow to 540000, 1620000 and 4860000; only this
    // copy grows, squares_ keeps its sizes.
    currentSquare_ = IntRect(currentSquare_.left - w, currentSquare_.top + h, currentSquare_.right + w, currentSquare_.bottom - h);
    Query(kInRect, 1, kDefaultCount);
    area = &currentSquare_;
    return true;
  }
  cursor.emptyCount = 0;
  if (++cursor.rectIndex < static_cast<std::int32_t>(squares_.size())) {
    currentSquare_ = squares_[static_cast<std::size_t>(cursor.rectIndex)];
    Query(kInRect, 1, kDefaultCount);
    area = &currentSquare_;
    return true;
  }
  cursor.phase = kDone;
  area = nullptr;
  return false;
}

bool CorridorComponent::Next() {
  const std::uint32_t levels = GetUsableLevelCount();
  switch (cursor.phase) {
    case kWholeLevels:
      if (static_cast<std::uint32_t>(cursor.levelIndex) + 1 < levels) {
        ++cursor.levelIndex;
        Query(kWholeLevel, cursor.levelIndex, kDefaultCount);
        return true;
      }
      cursor.phase = kDone;
      return false;
    case kFirst:
    case kLevels:
      cursor.phase = kLevels;
      while (static_cast<std::uint32_t>(cursor.levelIndex) + 1 < levels) {
        ++cursor.levelIndex;
        const std::int32_t n = counts_[cursor.levelIndex];
        if (n == 0) continue;
        Query(kNearest, cursor.levelIndex, n);
        point = &GetStart();
        return true;
      }
      // Further start points (only when there is more than one).
      cursor.pointIndex = 1;
      // Further points start at level 0 itself, which for the first point was already covered by
      // the query from Reset.
      cursor.levelIndex = 0;
      return EnterFurther();
    case kFurther:
      return EnterFurther();
    case kSquares:
      return EnterSquare();
    default:
      return false;
  }
}

// With either flag set, Reset already asks for all of level 0, so another round could not widen
// that query.
bool CorridorComponent::ShouldRetry(int status) const {
  if (options_.wholeLevelFlag != 0 || IsWidening()) return false;
  return status == 3 || (status == 4 && IsMotorVehicle());
}
