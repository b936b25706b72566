// The blocks around the start and along the way (identifier -1): first the blocks of level 0 in
// the square between the start and the destination (kind 4), or all blocks of level 0 when the
// whole-level flag or the widening flag is set (kind 3); then the nearest blocks of every further
// level around the first start point; then, for motor vehicles, the nearest blocks of every level
// around each further start point; then the blocks of level 1 in each corridor square along the
// straight line to the destination. A corridor square that finds nothing is tried again at three
// times its width and height, up to three times in a row. With the whole-level flag: all blocks
// of every level, level by level.
//
// Corridor squares (d = distance from the first start point p to the destination, v = the way
// there): none up to 40000; one around the middle up to 180000; beyond, one around p + f v and
// one around destination - f v with f = 95000 / d, and, unless both road class 0 and toll roads
// are allowed and the calculation is not widened, 1 + (d - 95000) / 179000 further squares, the
// k-th around p + f v + k v / n. Each square has half side 90000.
//
// Known on the calculator's side as the start seed component.
#pragma once

#include <cstdint>
#include <vector>

#include "routing/blocks/CachedRouteComponent.h"
#include "routing/blocks/RouteComponentTables.h"

class CorridorComponent : public CachedRouteComponent {
 public:
  static constexpr std::int32_t kId = -1;
  static constexpr std::int32_t kSquareHalfSide = 90000;
  static constexpr std::int32_t kMaxEnlargements = 3;

  explicit CorridorComponent(RoutingBlockRegistry* registry) : CachedRouteComponent(kId, registry) {}

  // Set before Reset: the start record (its id, its points, two further values) and the
  // destination.
  void SetStart(std::int32_t startId, const std::vector<MapPoint>& points, std::int32_t value1, std::int32_t value2);
  void SetDestination(const MapPoint& destination) { destination_ = destination; }
  const std::vector<MapPoint>& GetStartPoints() const { return startPoints_; }
  // The first start point (the origin when there is none).
  const MapPoint& GetStart() const { return startPoints_.empty() ? origin_ : startPoints_[0]; }
  const MapPoint& GetDestination() const { return destination_; }
  std::int32_t GetStartId() const { return startId_; }

  void Reset(const RouteOptions* options, bool widening) override;
  bool Next() override;
  bool ShouldRetry(int status) const override;

  // Fills the square list from the start, the destination and the options.
  void BuildCorridor();
  const std::vector<IntRect>& GetSquares() const { return squares_; }
  static IntRect RectAroundPoint(std::int32_t x, std::int32_t y);

  std::int32_t GetLevelCountFor(std::uint32_t level) const { return level < route_component_tables::kLevels ? counts_[level] : 0; }

 private:
  enum Phase : std::int32_t { kFirst = 0, kLevels = 1, kFurther = 2, kSquares = 3, kWholeLevels = 4, kDone = 5 };
  bool EnterFurther();
  bool EnterSquare();

  std::int32_t startId_ = -1;
  std::vector<MapPoint> startPoints_;
  std::int32_t value1_ = 0;
  std::int32_t value2_ = 0;
  MapPoint destination_;
  MapPoint origin_;
  std::vector<IntRect> squares_;
  std::vector<MapPoint> secondPoints_;
  IntRect currentSquare_;
  std::int32_t counts_[route_component_tables::kLevels] = {};
  std::int32_t furtherCounts_[route_component_tables::kLevels] = {};
};
