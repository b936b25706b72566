// A route component that holds the blocks its queries found: a map from block id to the
// registered block, each entry holding one share of the block. Letting go of a block gives that
// share back; the block leaves the registry when the last component that holds it lets it go.
// Reset and destruction let go of every held block.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/HashMap.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/RouteComponentBase.h"
#include "routing/blocks/RoutingBlockRegistry.h"

class RoutingBlock;

class CachedRouteComponent : public RouteComponentBase {
 public:
  CachedRouteComponent(std::int32_t id, RoutingBlockRegistry* registry);
  ~CachedRouteComponent() override;

  // Also: expected blocks 0, a copy of the options, every held block let go.
  void Reset(const RouteOptions* options, bool widening) override;

  // Sizes the map for n blocks (n x 12 / 10 buckets, one more when even; n held to
  // kMaxExpectedBlocks) and records n as the expected number of blocks.
  void SizeCache(int n);
  // The most blocks a hash map is sized for. The expectation comes from map file headers; a larger
  // one (a damaged header) would take gigabytes of buckets, while more blocks than this only
  // share buckets.
  static constexpr int kMaxExpectedBlocks = 1 << 20;
  int GetExpectedBlocks() const { return expectedBlocks_; }

  // Records a block found for this component (one share more); false when it is held already.
  bool Hold(RoutingBlock* block);
  bool Holds(std::uint32_t blockId) const;
  RoutingBlock* FindHeld(std::uint32_t blockId) const;
  // Gives the component's share of every held block back.
  void LetGoAll();
  int GetHeldCount() const { return blocks_.GetCount(); }
  std::uint32_t GetCacheBuckets() const { return blocks_.GetHashTableSize(); }
  // Walks the held blocks (position from kMapStart).
  RoutingBlock* GetNextHeld(MapPosition& position) const;

  const RouteOptions& GetOptions() const { return options_; }
  bool IsMotorVehicle() const { return options_.IsMotorVehicle(); }

 protected:
  // Gives the component's share of one block back: true when this was the last holder's share
  // (share count 1 or 2) and the block is to leave the registry.
  static bool LetGo(RoutingBlock* block);

  int expectedBlocks_ = 0;
  RouteOptions options_;
  RoutingBlockMap blocks_{0, 10};
  // The held blocks in the order they were held (after SizeCache: in the order of its walk).
  std::vector<RoutingBlock*> heldOrder_;
};
