/*
 * Keeps a map from block id to group and position, and finds or makes the entry of a directed link
 * through it. Blocks come in through AddToGroup0, RegisterRoutePointLinks or CreateLinkEntry; each
 * stores the block in its group first and then maps it, since the position is the block's index
 * there. Lookups go back through PlaceOf. Entries of group 0 lie in one array per block, indexed
 * directly, while those of the other groups come from a pool and are found through entryAt_.
 * SetRoutePoints empties the map, so it has to run before blocks are added.
 */
#include "routing/blocks/RouteTraceRegistry.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>
#include <type_traits>

#include "engine/LinkId.h"
#include "engine/MemoryPoolAdapter.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockRegistry.h"

namespace {
// AllocateGroup0Entries writes an entry as two words: the element, position, time and packed word
// in the first (the element its lowest byte), `next` in the second.
static_assert(std::endian::native == std::endian::little);
// MakeBlockEntries copies the first eight bytes as one number and writes the rest as a null
// pointer, so a field moved or added in the entry must keep this layout.
static_assert(sizeof(TraceLinkEntry) == 16 && offsetof(TraceLinkEntry, element) == 0 && offsetof(TraceLinkEntry, next) == 8);
static_assert(std::is_trivially_copyable_v<TraceLinkEntry>);
// The two words of an entry, added to and stored as one.
typedef std::uint64_t EntryWords __attribute__((vector_size(16)));
static_assert(sizeof(EntryWords) == sizeof(TraceLinkEntry));

// Keeps bits 0 to 18 and the level in bits 21 to 23. Bit 19 is where the direction bit of a link
// id (27) lands after the shift by 8, so both directions of a link give the same key.
std::int32_t Key(std::uint32_t blockId) { return static_cast<std::int32_t>(blockId & 0xE7FFFFu); }
}  // namespace

std::ostream& operator<<(std::ostream& os, const TraceLinkEntry& e) {
  return os << "TraceLinkEntry{index=" << e.DirectedIndex() << " group=" << e.Group() << " position=" << int(e.blockPosition)
            << " cost=" << e.Cost() << " time=" << e.time << (e.next != nullptr ? " next" : "") << "}";
}

std::ostream& operator<<(std::ostream& os, const BlockRefEx& b) {
  return os << "BlockRefEx{id=0x" << std::hex << b.blockId << std::dec << " entries " << b.firstEntry << ".." << b.lastEntry
            << " count=" << b.entryCount << (b.state != nullptr ? " state" : "") << "}";
}

std::ostream& operator<<(std::ostream& os, const TraceRoutePoint& p) {
  return os << "TraceRoutePoint{" << int(p.percent) << "% kind " << p.kind << " link 0x" << std::hex << p.link << std::dec << "}";
}

RouteTraceRegistry::RouteTraceRegistry(RoutingBlockRegistry* network, BlockRefExPool* pool, MemoryPoolAdapter* allocator)
    : network_(network), pool_(pool), allocator_(allocator), component_(network) {
  // Groups 0 and 63 exist from the start because the methods working on them dereference them
  // without a null check; CreateLinkEntry makes groups 1 to 62 on demand.
  ownGroups_[kFirstGroup] = std::make_unique<std::vector<BlockRefEx*>>();
  ownGroups_[kRoutePointGroup] = std::make_unique<std::vector<BlockRefEx*>>();
  groups_[kFirstGroup] = ownGroups_[kFirstGroup].get();
  groups_[kRoutePointGroup] = ownGroups_[kRoutePointGroup].get();
}

RouteTraceRegistry::~RouteTraceRegistry() {
  for (std::uint32_t g = 0; g < kGroups; ++g) {
    if (groups_[g] == nullptr) continue;
    for (BlockRefEx* b : *groups_[g]) {
      if (b == nullptr) continue;
      // The entry array goes back before the block does: Return overwrites the block with a new
      // object and the pointer would be lost. Pool and allocator must therefore outlive the
      // registry.
      if (b->ownEntries != nullptr && allocator_ != nullptr) allocator_->Free(b->ownEntries);
      if (pool_ != nullptr) pool_->Return(b);
    }
  }
  // The entries of groups 1 to 63 go with their pool, which is the registry's own.
}

void RouteTraceRegistry::SetRoutePoints(const TraceRoutePoint* points, std::size_t count, const RouteOptions* options) {
  component_.Reset(options, false);
  map_.RemoveAll();
  map_.InitHashTable(kMapBuckets, true);
  // Null points give an empty list, whatever the count says.
  routePoints_.assign(points, points + (points != nullptr ? count : 0));
  // One more than the points, because element 0 of the array is the null it starts with. That
  // keeps entry number 0 free to mean "none".
  arrayB_.reserve(count + 1);
  groups_[kRoutePointGroup]->reserve(16);
  for (std::uint32_t g = 1; g < kRoutePointGroup; ++g) groups_[g] = ownGroups_[g].get();
}

void RouteTraceRegistry::SetTracePoints(std::vector<MapPoint> points) { component_.SetPoints(std::move(points)); }

void RouteTraceRegistry::SetTimeFloor(const RouteOptions* options, std::int64_t distanceMetres) {
  // Without options the route counts as one of a motor vehicle, so only the distance decides:
  // 2500000 m gives 8, and exactly 4000000 m already gives 16.
  const bool slow = options != nullptr && (options->naviMode == RouteOptions::kPedestrian || options->naviMode == RouteOptions::kBicycle);
  if (slow || distanceMetres >= 4000000) {
    minimumTime = 16;
  } else if (distanceMetres >= 2000000) {
    minimumTime = 8;
  } else {
    minimumTime = 4;
  }
}

const RouteTraceRegistry::MapSlot* RouteTraceRegistry::FindSlot(std::uint32_t blockId) const {
  const BlockMap::Assoc* a = map_.GetAssocAt(Key(blockId), nullptr);
  return a != nullptr ? &a->value : nullptr;
}

// Packs position and group into 16 bits: position 3 in group 63 is 3 * 256 + 63 = 831, and Locate
// gets back 831 & 0xFF = 63 and 831 >> 8 = 3. This holds as long as a group has at most 256
// blocks.
void RouteTraceRegistry::Map(std::uint32_t blockId, std::uint32_t group, std::uint32_t position, std::int32_t firstEntry) {
  MapSlot& slot = map_[Key(blockId)];
  slot.positionGroup = static_cast<std::uint16_t>((position << 8) | group);
  slot.firstEntry = firstEntry;
  slot.group = groups_[group];
}

bool RouteTraceRegistry::Locate(std::uint32_t blockId, std::uint32_t* group, std::uint32_t* position) const {
  const MapSlot* slot = FindSlot(blockId);
  if (slot == nullptr) return false;
  if (group != nullptr) *group = slot->positionGroup & 0xFF;
  if (position != nullptr) *position = slot->positionGroup >> 8;
  return true;
}

// On false the block is not stored, so the registry neither maps it nor returns it to the pool.
// Once added, the destructor returns it, so it has to come from the registry's pool.
bool RouteTraceRegistry::AddToGroup0(BlockRefEx* block) {
  std::vector<BlockRefEx*>& g0 = *groups_[kFirstGroup];
  if (block == nullptr || FindSlot(block->blockId) != nullptr || g0.size() >= kGroupCapacity) return false;
  // The range covers every directed index, so EntryAt can use the index itself as the entry
  // number. The shared array pointer stays null because the entries of this group are the block's
  // own.
  block->firstEntry = 0;
  block->lastEntry = kDirectedLinks - 1;
  block->entryCount = kDirectedLinks;
  block->entries = nullptr;
  g0.push_back(block);
  Map(block->blockId, kFirstGroup, static_cast<std::uint32_t>(g0.size() - 1), 0);
  return true;
}

// Works out, per level, the mean of the block centres and the mean distance of the blocks from it
// in metres. It takes two passes over group 0 because the distances need the finished mean. Blocks
// with all-zero bounds are left out of both passes, so the count of the first pass also fits the
// second.
void RouteTraceRegistry::ComputeLevelSpread() {
  std::array<std::int64_t, kLevels> sumX{}, sumY{}, count{};
  const std::vector<BlockRefEx*>& g0 = *groups_[kFirstGroup];
  auto usable = [](const BlockRefEx* b, std::uint32_t& level) {
    const IntRect& r = b->bounds;
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return false;
    level = (b->blockId >> 21) & 7;
    return level < kLevels;  // levels 6 and 7 have no statistics
  };
  for (const BlockRefEx* b : g0) {
    std::uint32_t level = 0;
    if (!usable(b, level)) continue;
    // Added in 64 bits, since the sum of two 32-bit coordinates can overflow before it is halved.
    sumX[level] += (static_cast<std::int64_t>(b->bounds.left) + b->bounds.right) / 2;
    sumY[level] += (static_cast<std::int64_t>(b->bounds.top) + b->bounds.bottom) / 2;
    ++count[level];
  }
  for (std::uint32_t l = 0; l < kLevels; ++l) {
    // A level without usable blocks keeps the centre it had; its spread becomes 0 below.
    if (count[l] == 0) continue;
    levelCentre[l].x = static_cast<int>(sumX[l] / count[l]);
    levelCentre[l].y = static_cast<int>(sumY[l] / count[l]);
  }
  std::array<std::int64_t, kLevels> sumDistance{};
  for (const BlockRefEx* b : g0) {
    std::uint32_t level = 0;
    if (!usable(b, level)) continue;
    MapPoint centre(static_cast<int>((static_cast<std::int64_t>(b->bounds.left) + b->bounds.right) / 2),
                    static_cast<int>((static_cast<std::int64_t>(b->bounds.top) + b->bounds.bottom) / 2));
    sumDistance[level] += centre.DistanceCm(levelCentre[level]) / 100;
  }
  for (std::uint32_t l = 0; l < kLevels; ++l) {
    levelSpread[l] = count[l] == 0 ? 0 : static_cast<std::int32_t>(sumDistance[l] / count[l]);
  }
}

bool RouteTraceRegistry::AllocateGroup0Entries(std::uint32_t cost, std::uint16_t time) {
  for (std::size_t position = 0; position < groups_[kFirstGroup]->size(); ++position) {
    if (!AllocateBlockEntries(position, cost, time)) return false;
  }
  return true;
}

bool RouteTraceRegistry::AllocateBlockEntries(std::size_t position, std::uint32_t cost, std::uint16_t time) {
  std::vector<BlockRefEx*>& g0 = *groups_[kFirstGroup];
  if (position >= g0.size()) return true;
  BlockRefEx* b = g0[position];
  // A block that has its entries keeps them with their present values; the cost and time given
  // here are not applied.
  if (b->ownEntries != nullptr) return true;
  // Cleared before the allocation, so that after a failure a later lookup does not try again with
  // the deferred values.
  b->entriesDeferred = false;
  return MakeBlockEntries(b, static_cast<std::uint32_t>(position), cost, time);
}

// Only notes the values; MakeDeferredEntries uses them at the first lookup. A second call before
// that replaces the cost and time of the first.
void RouteTraceRegistry::DeferBlockEntries(std::size_t position, std::uint32_t cost, std::uint16_t time) {
  std::vector<BlockRefEx*>& g0 = *groups_[kFirstGroup];
  if (position >= g0.size() || g0[position]->ownEntries != nullptr) return;
  BlockRefEx* b = g0[position];
  b->entriesDeferred = true;
  b->deferredCost = cost;
  b->deferredTime = time;
}

// Const because lookups call it: the registry's own members stay as they are and only the block
// object, reached through a pointer, changes.
bool RouteTraceRegistry::MakeDeferredEntries(std::uint32_t position) const {
  const std::vector<BlockRefEx*>& g0 = *groups_[kFirstGroup];
  if (position >= g0.size()) return false;
  BlockRefEx* b = g0[position];
  if (b->ownEntries != nullptr) return true;
  if (!b->entriesDeferred) return false;
  // Once: a failed allocation leaves the block without entries, as AllocateBlockEntries would.
  b->entriesDeferred = false;
  return MakeBlockEntries(b, position, b->deferredCost, b->deferredTime);
}

TraceLinkEntry* RouteTraceRegistry::OwnEntriesAt(std::size_t position) const {
  const std::vector<BlockRefEx*>& g0 = *groups_[kFirstGroup];
  if (position >= g0.size()) return nullptr;
  // The result can be ignored, as a failure leaves ownEntries null and that is what the caller
  // gets.
  if (g0[position]->ownEntries == nullptr) MakeDeferredEntries(static_cast<std::uint32_t>(position));
  return g0[position]->ownEntries;
}

bool RouteTraceRegistry::MakeBlockEntries(BlockRefEx* b, std::uint32_t position, std::uint32_t cost, std::uint16_t time) const {
  void* memory = allocator_ != nullptr ? allocator_->Allocate(sizeof(TraceLinkEntry) * kDirectedLinks) : nullptr;
  if (memory == nullptr) return false;
  auto* entries = static_cast<TraceLinkEntry*>(memory);
  // Every route makes some twenty thousand of these, and storing them field by field made the
  // stores the cost: each entry is written as one 16-byte store of its first eight bytes and a
  // null `next`, the first eight bytes those of the half's first entry with the element counted
  // up (the element is the lowest byte).
  for (std::uint32_t half = 0; half < kDirectedLinks; half += 256) {
    TraceLinkEntry first;
    // The second half starts at directed index 256, the reversed direction of element 0. Its words
    // are built anew because the step after element 255 carries out of the lowest byte into the
    // next field.
    first.Place(half, kFirstGroup, position);
    first.SetCost(cost);
    first.time = time;
    std::uint64_t head = 0;
    std::memcpy(&head, &first, sizeof(head));
    EntryWords words = {head, 0};
    const EntryWords step = {1, 0};
#pragma GCC unroll 8
    for (std::uint32_t element = 0; element < 256; ++element) {
      // The memory comes raw from the allocator, so each store has to write all 16 bytes of an
      // entry, `next` included. The copy also makes no demand on the alignment of that memory.
      std::memcpy(static_cast<void*>(&entries[half + element]), &words, sizeof(words));
      words += step;
    }
  }
  b->ownEntries = entries;
  return true;
}

// Takes an entry from the pool, appends it to the shared array and notes its number in entryAt_,
// where SharedEntryAt looks for it. For position 2 and directed index 5 the place is 2 * 512 + 5 =
// 1029, and the table grows to 3 * 512 = 1536 places, with 0 meaning no entry. A second entry for
// the same place takes over the number.
TraceLinkEntry* RouteTraceRegistry::NewEntry(TraceEntryArray& array, std::uint32_t directedIndex, std::uint32_t group,
                                             std::uint32_t position, std::int32_t* index) {
  TraceLinkEntry* e = entryPool_.Take();
  e->Place(directedIndex, group, position);
  array.push_back(e);
  *index = static_cast<std::int32_t>(array.size() - 1);
  if (group != kFirstGroup) {
    std::vector<std::int32_t>& at = entryAt_[group];
    const std::size_t place = std::size_t{position} * kDirectedLinks + directedIndex;
    if (at.size() <= place) at.resize(std::size_t{position + 1} * kDirectedLinks, 0);
    at[place] = *index;
  }
  return e;
}

BlockRefEx* RouteTraceRegistry::NewBlock(RoutingBlock* state, TraceEntryArray* array) {
  if (pool_ == nullptr) return nullptr;
  BlockRefEx* b = pool_->Take();
  // Copies only the base part (id, bounds and the like) from the network's block; the trace's own
  // fields are set separately.
  static_cast<BlockRef&>(*b) = static_cast<const BlockRef&>(*state);
  b->state = state;
  b->entries = array;
  return b;
}

// Gives each route point's link an entry, by where its block already is. A point whose block the
// network does not have, or for which group 63 has no room, is passed over without an entry.
void RouteTraceRegistry::RegisterRoutePointLinks() {
  std::vector<BlockRefEx*>& g63 = *groups_[kRoutePointGroup];
  for (const TraceRoutePoint& p : routePoints_) {
    const std::uint32_t blockId = link_id::BlockId(p.link);
    const std::uint32_t index = link_id::DirectedIndex(p.link);
    std::uint32_t group = 0, position = 0;
    if (!Locate(blockId, &group, &position)) {
      RoutingBlock* state = network_ != nullptr ? network_->Find(blockId) : nullptr;
      if (state == nullptr || g63.size() >= kGroupCapacity) continue;
      BlockRefEx* b = NewBlock(state, &arrayB_);
      if (b == nullptr) continue;
      g63.push_back(b);
      position = static_cast<std::uint32_t>(g63.size() - 1);
      std::int32_t at = 0;
      NewEntry(arrayB_, index, kRoutePointGroup, position, &at);
      Map(blockId, kRoutePointGroup, position, at);
      b->firstEntry = b->lastEntry = at;
      b->entryCount = 1;
    } else if (group == kFirstGroup) {
      BlockRefEx* b = (*groups_[kFirstGroup])[position];
      // Deferred entries need nothing here, because they get the same index, group and position
      // when they are made.
      if (b->ownEntries != nullptr && index <= static_cast<std::uint32_t>(b->lastEntry)) {
        b->ownEntries[index].Place(index, kFirstGroup, position);
      }
    } else if (group == kRoutePointGroup) {
      BlockRefEx* b = g63[position];
      if (FindLinkEntry(p.link) != nullptr) continue;  // a second route point on the same link
      std::int32_t at = 0;
      NewEntry(arrayB_, index, kRoutePointGroup, position, &at);
      // The range stretches over entries of other blocks made in between. With points in blocks X,
      // Y and X again the entries are 1, 2 and 3: X then has the range 1 to 3 but a count of 2, so
      // the range alone does not tell whose an entry is.
      b->lastEntry = at;
      ++b->entryCount;
    }
  }
}

// Answers a null block both for an unmapped block and for one whose position lies outside its
// group; CreateLinkEntry tells the two apart with Locate.
RouteTraceRegistry::BlockPlace RouteTraceRegistry::PlaceOf(std::uint32_t blockId) const {
  const MapSlot* slot = FindSlot(blockId);
  if (slot == nullptr) return {};
  const std::uint32_t group = slot->positionGroup & 0xFF, position = slot->positionGroup >> 8;
  const std::vector<BlockRefEx*>* g = groups_[group];
  if (g == nullptr || position >= g->size()) return {};
  return {(*g)[position], group, position};
}

TraceLinkEntry* RouteTraceRegistry::SharedEntryAt(const BlockPlace& place, std::uint32_t index) const {
  const BlockRefEx* b = place.block;
  // Entry 0 is the null at the start of the shared arrays, so a first entry of 0 means that the
  // block has none.
  if (b->entries == nullptr || b->firstEntry <= 0) return nullptr;
  const TraceEntryArray& array = *b->entries;
  // The entry made last for the place; only one inside the block's range counts (an earlier block
  // at the same place left its entries below it).
  const std::vector<std::int32_t>& at = entryAt_[place.group];
  const std::size_t where = std::size_t{place.position} * kDirectedLinks + index;
  if (where >= at.size() || at[where] == 0) return nullptr;
  const std::int32_t i = at[where];
  if (i < b->firstEntry || i > b->lastEntry || i >= static_cast<std::int32_t>(array.size())) return nullptr;
  TraceLinkEntry* e = array[static_cast<std::size_t>(i)];
  // Checks the entry against the place asked for, since the range of a block can hold entries of
  // others.
  if (e != nullptr && e->DirectedIndex() == index && e->Group() == place.group && e->blockPosition == place.position) return e;
  return nullptr;
}

// The place is looked up once and serves both the search and the creation.
TraceLinkEntry* RouteTraceRegistry::GetOrCreateLinkEntry(std::uint32_t link) {
  const BlockPlace place = PlaceOf(link_id::BlockId(link));
  if (TraceLinkEntry* found = EntryAt(place, link_id::DirectedIndex(link))) return found;
  return CreateLinkEntry(link, place);
}

// Expects that the link has no entry yet: it does not check, and a second entry would hide the
// first from lookups. A block already in a shared group gets one more entry in its array; an
// unmapped one is fetched from the network and put into the first of groups 1 to 62 with room.
TraceLinkEntry* RouteTraceRegistry::CreateLinkEntry(std::uint32_t link, const BlockPlace& place) {
  const std::uint32_t blockId = link_id::BlockId(link);
  const std::uint32_t index = link_id::DirectedIndex(link);
  std::uint32_t group = place.group, position = place.position;
  // A block mapped to no place in its group is not given a second place.
  if (place.block == nullptr && Locate(blockId, nullptr, nullptr)) return nullptr;
  if (place.block != nullptr) {
    BlockRefEx* b = (*groups_[group])[position];
    if (group == kFirstGroup || b->entries == nullptr) return nullptr;  // group 0 has every entry or none
    std::int32_t at = 0;
    TraceLinkEntry* e = NewEntry(*b->entries, index, group, position, &at);
    b->lastEntry = at;
    ++b->entryCount;
    return e;
  }
  RoutingBlock* state = network_ != nullptr ? network_->Find(blockId) : nullptr;
  if (state == nullptr) return nullptr;
  // 0 can stand for "no group found" because the search starts at group 1.
  std::uint32_t target = 0;
  for (std::uint32_t g = 1; g < kRoutePointGroup; ++g) {
    if (groups_[g] == nullptr) {
      ownGroups_[g] = std::make_unique<std::vector<BlockRefEx*>>();
      ownGroups_[g]->reserve(16);
      groups_[g] = ownGroups_[g].get();
    }
    if (groups_[g]->size() < kGroupCapacity) {
      target = g;
      break;
    }
  }
  if (target == 0) return nullptr;  // all 62 groups are full
  // Taken before the group is touched, so a failure leaves group and map unchanged.
  BlockRefEx* b = NewBlock(state, &arrayA_);
  if (b == nullptr) return nullptr;
  std::vector<BlockRefEx*>& g = *groups_[target];
  g.push_back(b);
  position = static_cast<std::uint32_t>(g.size() - 1);
  std::int32_t at = 0;
  TraceLinkEntry* e = NewEntry(arrayA_, index, target, position, &at);
  // Mapped only now, because the slot also stores the number of the block's first entry.
  Map(blockId, target, position, at);
  b->firstEntry = b->lastEntry = at;
  b->entryCount = 1;
  return e;
}

// Only the pointers to the network's blocks go, in groups 0 to 62. Ids, ranges and entries stay,
// so FindLinkEntry and GetLinkId, which do not read the state, still work; CreateLinkEntry can
// still add entries to mapped blocks.
void RouteTraceRegistry::ClearBlockStates() {
  for (std::uint32_t g = 0; g < kRoutePointGroup; ++g) {
    if (groups_[g] == nullptr) continue;
    for (BlockRefEx* b : *groups_[g]) b->state = nullptr;
  }
}

BlockRefEx* RouteTraceRegistry::GetBlockOf(const TraceLinkEntry* entry) const {
  if (entry == nullptr) return nullptr;
  const std::vector<BlockRefEx*>* g = groups_[entry->Group()];
  if (g == nullptr || entry->blockPosition >= g->size()) return nullptr;
  return (*g)[entry->blockPosition];
}

// Puts the link id together again from block and entry: block id 0x400123 with element 0x45 gives
// 0x40012345, and 0x48012345 when reversed. A null entry, or one whose block is not found, gives
// 0.
std::uint32_t RouteTraceRegistry::GetLinkId(const TraceLinkEntry* entry) const {
  const BlockRefEx* b = GetBlockOf(entry);
  if (b == nullptr) return 0;
  return (b->blockId << 8) | entry->element | (entry->Reversed() ? link_id::kDirectionBit : 0);
}
