// Route assembly: turns the labels that the search left in the routing blocks into the
// calculation's result, a route trace registry (the calculated route). It gathers the blocks
// around the start points, gives the targets their partial lengths and times, walks from the start
// link along the labels' next slots to a target (length, travel time and statistics of every
// link), and then walks every further entry of the route the same way, so that each entry holds
// its remaining length and time to the targets.
//
// Entry values: while a chain is walked each entry holds its own length and time; when the chain
// is finished they become the remaining length (divided by the route's length unit) and time
// (divided by its time unit), saturated at 0x1FFFFFE and 0xFFFE. A chain that cannot reach a
// target leaves its entries unreachable (0x1FFFFFF, 0xFFFF). An entry that has not been walked
// yet holds time 0xFFFF with a cost other than 0x1FFFFFF.
//
// Step answers 0 when the route is complete, 1 to be called again, 2 after yielding, 3 while a
// block loads (the calculator's worker is woken when it arrives) and 4 on an error whose status
// is already reported. Runs on the calculator's worker under the calculator's lock.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/LinkId.h"
#include "engine/map/MapAttributeEntry.h"
#include "routing/RouteCalcRequester.h"
#include "routing/blocks/LinkCostParameters.h"
#include "routing/blocks/RouteTraceRegistry.h"
#include "routing/blocks/RoutingBlockWaiter.h"
#include "routing/blocks/TraceBlockCollector.h"

class Lockable;
class MemoryPoolAdapter;
class RouteCalcJob;
class RouteCalcStatusSink;
class RouteOptions;
class RouteProfile;
class RoutingBlock;
class RoutingBlockLoader;
class RoutingBlockRegistry;
class WorkerWakeTarget;
struct SearchTarget;

class RouteCalcPhaseDriver : public RoutingBlockWaiter {
 public:
  static constexpr int kMaxPolls = 10000;
  static constexpr int kStretchesPerYield = 1000;
  static constexpr std::uint32_t kUnreachableLength = 0x1FFFFFF;
  static constexpr std::uint32_t kMaxLength = 0x1FFFFFE;
  static constexpr std::uint32_t kUnreachableTime = 0xFFFF;
  static constexpr std::uint32_t kMaxTime = 0xFFFE;
  enum Phase : std::int32_t { kIdle = 0, kStartPoints = 1, kCollect = 2, kTargets = 3, kStartLink = 4, kFirstWalk = 5, kAllEntries = 6 };

  RouteCalcPhaseDriver(RoutingBlockRegistry* registry, RouteProfile* profile);
  ~RouteCalcPhaseDriver() override;
  RouteCalcPhaseDriver(const RouteCalcPhaseDriver&) = delete;
  RouteCalcPhaseDriver& operator=(const RouteCalcPhaseDriver&) = delete;

  void SetAllocator(MemoryPoolAdapter* allocator) { allocator_ = allocator; }
  void SetWakeTarget(WorkerWakeTarget* target);
  void SetStatusSink(RouteCalcStatusSink* sink);
  // The calculator's lock (driver and block waits) and the assembler's own lock (map queries).
  void SetLock(Lockable* lock) { lock_ = lock; }
  void SetAssemblerLock(Lockable* lock) { collector_.SetLock(lock); }
  void SetBlockCache(BlockCache* cache) { collector_.SetBlockCache(cache); }
  // Binds the assembler's map queries; false without the registry's map files.
  bool Init();

  // A new route for the targets and options; phase 1.
  void Start(const SearchTarget* targets, int count, const RouteOptions* options);
  int Step(RouteCalcJob* job);
  // Back to idle: pending waits withdrawn, the route under assembly released.
  void Reset();
  // Destroys a route that a calculation produced; the driver forgets it when it is its own.
  // Null does nothing.
  void ReleaseRoute(RouteTraceRegistry** route);
  // The finished route, handed over: the driver forgets it.
  RouteTraceRegistry* TakeRoute();

  void OnBlockLoaded(int requestId, RoutingBlock* block) override;

  // The size of the route's entry lists in blocks of 512 entries, for the progress of the walks.
  int CreatedRouteLinkCount() const;
  int GetWalkedCount() const { return walked_; }
  std::int32_t GetPhase() const { return phase_; }
  RouteTraceRegistry* GetRoute() const { return route_; }

  // The travel time of a link of length L at directed speed v for these options (-1: cannot be
  // driven in that direction).
  static std::int64_t LinkTime(const RouteProfile& profile, std::uint32_t length, std::uint8_t directedSpeed, bool noSpeedInfo);

 private:
  enum class Use { kReady, kPending, kFailed };

  void SetPhase(std::int32_t phase);
  // Makes the first group's entries ready for the walks: an entry whose link has a label waits for
  // a walk, one without a label reaches no target and stays unreachable, as the entries are made
  // (a block's are made so here when it has a labelled link, and then only the labelled ones are
  // written again; a block without one has them made unreachable when they are first looked at).
  // A short route labels a few hundred of the thousands of links of the blocks around its ends,
  // so the walks then look only at the labelled ones.
  void SortFirstGroupEntries();
  // Under a WalkScope, for the walk's current entry when it is not pending: true when it is one
  // that SortFirstGroupEntries ended for want of a label and the walk is the first one, which then
  // treats it as it treats any link without a label (it reports the broken chain).
  bool TakeUnlabelledOwn(bool firstWalk);
  bool IsTargetLink(std::uint32_t link) const;
  int StepStartPoints(RouteCalcJob* job);
  int AssignTargets();
  bool BeginFirstWalk();
  // Under a WalkScope.
  int Walk(bool withStatistics);
  // Under a WalkScope, for a stretch that NextStretch began: when its first link has no label,
  // ends it as Walk and Distribute would (the entry unreachable) without walking; false otherwise.
  // (NextStretch ends most such stretches of the first group itself.)
  bool EndUnlabelledStretch();
  // Ends the chain at the entry it joins (null: it reaches no target).
  void EndChain(TraceLinkEntry* joined);
  // The entry of a link, created (not walked yet) when missing; null when its block is unknown.
  TraceLinkEntry* EntryFor(std::uint32_t link);
  // EntryFor under a WalkScope, with the link's block as FindWalkSlot found it: the place of the
  // block in the route is remembered with it (a hash look-up per walked link was a third of the
  // walk).
  struct FoundBlock;
  TraceLinkEntry* WalkEntryFor(FoundBlock& found, std::uint32_t link);
  // WalkEntryFor when the block's place is not known yet or the entry is missing.
  TraceLinkEntry* NewWalkEntry(FoundBlock& found, std::uint32_t link);
  // Writes the remaining length and time into every entry of the finished stretch, from its first
  // entry to the last walked one (each entry unreachable when the chain reaches no target), and
  // forgets the stretch. Without a first entry there is nothing to write. Always true.
  bool Distribute();
  // Under a WalkScope: begins the next stretch; false when none is left.
  bool NextStretch();
  void BeginWalk(TraceLinkEntry* entry, std::uint32_t link);
  Use UseBlock(RoutingBlock* block);
  // The walks of one step (the registry does not change meanwhile) hold the loader's lock once; a
  // block they found is remembered, and a block they acquired stays acquired until the step ends
  // (a walked link touches up to three blocks, mostly the same few dozen link after link and chain
  // after chain, so each is acquired once a step rather than whenever a chain comes back to it).
  class WalkScope {
   public:
    explicit WalkScope(RouteCalcPhaseDriver& driver);
    ~WalkScope();
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    RouteCalcPhaseDriver& driver_;
    RoutingBlockLoader* loader_;
  };
  struct FoundBlock {
    std::uint32_t id = 0xFFFFFFFFu;  // no block id has all bits set
    RoutingBlock* block = nullptr;
    RouteTraceRegistry::BlockPlace place;  // where the route keeps the block's entries, once known
    bool held = false;  // the step holds the block acquired
  };
  FoundBlock& FindWalkSlot(std::uint32_t blockId);
  RoutingBlock* FindWalkBlock(std::uint32_t blockId) { return FindWalkSlot(blockId).block; }
  Use HoldWalkBlock(FoundBlock& found) { return found.held ? Use::kReady : HoldNewWalkBlock(found); }
  Use HoldNewWalkBlock(FoundBlock& found);
  void ReleaseWalkBlocks();
  void ReleaseAwaited();
  void MarkUnreachable(TraceLinkEntry* entry);
  void Report(int status);

  RoutingBlockRegistry* registry_;
  RouteProfile* profile_;
  TraceBlockCollector collector_;
  MemoryPoolAdapter* allocator_ = nullptr;
  WorkerWakeTarget* wakeTarget_ = nullptr;
  RouteCalcStatusSink* statusSink_ = nullptr;
  Lockable* lock_ = nullptr;
  bool walkHeld_ = false;  // a WalkScope holds the loader's lock: UseBlock takes it no more
  std::array<FoundBlock, 64> walkFound_{};  // by the block id's low bits
  // The blocks the step acquired, in the order it did, up to kMaxWalkHeld (then the oldest goes:
  // a link uses three blocks at most, so it is one of an earlier link).
  static constexpr std::size_t kMaxWalkHeld = 64;
  std::vector<RoutingBlock*> walkHeldBlocks_;
  // LinkTime for the walks, with the profile's speeds looked up when the walks begin, for the length
  // of a link record.
  std::int64_t WalkLinkTime(std::uint32_t length, std::uint8_t directedSpeed, bool noSpeedInfo) const {
    if (!noSpeedInfo && directedSpeed == 0 && !walkPedestrian_) return -1;
    // A record's length is below 2^21 metres, so 3 x length fits 32 bits: the walk divides once per
    // link, and a 32-bit division takes far less time than a 64-bit one.
    static_assert(3ull * (MapAttributeEntry::kMaxLengthValue << 4) <= 0xFFFFFFFFull);
    return std::uint32_t{3} * length / (noSpeedInfo ? walkNoInfoSpeed_ : walkSpeeds_[directedSpeed]);
  }
  // The profile's time penalty of a turn from a link into the next, for the walks: by turn index
  // (0 back onto the same link, 1-7 the sector difference, 8 another link in the same sector)
  // and the road level of the link left; an entered link on level 7 has none.
  std::int32_t WalkTurnTime(std::uint32_t left, int sectorLeft, std::uint32_t entered, int sectorEntered) const {
    if (link_id::RoadLevel(entered) >= 7) return 0;
    const int index = LinkCostParameters::TurnIndex(left, sectorLeft, entered, sectorEntered);
    return walkTurnTimes_[static_cast<std::size_t>(index) * 8 + link_id::RoadLevel(left)];
  }
  bool walkPedestrian_ = false;
  std::array<std::uint32_t, 256> walkSpeeds_{};  // by directed speed, never 0
  std::uint32_t walkNoInfoSpeed_ = 1;
  std::array<std::int32_t, 9 * 8> walkTurnTimes_{};  // by turn index, then the level left
  int unitShifts_[2] = {-1, -1};  // log2 of the route's length and time units; -1: not a power of two
  MapAttributeEntry carried_;  // Walk: the next link's record, valid while carriedValid_
  bool carriedValid_ = false;
  RouteTraceRegistry* route_ = nullptr;
  const RouteOptions* options_ = nullptr;
  std::vector<TraceRoutePoint> targets_;

  std::int32_t phase_ = kIdle;
  int polls_ = 0;
  int yieldCounter_ = 0;
  int walked_ = 0;
  std::uint32_t targetIndex_ = 0;
  // The block a pending acquisition waits for, and its request.
  RoutingBlock* awaited_ = nullptr;
  bool pending_ = false;
  int pendingRequest_ = 0;

  // The walk of one chain.
  bool statistics_ = false;
  TraceLinkEntry* current_ = nullptr;
  std::uint32_t currentLink_ = 0;
  bool counted_ = false;  // the current link's own length and time are in the accumulators
  TraceLinkEntry* first_ = nullptr;
  TraceLinkEntry* last_ = nullptr;
  std::int64_t length_ = 0;
  std::int64_t time_ = 0;  // -1 once a link of the chain cannot be driven
  bool unreachable_ = false;
  bool walking_ = false;
  bool failed_ = false;  // the first walk could not begin (status 8 reported)
  bool startHeading_ = false;  // the start has a heading (a recalculation): turning round costs
  int startPercent_ = 50;      // where the start lies on the start link, along its direction
  std::uint64_t startLinkCost_[2] = {0, 0};  // the start link's search cost along and against it
  TraceLinkEntry* lastWalked_ = nullptr;
  RoutingBlock* failedBlock_ = nullptr;  // a block whose load failed while the driver waited
  int chainSteps_ = 0;

  // The first group's entries with a label and their links, in the order of the group's blocks and
  // their entries (the first labelledCount_); the next one NextStretch looks at; the count of those
  // ended without a label (walked already, for the progress).
  struct OwnEntry {
    TraceLinkEntry* entry;
    std::uint32_t link;
  };
  std::vector<OwnEntry> labelledOwn_;
  std::size_t labelledCount_ = 0;
  std::size_t labelledNext_ = 0;
  int unlabelledOwn_ = 0;
  // The stretch NextStretch began is one of those labelled entries: EndUnlabelledStretch has
  // nothing to end (and were its block gone, the walk would end it the same way).
  bool labelledStretch_ = false;

  // Position of NextStretch in the route's entry lists.
  std::uint32_t group_ = 0;
  std::uint32_t blockIndex_ = 0;
  std::int32_t entryIndex_ = 0;
  // Whether the entries of groups 1 to 63 were looked at for one not walked yet. A walk walks
  // every entry it makes, so after the first group they are mostly all walked already, and their
  // blocks' ranges of the shared entry array overlap: scanning each block's range costs far more.
  bool sharedChecked_ = false;
};
