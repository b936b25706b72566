// The blocks of the running route calculation, by block id ((link id >> 8) AND 0xE7FFFF). A block
// enters when a block request of a route component finds it and leaves through Remove when the
// last component that holds it lets it go (or when the registry is destroyed).
//
// The map has 17 buckets until SizeFor sizes it for the expected number of blocks. The registered
// blocks are also listed one after the other: the map is sized for every block of the map files
// (tens of thousands on a country's map) while a route registers a few hundred, so whatever goes
// through all registered blocks after each calculation walks the list, not the buckets.
//
// One calculation hands its blocks over to the next: its set-up lets go of the blocks of the one
// before (the route components are reset) and then registers mostly the same blocks again. Between
// BeginHandOver and EndHandOver a block that its last holder lets go of stays registered, kept for
// the new components (as a new block would be: without data, speed table or search state); a
// component that finds it takes it up again instead of registering it anew, and EndHandOver
// removes the kept blocks that none took up. The search runs after it: it reaches only the blocks
// of its own calculation.
//
// The owner (the route calculator) wires the pieces: the registry with its loader, the router
// stepper on the registry (its block pool becomes the registry's at RouterStepper::Init), the
// search seed setup on both. Tear down in the reverse order: the seed setup (its components let go
// of their blocks), the stepper (the blocks of its pool leave the registry), the registry, the
// loader.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/HashMap.h"

class MapFilesInfo;
class RoutingBlock;
class RoutingBlockLoader;
class RoutingBlockPool;

// Block ids of one level are consecutive numbers: the key itself spreads them over the buckets,
// where the usual integer hash (key >> 4) would chain sixteen neighbouring blocks in one bucket.
struct BlockIdKeyTraits {
  static std::uint32_t Hash(std::int32_t key) { return static_cast<std::uint32_t>(key); }
  static bool Equal(std::int32_t a, std::int32_t b) { return a == b; }
};

using RoutingBlockMap = HashMap<std::int32_t, RoutingBlock*, BlockIdKeyTraits>;

class RoutingBlockRegistry {
 public:
  RoutingBlockRegistry(RoutingBlockLoader* loader = nullptr, RoutingBlockPool* pool = nullptr);
  virtual ~RoutingBlockRegistry();
  RoutingBlockRegistry(const RoutingBlockRegistry&) = delete;
  RoutingBlockRegistry& operator=(const RoutingBlockRegistry&) = delete;

  void SetLoader(RoutingBlockLoader* loader) { loader_ = loader; }
  void SetPool(RoutingBlockPool* pool) { pool_ = pool; }
  // The summary of the opened map files (set by the routing manager).
  void SetMapFilesInfo(const MapFilesInfo* info) { filesInfo_ = info; }
  RoutingBlockLoader* GetLoader() const { return loader_; }
  RoutingBlockPool* GetPool() const { return pool_; }
  const MapFilesInfo* GetMapFilesInfo() const { return filesInfo_; }

  bool Find(std::uint32_t blockId, RoutingBlock** out) const;
  RoutingBlock* Find(std::uint32_t blockId) const;
  // Registers the block under that id (in place of a block registered under it before).
  void Insert(std::uint32_t blockId, RoutingBlock* block);
  // Rebuilds the map with n x 12 / 10 buckets, one more when that is even (n held to
  // CachedRouteComponent::kMaxExpectedBlocks); registered blocks stay registered.
  void SizeFor(int n);
  // Takes the block out of the loader, resets it, removes its id and returns it to the pool.
  void Remove(RoutingBlock* block);
  // The same for every block of the list, in order, the loader told of them all at once.
  void Remove(const std::vector<RoutingBlock*>& blocks);
  // Blocks whose last holder let go of them: removed (Remove), or kept during a hand-over.
  void LetGo(const std::vector<RoutingBlock*>& blocks);
  void BeginHandOver() { handingOver_ = true; }
  bool IsHandingOver() const { return handingOver_; }
  // Removes the kept blocks that no component took up again, in the order they were kept.
  void EndHandOver();
  // A block kept by the hand-over that no component has taken up again.
  bool IsKept(const RoutingBlock* block) const;
  // Find, but null for a kept block: the blocks this calculation registered.
  RoutingBlock* FindInUse(std::uint32_t blockId) const;
  std::size_t GetKeptCount() const { return kept_.size(); }
  // Removes every registered block.
  void Clear();
  // Resets the labels of every registered block that has them. A block without a label array
  // keeps none: the search gives it one when it first reaches the block, so that the hundreds of
  // blocks a long route registers but never reaches cost no array each.
  void ResetLabels();

  int GetCount() const { return map_.GetCount(); }
  std::uint32_t GetBucketCount() const { return map_.GetHashTableSize(); }
  // Walks the registered blocks: position starts at kMapStart, null after the last.
  RoutingBlock* GetNext(MapPosition& position) const;
  // Network levels of the map (5 when no map is known).
  std::uint32_t GetLevelCount() const;

 private:
  // A registered block and its place in blocks_.
  struct Slot {
    RoutingBlock* block = nullptr;
    std::uint32_t index = 0;
  };
  using SlotMap = HashMap<std::int32_t, Slot, BlockIdKeyTraits>;

  // Removes the id and hands the block back (the loader already let go of it).
  void Drop(RoutingBlock* block);
  // Takes the block at that place out of blocks_ (the last one moves into its place).
  void Unlist(std::uint32_t index);

  SlotMap map_{0, 10};
  std::vector<RoutingBlock*> blocks_;  // the registered blocks, in no particular order
  bool handingOver_ = false;
  // Blocks kept by the hand-over (one let go of twice is listed twice; one that left the registry
  // since may be listed too).
  std::vector<RoutingBlock*> kept_;
  RoutingBlockLoader* loader_;
  const MapFilesInfo* filesInfo_ = nullptr;
  RoutingBlockPool* pool_;
};
