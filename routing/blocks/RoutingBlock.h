// One map block as a route calculation sees it: the block reference (id, part keys, neighbour
// flag, bounds), its routing data once loaded (the block's attribute part: link records, node
// records, the table of nodes in other blocks and the neighbour list), one search label per
// directed link and, on demand, a table of overridden link speeds.
//
// Directed links: a block has at most 256 links (element indexes 0-255); the directed index of a
// link is 256 x (bit 27 of its id) + its element index, 0 to 511. Every per-link array here has
// 512 entries indexed that way: entry e holds the value along the link's drawing direction,
// 256 + e the value against it.
//
// Blocks come from the RoutingBlockPool, are keyed by id in the RoutingBlockRegistry, and their
// data is brought in and out of the block cache by the RoutingBlockLoader. Arrays are allocated
// through the calculation's allocator (the engine's memory pool).
//
// The route search labels its network through `labels` and `labelBase` (the encoding of a label
// word belongs to the search); the link queue of the block-wise searches hangs on `linkQueue`.
// In the search's terms a routing block is the router block state, the registry the router
// network and the loader the router block cache.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "engine/map/BlockRef.h"
#include "engine/map/MapAttributeEntry.h"
#include "engine/map/MapAttributePart.h"

class MemoryPoolAdapter;
class RouteHelperObject;

class RoutingBlock : public BlockRef {
 public:
  enum DataStatus : std::int32_t { kNotLoaded = 0, kLoading = 1, kLoaded = 2, kCached = 3 };
  static constexpr std::uint32_t kDirectedLinks = 512;
  static constexpr std::uint32_t kAgainst = 256;  // offset of the against-direction half
  static constexpr std::uint32_t kNoLabel = 0x1FFFFFF;  // a label word that was never set
  static constexpr std::int32_t kNoBase = -1;

  RoutingBlock() = default;
  ~RoutingBlock() override;
  RoutingBlock(const RoutingBlock&) = delete;
  RoutingBlock& operator=(const RoutingBlock&) = delete;

  // Ready for a new use: takes the allocator and the block reference; counters as constructed.
  void InitForUse(MemoryPoolAdapter* allocator, const BlockRef& ref);
  // Back to the constructed state (arrays freed, reference cleared); the allocator stays.
  void Reset();
  // Base -1 and every label word kNoLabel, in the block's array (allocated when it has none).
  // False when it cannot be allocated.
  bool ResetLabels();
  // Frees the labels and the speed table.
  void FreeArrays();

  // The speed table, created from the link records on first use: own-direction speeds (bits 7-13
  // of the record's second word) in entries 0-255, against-direction speeds (bits 0-6) in
  // 256-511. False without loaded routing data or memory; then nothing changes.
  bool CreateSpeedTable();
  // The speed of an element in one direction becomes the smaller of its value and the cap.
  bool LowerSpeed(std::uint32_t element, bool against, std::uint8_t cap);
  // The speed of an element in one direction becomes the value.
  bool SetSpeed(std::uint32_t element, bool against, std::uint8_t value);

  // ---- Routing data (valid while the data status is 2 or 3)
  bool HasData() const { return linkTable != nullptr && linkTableSize != 0; }
  MapAttributePart GetPart() const { return MapAttributePart(linkTable, linkTableSize); }
  // Number of link records (the element count); 0 without data.
  std::uint32_t GetLinkCount() const;
  // The record of an element; empty when absent or outside the data. (Here, so that the route
  // walk inlines it.)
  std::optional<MapAttributeEntry> GetLinkRecord(std::uint32_t element) const {
    if (!HasData()) return std::nullopt;
    return GetPart().GetEntry(element);
  }
  // Raw 8 bytes of an element's record; null when absent. (Here, so that the search inlines it.)
  const std::uint8_t* GetLinkRecordBytes(std::uint32_t element) const {
    return element < recordCount ? recordTable + std::size_t{element} * MapAttributeEntry::kSize : nullptr;
  }
  // Sets the routing data and works out once where its link records lie: the search reads a
  // record for every successor it evaluates, and checking the part's head each time was a
  // noticeable share of its work.
  void SetRoutingData(const std::uint8_t* table, std::uint32_t size);
  // Both speeds of an element: from the speed table when there is one, else from the record.
  // False when the element has no record.
  bool GetSpeeds(std::uint32_t element, std::uint8_t& own, std::uint8_t& against) const;
  // The speed in the direction of travel of a link id (bit 27 clear: own, set: against); 0 when
  // the link has no record.
  std::uint8_t GetDirectedSpeed(std::uint32_t linkId) const;
  // The record of node n of this block; invalid when absent.
  MapNodeRecord GetNodeRecord(std::uint32_t n) const { return GetPart().GetNodeRecord(n); }
  // Entry k of the table of nodes in other blocks (full node ids); empty when absent.
  std::optional<std::uint32_t> GetExternalNodeId(std::uint32_t k) const { return GetPart().ReadItemWord(k); }
  // Full node ids at the start and end of an element (external references resolved).
  std::optional<std::uint32_t> GetStartNodeId(std::uint32_t element) const;
  std::optional<std::uint32_t> GetEndNodeId(std::uint32_t element) const;

  // ---- Members (in the order the calculation keeps them)
  RouteHelperObject* linkQueue = nullptr;  // the block-wise searches' queue of this block
  std::uint32_t word2 = 0;                 // kept for the search's own use
  std::uint32_t word3 = 0;
  std::int32_t labelBase = kNoBase;        // the labels' base cost; -1 while no label is set
  std::int32_t shareCount = 1;             // holders: the registry and each route component
  std::int32_t acquireCount = 0;           // users that acquired the data and did not release it
  std::int32_t lruIndex = -1;              // entry in the loader's list; -1 when not listed
  std::int32_t lruPrevious = -1;           // the entry before it when it was appended
  std::uint8_t* speedTable = nullptr;      // 512 speeds, null until a speed is overridden
  std::uint32_t word4 = 0;
  std::int32_t dataStatus = kNotLoaded;    // DataStatus
  MemoryPoolAdapter* allocator = nullptr;
  const std::uint8_t* linkTable = nullptr;  // the routing data as the block cache delivers it
  std::uint32_t linkTableSize = 0;          // bytes behind linkTable
  std::uint32_t* labels = nullptr;          // 512 label words
  // Where the link records lie (SetRoutingData): the records below recordCount lie whole inside
  // the data; 0 without data.
  const std::uint8_t* recordTable = nullptr;
  std::uint32_t recordCount = 0;
};

std::ostream& operator<<(std::ostream& os, const RoutingBlock& block);
