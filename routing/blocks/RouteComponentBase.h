// Route components decide which map blocks a route calculation registers: each describes a
// sequence of block queries (a kind, a road level and a count, point, area or block id) that the
// router stepper (or, for the trace registry's component, the trace block collector) runs one
// after the other. The stepper registers the blocks found, records them in the component, and
// asks Next for the following query until there is none.
//
// Query kinds: 0 the blocks of the level that meet the area; 1 the `count` blocks of the level
// nearest the point; 2 the block with the block id; 3 all blocks of the level; 4 the blocks
// meeting a square a quarter of the way from one end of the route to the other (half side two
// thirds of the distance, at least 10000). After any query on level 0 the runner repeats it on
// level 7 (blocks that always go with level 0) before it asks for the next one.
//
// Names across the two halves of route calculation: the query kind, count and block id are the
// request kind, capacity and object id of the block request; Next is NextRequest.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"

class RouteOptions;
class RoutingBlockRegistry;

class RouteComponentBase {
 public:
  enum QueryKind : std::int32_t { kInRect = 0, kNearest = 1, kBlockOfObject = 2, kWholeLevel = 3, kCorridorSquare = 4 };
  static constexpr std::int32_t kDefaultCount = 60000;
  static constexpr std::uint32_t kMaxLevels = 6;  // per-level tables; a map with more counts as 0

  struct Cursor {
    std::int32_t phase = 0;
    std::int32_t pointIndex = 0;
    std::int32_t rectIndex = 0;
    std::int32_t linkIndex = 0;
    std::int32_t emptyCount = 0;  // consecutive area queries that found no block
    std::int32_t levelIndex = 0;  // the level the sequence is at
  };

  RouteComponentBase(std::int32_t id, RoutingBlockRegistry* registry) : id_(id), registry_(registry) {}
  virtual ~RouteComponentBase() = default;
  RouteComponentBase(const RouteComponentBase&) = delete;
  RouteComponentBase& operator=(const RouteComponentBase&) = delete;

  // Takes the level count from the network, clears the cursor and keeps the widening flag. The
  // first query of the sequence is the one the derived Reset leaves in the current query.
  virtual void Reset(const RouteOptions* options, bool widening);
  // Advances to the next query; false when the sequence is complete.
  virtual bool Next() = 0;
  // Asked after a failed calculation with its status: true when a widened calculation may help.
  virtual bool ShouldRetry(int /*status*/) const { return false; }

  std::int32_t GetId() const { return id_; }
  RoutingBlockRegistry* GetRegistry() const { return registry_; }
  bool IsWidening() const { return widening_ != 0; }
  // The level count as the per-level sequences use it: 0 for a map of more than six levels.
  std::uint32_t GetUsableLevelCount() const { return levelCount_ > kMaxLevels ? 0 : levelCount_; }
  std::uint32_t GetLevelCount() const { return levelCount_; }

  // The current query, read and written by the runner.
  std::int32_t level = 0;
  std::int32_t count = kDefaultCount;
  std::int32_t kind = kNearest;
  const IntRect* area = nullptr;
  const MapPoint* point = nullptr;
  std::uint32_t blockId = 0;
  Cursor cursor;

 protected:
  // Sets the current query.
  void Query(std::int32_t queryKind, std::int32_t queryLevel, std::int32_t queryCount);

  std::int32_t id_;
  std::uint32_t levelCount_ = 0;
  std::uint8_t widening_ = 0;
  RoutingBlockRegistry* registry_;
};

std::ostream& operator<<(std::ostream& os, const RouteComponentBase& c);
