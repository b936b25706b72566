// The route search: a shortest-path search over directed road links, run from the seed links
// (the targets) against the direction of travel, step by step inside the route calculator's
// phases. It ends when its open structure is empty, or, for the ordered variant with a goal (the
// route's start link), as soon as the goal's labels are decided; its result is the labels it
// leaves in the blocks (cost to the targets and the slot of the next link), which the route
// assembly walks.
//
// The search never blocks: when a block it needs is still loading it records the request,
// answers "waiting" and resumes in the same place once the expander reports the block's arrival.
//
// Four variants differ in the open structure and in how a relaxed link enters it:
//   RouteSearchType1  one list, the cheapest link taken by a scan (label setting)
//   RouteSearchType2  two FIFO queues, links reached again served first (label correcting)
//   RouteSearchType3  blocks in two queues, each block with two queues of links
//   RouteSearchType4  as type 3, a waiting block keeps one queue of links
//   OrderedRouteSearch  a heap by cost, the cheapest link taken first (label setting), which
//                     can stop at its goal
//
// Use: Reset, SetSeeds, SeedStep until 0 or 5, SearchStep until 0 (2 and 3: call again, 3 after
// the wake-up). Failures report status 7 to the listener and answer 4.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "routing/search/ExpansionRecord.h"
#include "routing/search/SearchTarget.h"

class LinkExpander;
class MemoryPoolAdapter;
class RouteCalcStatusSink;
class RouteProfile;
class RoutingBlock;

class RouteSearch {
 public:
  enum Result : int { kComplete = 0, kYielded = 2, kWaiting = 3, kFailed = 4, kNothingToSearch = 5 };
  static constexpr int kPassesPerCall = 1000;
  static constexpr int kFailureStatus = 7;
  static constexpr int kSlots = 16;

  RouteSearch(LinkExpander* expander, RouteCalcStatusSink* listener, MemoryPoolAdapter* allocator);
  virtual ~RouteSearch();
  RouteSearch(const RouteSearch&) = delete;
  RouteSearch& operator=(const RouteSearch&) = delete;

  // Counters 0, the main cursor empty in state 11, every slot empty; the open structure empty.
  virtual void Reset();
  virtual int SeedStep() = 0;
  virtual int SearchStep() = 0;
  // The variant's open structure.
  virtual void* GetStore() = 0;

  // Keeps the seeds (link and percentage of each entry); false when they cannot be allocated.
  bool SetSeeds(const SearchTarget* seeds, int count);
  bool SetTargets(const SearchTarget* targets, int count) { return SetSeeds(targets, count); }

  // The link the route starts on, in either direction (0: none). The route assembly takes the
  // cheaper way off it, weighing the part of the link driven and, for a vehicle under way, the
  // cost of turning round (from the profile). A search that takes its links in the order of
  // their cost ends once both directions have their final labels, or once one has and the other
  // can no longer come close enough to it to be chosen; the labels it leaves from the start on
  // are then those the search would leave running to its end.
  //
  // Links wait at their cost alone, without an estimate of the way on to the goal. An estimate
  // from block rectangles (the distance from the goal's block to the link's) may fall by a whole
  // block's width in one step, so the search would take links out before their labels are final
  // and expand them again: on a 130 km route across the country map it expanded half its links
  // twice and took longer than without an estimate.
  // startHeading: the start has a heading (a recalculation for a vehicle under way), so the
  // assembly weighs turning round on the start link.
  void SetGoal(std::uint32_t link, const RouteProfile* profile, bool startHeading);

  // ---- Pending block request (set by the expander)
  void RecordPending(const ExpansionRecord& r);
  // From the block's completion (any thread): true when it is the request the search waits for.
  bool MarkDataArrived(int requestId);
  int GetPendingRequest() const { return pendingRequest_.load(); }
  void ClearPending();
  bool IsDataArrived() const { return dataArrived_.load(); }

  // ---- Progress and inspection
  std::uint32_t GetExpansionCount() const { return expansions_; }
  std::uint32_t GetRelaxationCount() const { return relaxations_; }
  int GetSeedCount() const { return seedCount_; }
  const SearchCursor& GetCursor() const { return cursor_; }
  const SearchCursor& GetSlot(int k) const { return slots_[static_cast<std::size_t>(k)]; }
  LinkExpander* GetExpander() const { return expander_; }

 protected:
  // The variant's open structure.
  virtual void ResetStore() = 0;
  // Chooses the next link; type 1 also takes it out. False when the structure is empty.
  virtual bool ChooseNext(std::uint32_t* link) = 0;
  // Takes the chosen link out (state 3 of the search steps of the queue-based variants).
  virtual bool TakeChosen() { return true; }
  // A successor whose cost is below its label: set the label (cost, next slot) and the flags and
  // enter it into the open structure as the variant does.
  virtual void Enter(int slot, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) = 0;
  // Variants 2 to 4 keep a queued bit and check the pending link against the cursor.
  virtual bool IsQueueBased() const { return true; }
  // A variant that takes its links in the order of their cost, with ChosenCost (the cost of the
  // chosen link), sets this.
  static constexpr bool kOrdered = false;
  // The step machine of SeedStep (seeding) and SearchStep, for the variant V (the class that
  // derives from this one): the calls into its open structure are made directly and inline, as the
  // loop makes them for every link. V befriends this class.
  template <class V>
  int Run(bool seeding);

  LinkExpander* expander_;
  MemoryPoolAdapter* allocator_;

 private:
  // A block the search waited for has arrived: let the waiting cursor or slot go on. False
  // when that fails.
  bool OnDataArrived(bool seeding);
  int Fail();
  template <class V>
  void Relax(V& variant, SearchCursor& slot, int k, bool seeding);
  template <class V, bool clear>
  [[gnu::always_inline]] void RelaxEvaluated(V& variant, int count);
  template <class V>
  void RelaxTo(V& variant, int k, std::uint32_t link, RoutingBlock* block, std::uint64_t start, std::int32_t transition,
               int ownSlot);
  // The whole expansion of the chosen link by LinkExpander::ExpandAtHand, its successors relaxed;
  // false (nothing done) when the link must go through the step machine.
  template <class V>
  bool ExpandAtHand(V& variant, std::uint32_t link);
  // The passes the step machine takes through a link, from the choice of the link before.
  static constexpr int kLinkPasses = 7;
  void FreeSeeds();
  // With a goal: whether no link chosen at this cost or later can change the way the route
  // assembly leaves the goal link.
  bool GoalDecided(std::uint32_t chosenCost);
  // False while the goal block is known and neither direction of the goal has a label (most of a
  // search): GoalDecided would answer false.
  bool GoalMayBeDecided() const;

  int seedCount_ = 0;
  std::uint32_t startCost_ = 0;
  std::uint8_t slotsInUse_ = 0;
  bool freshSlots_ = false;  // the slots in use have not been looked at since the node was read
  std::uint32_t expansions_ = 0;
  std::uint32_t relaxations_ = 0;
  int seedIndex_ = 0;
  std::array<SearchCursor, kSlots> slots_{};
  SearchCursor cursor_;
  SearchCursor* seeds_ = nullptr;
  RouteCalcStatusSink* listener_;
  std::atomic<bool> dataArrived_{false};
  std::atomic<int> pendingRequest_{0};
  SearchCursor pendingCopy_;
  std::uint32_t goalLink_ = 0;
  const RouteProfile* goalProfile_ = nullptr;
  bool goalStartHeading_ = false;
  RoutingBlock* goalBlock_ = nullptr;
  // How much more the other direction of the goal must cost than the cheaper one (along, against)
  // before the assembly cannot choose it; 0 until worked out from the goal's record.
  std::uint64_t goalMargin_[2] = {0, 0};
};
