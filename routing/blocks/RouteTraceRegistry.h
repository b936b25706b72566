// The route trace's bookkeeping: the map blocks the trace works on, in up to 64 groups of at most
// 256 blocks (an entry's block position has 8 bits), and one link entry per directed link that
// the trace touches.
//   group 0:     the blocks around the trace's points, collected by the trace block collector
//                through the registry's TraceRegistryComponent; each owns 512 entries, one per
//                directed index;
//   groups 1-62: blocks the trace reaches later (GetOrCreateLinkEntry), created on demand, their
//                entries in entry array A;
//   group 63:    the blocks of the route points' links, their entries in entry array B.
// A block map from block id to (group, position, first entry number) finds a block's group.
//
// The calculation hands the registry on as its result (known on the calculator's side as the
// calculated route): the route leg looks up entries with FindLinkEntry and follows each entry's
// `next` to the following link of the route.
//
// A group-0 block whose entries all keep their starting values (a block the search labelled no
// link of) may have them made only when they are first looked at (DeferBlockEntries): a short
// route labels links in about half the blocks around its ends, and the entries of the others
// were most of the calculation's memory writes. Every reader sees the same entries either way.
//
// Used by one thread at a time (looking an entry up may make its block's entries).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "engine/LinkId.h"
#include "engine/MapPoint.h"
#include "foundation/HashMap.h"
#include "routing/blocks/BlockRefEx.h"
#include "routing/blocks/ObjectChunkPool.h"
#include "routing/blocks/TraceLinkEntry.h"
#include "routing/blocks/TraceRegistryComponent.h"

class MemoryPoolAdapter;
class RouteOptions;
class RoutingBlockRegistry;

// A route point of the trace: a link with its percentage and kind.
struct TraceRoutePoint {
  std::uint8_t percent = 0;
  std::int32_t kind = 0;
  std::uint32_t link = 0;
};

using BlockRefExPool = ObjectChunkPool<BlockRefEx>;

// Metres of a calculated route on links with these attributes (filled by the route assembly).
struct RouteStatistics {
  std::int64_t roadClass0 = 0;
  std::int64_t toll = 0;
  std::int64_t ferry = 0;
  std::int64_t tunnel = 0;
  std::int64_t noSpeedInfo = 0;
};

class RouteTraceRegistry {
 public:
  static constexpr std::uint32_t kGroups = 64;
  static constexpr std::uint32_t kFirstGroup = 0;
  static constexpr std::uint32_t kRoutePointGroup = 63;
  static constexpr std::uint32_t kGroupCapacity = 256;
  static constexpr std::uint32_t kMapBuckets = 181;
  static constexpr std::uint32_t kDirectedLinks = 512;
  static constexpr std::uint32_t kLevels = 6;

  // The network (the calculation's block registry), the pool of block objects (shared with the
  // trace block collector) and the allocator of the first group's entry arrays.
  RouteTraceRegistry(RoutingBlockRegistry* network, BlockRefExPool* pool, MemoryPoolAdapter* allocator);
  virtual ~RouteTraceRegistry();
  RouteTraceRegistry(const RouteTraceRegistry&) = delete;
  RouteTraceRegistry& operator=(const RouteTraceRegistry&) = delete;

  // Resets the component with the options (not widened), copies the route points and prepares
  // the block map and groups 0 and 63.
  void SetRoutePoints(const TraceRoutePoint* points, std::size_t count, const RouteOptions* options);
  // The trace's points (the first is the registry's reference point), for the component.
  void SetTracePoints(std::vector<MapPoint> points);
  // The minimum time: 16 for pedestrians and cyclists or from 4000000 m, 8 from 2000000 m, else 4.
  void SetTimeFloor(const RouteOptions* options, std::int64_t distanceMetres);

  // Appends a collected block to group 0 (entries 0-511) and maps it; false when the block is
  // mapped already or group 0 is full.
  bool AddToGroup0(BlockRefEx* block);
  void ComputeLevelSpread();
  // 512 entries for every block of group 0 (one allocation each), entry j placed at directed
  // index j with the cost and time given (0 and 0 unless a caller that overwrites them at once
  // starts them where it wants them); after a failed allocation the remaining blocks get none.
  // False when one failed.
  bool AllocateGroup0Entries(std::uint32_t cost = 0, std::uint16_t time = 0);
  // The same for the block at one position of group 0 (nothing for one that has its entries or a
  // position beyond the group); false when the allocation failed.
  bool AllocateBlockEntries(std::size_t position, std::uint32_t cost, std::uint16_t time);
  // The same, made when an entry of the block is first looked at (FindLinkEntry, EntryAt,
  // OwnEntriesAt, GetOrCreateLinkEntry); when that allocation fails the block has none. Nothing
  // for a block that has its entries or a position beyond the group.
  void DeferBlockEntries(std::size_t position, std::uint32_t cost, std::uint16_t time);
  // The 512 entries of the block at a position of group 0 (made now when they were deferred);
  // null when it has none.
  TraceLinkEntry* OwnEntriesAt(std::size_t position) const;
  void RegisterRoutePointLinks();

  TraceLinkEntry* FindLinkEntry(std::uint32_t link) const { return EntryAt(PlaceOf(link_id::BlockId(link)), link_id::DirectedIndex(link)); }
  // Where a mapped block's entries are. A block keeps its group and position once mapped, so a
  // caller that looks up many links of few blocks (the route walk) can keep the place and ask
  // EntryAt for each link instead of FindLinkEntry.
  struct BlockPlace {
    const BlockRefEx* block = nullptr;  // null: the block is not mapped
    std::uint32_t group = 0;
    std::uint32_t position = 0;
  };
  BlockPlace PlaceOf(std::uint32_t blockId) const;
  // FindLinkEntry for the link of the directed index in the block at the place.
  TraceLinkEntry* EntryAt(const BlockPlace& place, std::uint32_t directedIndex) const {
    const BlockRefEx* b = place.block;
    if (b == nullptr) return nullptr;
    if (place.group == kFirstGroup) {
      if (directedIndex < static_cast<std::uint32_t>(b->firstEntry) || directedIndex > static_cast<std::uint32_t>(b->lastEntry)) {
        return nullptr;
      }
      if (b->ownEntries == nullptr && (!b->entriesDeferred || !MakeDeferredEntries(place.position))) return nullptr;
      return &b->ownEntries[directedIndex];
    }
    return SharedEntryAt(place, directedIndex);
  }
  // Null when the link's block is not in the network or every group is full.
  TraceLinkEntry* GetOrCreateLinkEntry(std::uint32_t link);
  // GetOrCreateLinkEntry for a link whose entry EntryAt did not find at the place of its block
  // (from PlaceOf): the new entry, without looking the link and its block up again.
  TraceLinkEntry* CreateLinkEntry(std::uint32_t link, const BlockPlace& place);
  void ClearBlockStates();

  // The block of an entry, through its group and position; null when there is none.
  BlockRefEx* GetBlockOf(const TraceLinkEntry* entry) const;
  // The entry's directed link id (bit 27 set for the direction).
  std::uint32_t GetLinkId(const TraceLinkEntry* entry) const;
  const std::vector<BlockRefEx*>* GetGroup(std::uint32_t group) const { return group < kGroups ? groups_[group] : nullptr; }
  // Whether an entry of groups 1 to 63 (the entry arrays they share) satisfies the predicate.
  template <typename Predicate>
  bool AnySharedEntry(Predicate predicate) const {
    for (const TraceEntryArray* array : {&arrayA_, &arrayB_}) {
      for (const TraceLinkEntry* e : *array) {
        if (e != nullptr && predicate(*e)) return true;
      }
    }
    return false;
  }
  // Group number and position of a mapped block; false when it is not mapped.
  bool Locate(std::uint32_t blockId, std::uint32_t* group, std::uint32_t* position) const;

  TraceRegistryComponent& GetComponent() { return component_; }
  RoutingBlockRegistry* GetNetwork() const { return network_; }
  BlockRefExPool* GetPool() const { return pool_; }
  std::uint32_t GetMapBuckets() const { return map_.GetHashTableSize(); }
  const std::vector<TraceRoutePoint>& GetRoutePoints() const { return routePoints_; }

  // The departure check of a guided leg: once the vehicle is farther than departureLimit metres
  // (0: no check) from departureReference, the leg recalculates from where the vehicle is heading.
  // The calculator leaves the limit at 0.
  std::int32_t departureLimit = 0;
  MapPoint departureReference;

  std::int32_t minimumCost = 1;
  std::int32_t minimumTime = 1;
  std::uint32_t startLink = 0;  // set by the trace
  RouteStatistics statistics;   // of the way from the start link to the targets
  MapPoint destination;         // of the calculation
  std::array<MapPoint, kLevels> levelCentre{};
  std::array<std::int32_t, kLevels> levelSpread{};

 private:
  struct MapSlot {
    std::uint16_t positionGroup = 0;  // position << 8 | group
    std::int32_t firstEntry = 0;
    std::vector<BlockRefEx*>* group = nullptr;
  };
  using BlockMap = HashMap<std::int32_t, MapSlot, IntKeyTraits>;

  const MapSlot* FindSlot(std::uint32_t blockId) const;
  // Allocates and fills the 512 entries of a group-0 block; false when the allocation failed.
  bool MakeBlockEntries(BlockRefEx* block, std::uint32_t position, std::uint32_t cost, std::uint16_t time) const;
  // The deferred entries of the group-0 block at the position; false when it got none.
  bool MakeDeferredEntries(std::uint32_t position) const;
  TraceLinkEntry* SharedEntryAt(const BlockPlace& place, std::uint32_t directedIndex) const;
  void Map(std::uint32_t blockId, std::uint32_t group, std::uint32_t position, std::int32_t firstEntry);
  TraceLinkEntry* NewEntry(TraceEntryArray& array, std::uint32_t directedIndex, std::uint32_t group, std::uint32_t position, std::int32_t* index);
  BlockRefEx* NewBlock(RoutingBlock* state, TraceEntryArray* array);

  RoutingBlockRegistry* network_;
  BlockRefExPool* pool_;
  MemoryPoolAdapter* allocator_;
  std::array<std::vector<BlockRefEx*>*, kGroups> groups_{};
  std::array<std::unique_ptr<std::vector<BlockRefEx*>>, kGroups> ownGroups_{};
  // Entries are taken and never given back while the registry lives: a route walk makes some
  // hundreds to thousands of them, in chunks of 256 after the first 96.
  ObjectChunkPool<TraceLinkEntry> entryPool_{96, 256};
  BlockMap map_{0, 10};
  TraceEntryArray arrayA_{nullptr};
  TraceEntryArray arrayB_{nullptr};
  // Where each entry of groups 1 to 63 lies in its array (0: none), by group, then 512 places per
  // block position, one per directed index: the route walk looks entries up for every link, and a
  // scan of a block's range of the shared array grew with every entry made after the block's
  // first. The entry made last for a place counts.
  std::array<std::vector<std::int32_t>, kGroups> entryAt_{};
  std::vector<TraceRoutePoint> routePoints_;
  TraceRegistryComponent component_;
};

std::ostream& operator<<(std::ostream& os, const TraceRoutePoint& p);
