/*
 * Runs the search as a resumable step machine: the main cursor's state selects the work of each
 * pass, and a call in search mode returns after a fixed number of passes or when a block is still
 * loading, to resume from the same state. A link has its block acquired, its start cost read from
 * its label, its node read, and its successors evaluated in the slots and relaxed into the
 * variant's open structure, which then yields the next link. Seeding and searching share the
 * cursor, so Reset and SetSeeds come before seeding, and seeding completes before the search.
 * Another thread signals a block's arrival through two atomics, which the next call consumes.
 */
#include "routing/search/RouteSearch.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

#include "engine/LinkId.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/map/MapAttributeEntry.h"
#include "routing/RouteCalcStatusSink.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/LinkExpander.h"
#include "routing/search/OrderedRouteSearch.h"
#include "routing/search/RouteProfile.h"
#include "routing/search/RouteSearchTypes.h"
#include "routing/search/SearchCostLabel.h"

using namespace expansion_state;

// Reset has to run before the first SeedStep: the cursor is left in kLoadBlock here, and only
// kStart hands the seeds to the expander.
RouteSearch::RouteSearch(LinkExpander* expander, RouteCalcStatusSink* listener, MemoryPoolAdapter* allocator)
    : expander_(expander), allocator_(allocator), listener_(listener) {
  for (SearchCursor& s : slots_) s.Clear(kLoadBlock);
  cursor_.Clear(kLoadBlock);
  cursor_.kind = SearchCursor::kMainCursor;
  pendingCopy_.Clear(kLoadBlock);
  if (expander_ != nullptr) expander_->SetSearch(this);
}

RouteSearch::~RouteSearch() {
  FreeSeeds();
  // Detaches only itself: if the expander meanwhile serves another search, that registration
  // stays.
  if (expander_ != nullptr && expander_->GetSearch() == this) expander_->SetSearch(nullptr);
}

// The count drops to 0 with the pointer, so a later SeedStep fails at kStart instead of reading
// the freed array.
void RouteSearch::FreeSeeds() {
  if (seeds_ != nullptr && allocator_ != nullptr) allocator_->Free(seeds_);
  seeds_ = nullptr;
  seedCount_ = 0;
}

// The former seeds are dropped first, so a failed allocation leaves none. An empty list succeeds
// here, but the seeding that follows fails on the zero count.
bool RouteSearch::SetSeeds(const SearchTarget* seeds, int count) {
  FreeSeeds();
  if (count <= 0 || seeds == nullptr) return true;
  void* memory = allocator_ ? allocator_->Allocate(sizeof(SearchCursor) * static_cast<std::size_t>(count)) : nullptr;
  if (memory == nullptr) return false;
  seeds_ = static_cast<SearchCursor*>(memory);
  for (int i = 0; i < count; ++i) {
    SearchCursor* s = new (seeds_ + i) SearchCursor();
    s->Clear(kLoadBlock);
    s->link = seeds[i].link;
    s->kind = SearchCursor::kSeed;
    // Relax multiplies a transition by this percentage: 40 turns a transition of 200 into 80,
    // while 150 is capped at 100 and keeps the full 200.
    s->value = seeds[i].percent > 100 ? 100 : seeds[i].percent;
  }
  seedCount_ = count;
  return true;
}

// Seeds and goal survive a reset. The pending request is withdrawn, so a late arrival for it is
// refused by MarkDataArrived.
void RouteSearch::Reset() {
  expansions_ = 0;
  relaxations_ = 0;
  seedIndex_ = 0;
  startCost_ = 0;
  slotsInUse_ = 0;
  freshSlots_ = false;
  cursor_.Clear(kStart);
  cursor_.kind = SearchCursor::kMainCursor;
  for (SearchCursor& s : slots_) s.Clear(kLoadBlock);
  ClearPending();
  ResetStore();
}

// The direction bit goes because both directions are compared. Block and margins belong to the
// former goal and are worked out again on demand. The profile is kept as a pointer and must stay
// valid during the search; link 0 switches the early stop off.
void RouteSearch::SetGoal(std::uint32_t link, const RouteProfile* profile, bool startHeading) {
  goalLink_ = link & ~link_id::kDirectionBit;
  goalProfile_ = profile;
  goalStartHeading_ = startHeading;
  goalBlock_ = nullptr;
  goalMargin_[0] = goalMargin_[1] = 0;
}

// Cheap test made before GoalDecided for each chosen link. An unknown goal block answers true,
// because GoalDecided is what looks it up.
inline bool RouteSearch::GoalMayBeDecided() const {
  if (goalBlock_ == nullptr || goalBlock_->blockId != link_id::BlockId(goalLink_)) return true;
  const std::uint32_t* labels = goalBlock_->labels;
  if (labels == nullptr) return false;
  // One test serves both directions: the reached bit survives the OR if either label has it.
  const std::uint32_t both =
      labels[link_id::DirectedIndex(goalLink_)] | labels[link_id::DirectedIndex(goalLink_ | link_id::kDirectionBit)];
  return SearchCostLabel::IsReached(both);
}

// Relies on links being chosen in rising order of cost. With labels 500 and 900, a chosen cost of
// 900 makes both final. With a margin of 250, a chosen cost of 750 is already enough: the dearer
// direction may still fall, but not below 750.
bool RouteSearch::GoalDecided(std::uint32_t chosenCost) {
  if (goalLink_ == 0) return false;
  if (goalBlock_ == nullptr || goalBlock_->blockId != link_id::BlockId(goalLink_)) {
    goalBlock_ = expander_->FindBlock(link_id::BlockId(goalLink_));
    if (goalBlock_ == nullptr) return false;
  }
  if (goalBlock_->labels == nullptr) return false;
  const std::uint32_t along = SearchCostLabel::Decode(goalBlock_->labels[link_id::DirectedIndex(goalLink_)], goalBlock_->labelBase);
  const std::uint32_t against = SearchCostLabel::Decode(
      goalBlock_->labels[link_id::DirectedIndex(goalLink_ | link_id::kDirectionBit)], goalBlock_->labelBase);
  // A label is final once no waiting link is cheaper: every way through one costs at least that.
  const std::uint32_t low = along < against ? along : against, high = along < against ? against : along;
  // Neither direction is reached yet. If just one is, high equals kNoCost and the margin has to
  // decide.
  if (low == search_label::kNoCost) return false;
  if (chosenCost >= high) return true;
  // The other direction ends at chosenCost or above: it cannot be taken once that exceeds the
  // cheaper direction by more than driving the whole link that way and turning round on it.
  const bool cheaperReversed = against < along;
  // Kept per direction, because the speed of the cheaper way enters the margin and the cheaper way
  // can change while labels still fall.
  std::uint64_t& margin = goalMargin_[cheaperReversed ? 1 : 0];
  if (margin == 0) {
    // Without a profile or the goal's record there is no margin, so the search simply goes on.
    if (goalProfile_ == nullptr || !goalBlock_->HasData()) return false;
    const std::optional<MapAttributeEntry> record = goalBlock_->GetLinkRecord(link_id::IndexInBlock(goalLink_));
    if (!record) return false;
    const bool noSpeed = record->SpeedOwn() == 0 && record->SpeedAgainst() == 0;
    margin = goalProfile_->StartChoiceMargin(goalLink_, record->Length(),
                                             cheaperReversed ? record->SpeedAgainst() : record->SpeedOwn(), noSpeed,
                                             goalStartHeading_);
  }
  // Added in 64 bits, so a large margin cannot wrap the sum and end the search early.
  return chosenCost >= static_cast<std::uint64_t>(low) + margin;
}

// The request id is published last: MarkDataArrived matches on it, so an arrival for this request
// cannot set the flag before it is cleared here.
void RouteSearch::RecordPending(const ExpansionRecord& r) {
  pendingCopy_ = r;
  dataArrived_.store(false);
  pendingRequest_.store(r.requestId);
}

// Id 0 stands for no request. An arrival only raises the flag; the waiting cursor or slot is moved
// on by the next Run call, on the search's own thread of control.
bool RouteSearch::MarkDataArrived(int requestId) {
  if (requestId == 0 || pendingRequest_.load() != requestId) return false;
  dataArrived_.store(true);
  return true;
}

void RouteSearch::ClearPending() {
  dataArrived_.store(false);
  pendingRequest_.store(0);
}

int RouteSearch::Fail() {
  if (listener_ != nullptr) listener_->ReportStatus(kFailureStatus);
  return kFailed;
}

// Finds out who was waiting. In kSuccessors it is a slot, otherwise the main cursor, whose wait
// state is advanced to the state that uses the block.
bool RouteSearch::OnDataArrived(bool seeding) {
  const std::uint32_t pendingLink = pendingCopy_.link;
  const bool fromSlot = pendingCopy_.kind == SearchCursor::kSlot;
  // Cleared before anything goes on, so a new request recorded while a slot continues is not wiped
  // out.
  ClearPending();
  if (cursor_.state == kSuccessors) {
    if (IsQueueBased() && !fromSlot) {
      if (!seeding) expander_->ReleasePending();
      return true;
    }
    for (int k = 0; k < slotsInUse_; ++k) {
      SearchCursor& s = slots_[static_cast<std::size_t>(k)];
      // The slot must match the link and still be waiting; when none does, the arrival is ignored
      // and counts as success.
      if (s.link != pendingLink || s.state != kWaitLinkBlock) continue;
      return seeding ? expander_->ContinueSlot(&cursor_, k, &s) : expander_->ContinueSlotUnchecked(&cursor_, k, &s);
    }
    return true;
  }
  const bool ownLink = pendingLink == cursor_.link;
  // A queue-based variant advances the cursor only for the cursor's own link; for another link the
  // pending block is released and the cursor keeps waiting.
  if (!IsQueueBased() || ownLink) {
    if (cursor_.state == kWaitLinkBlock)
      cursor_.SetState(kBlockReady);
    else if (cursor_.state == kWaitNodeBlock)
      cursor_.SetState(kReadNode);
    else if (IsQueueBased() && cursor_.state != kLoadBlock)
      expander_->ReleasePending();
    return true;
  }
  expander_->ReleasePending();
  return true;
}

template <class V>
inline void RouteSearch::Relax(V& variant, SearchCursor& slot, int k, bool seeding) {
  // Used when slots are handled one by one, so the block is looked up again for the slot.
  RoutingBlock* block = expander_->SlotBlockFor(k, slot.link);
  if (block != nullptr && (block->labels != nullptr || block->ResetLabels())) {
    std::int32_t transition = slot.value < 0 ? 0 : slot.value;
    // A seed's share of the transition (at most all of it).
    if (seeding && seedIndex_ < seedCount_)
      transition = static_cast<std::int32_t>(std::int64_t{transition} * seeds_[seedIndex_].value / 100);
    RelaxTo(variant, k, slot.link, block, startCost_, transition, expander_->GetOwnSlot());
  }
  // Set even when no block was found, so a further pass over the slots does not take this one
  // again.
  slot.SetState(kRelaxed);
  ++relaxations_;
}

// Enters the successor in slot k at the link's start cost plus the transition's when that is below
// its label.
template <class V>
[[gnu::always_inline]] inline void RouteSearch::RelaxTo(V& variant, int k, std::uint32_t link, RoutingBlock* block,
                                                        std::uint64_t start, std::int32_t transition, int ownSlot) {
  // Summed in 64 bits to make an overflow visible; a negative transition counts as 0.
  std::uint64_t cost = start + static_cast<std::uint64_t>(transition < 0 ? 0 : transition);
  // A sum past the largest cost would wrap around and look cheap.
  if (cost >= search_label::kNoCost) cost = search_label::kNoCost - 1;
  // Only a strictly lower cost enters: if the label decodes to 700, a start of 600 plus 100
  // changes nothing and the earlier next slot stays.
  const std::uint32_t label = block->labels[link_id::DirectedIndex(link)];
  if (static_cast<std::uint32_t>(cost) < SearchCostLabel::Decode(label, block->labelBase))
    variant.V::Enter(k, link, block, static_cast<std::uint32_t>(cost), ownSlot);
}

template <class V>
[[gnu::always_inline]] inline bool RouteSearch::ExpandAtHand(V& variant, std::uint32_t link) {
  RoutingBlock* block = variant.V::ChosenBlock();
  std::array<LinkExpander::EvaluatedSuccessor, kSlots> successors;
  std::uint8_t ownSlot = 0;
  const int count = expander_->ExpandAtHand(link, block, successors.data(), &ownSlot);
  // Left before the counters change, because the step machine then takes the same link and counts
  // it itself.
  if (count < 0) return false;
  ++expansions_;
  const std::uint64_t start = SearchCostLabel::Decode(block->labels[link_id::DirectedIndex(link)], block->labelBase);
  for (int i = 0; i < count; ++i) {
    const LinkExpander::EvaluatedSuccessor& s = successors[static_cast<std::size_t>(i)];
    RelaxTo(variant, i, s.link, s.block, start, s.cost, ownSlot);
  }
  relaxations_ += static_cast<std::uint32_t>(count);
  return true;
}

// Relax for every evaluated slot of SearchStep's successor loop, in order (no seed percentage),
// each with the block its evaluation found. With clear, every slot (evaluated or not) is left clear
// for the next link instead of relaxed.
template <class V, bool clear>
inline void RouteSearch::RelaxEvaluated(V& variant, int count) {
  // Own slot and start cost hold for the link being expanded, so they are read once for all its
  // successors.
  const int ownSlot = expander_->GetOwnSlot();
  const std::uint64_t start = startCost_;
  std::uint32_t relaxed = 0;
  for (int k = 0; k < count; ++k) {
    SearchCursor& slot = slots_[static_cast<std::size_t>(k)];
    if (slot.state != kBlockReady) {
      if constexpr (clear) slot.Clear(kLoadBlock);
      continue;
    }
    RoutingBlock* block = expander_->EvaluatedSlotBlock(k);
    if (block != nullptr && (block->labels != nullptr || block->ResetLabels()))
      RelaxTo(variant, k, slot.link, block, start, slot.value, ownSlot);
    if constexpr (clear)
      slot.Clear(kLoadBlock);
    else
      slot.SetState(kRelaxed);
    ++relaxed;
  }
  relaxations_ += relaxed;
}

// Each pass handles one state of the cursor. Breaking out of the switch ends the pass, while the
// gotos run several states in one go and count them as passes themselves. Returning leaves cursor
// and slots as they are, which is all a later call needs to resume.
template <class V>
int RouteSearch::Run(bool seeding) {
  V& variant = static_cast<V&>(*this);
  constexpr bool kQueueBased = V::kQueueBased;
  if (expander_ == nullptr) return Fail();
  const LinkExpander::StepHold hold(expander_);
  // Has to come before the loop: it turns the wait state into a workable one, otherwise the loop
  // would answer kWaiting again.
  if (dataArrived_.load() && !OnDataArrived(seeding)) return Fail();
  // A local count, not a member: the loop keeps it in a register across the expander's calls.
  int passes = 0;
  // The usual way through a link goes straight on to the next state's work, counted as the pass
  // it is, when that pass cannot bring the yield (the loop below would take the same way).
  const auto chain = [&] {
    // With a limit of 1000, a count of 998 may chain and becomes 999; at 999 the chain is refused
    // and the end of the loop counts to 1000 and yields. Seeding takes one state per pass and does
    // not yield.
    if (seeding || passes + 1 >= kPassesPerCall) return false;
    ++passes;
    return true;
  };
  for (;;) {
    switch (cursor_.state) {
      case kStart: {
        // Reached by SearchStep when no seeding came first or when the search has already ended.
        if (!seeding) return kComplete;
        if (seedCount_ == 0) return Fail();
        // All seeds are registered before the first one is expanded.
        for (int i = 0; i < seedCount_; ++i) expander_->SeedLink(i, seeds_[i].link);
        seedIndex_ = 0;
        cursor_.link = seeds_[0].link;
        cursor_.SetState(kLoadBlock);
        break;
      }
      case kLoadBlock:
      loadBlock:
        if constexpr (V::kOrdered) {
          expander_->SetCurrentLink(cursor_.link, variant.V::ChosenBlock());
        } else {
          expander_->SetCurrentLink(cursor_.link);
        }
        ++expansions_;
        cursor_.SetState(kCheckBlock);
        if (chain()) goto checkBlock;
        break;
      case kCheckBlock:
      checkBlock:
        if (expander_->GetCurrentBlock() == nullptr) return Fail();
        // The expander sets the cursor's state here. Only kBlockReady goes straight on; any other
        // state is handled by the next pass.
        if (expander_->AcquireCurrent(&cursor_) == LinkExpander::Acquisition::kFailed) return Fail();
        if (cursor_.state == kBlockReady && chain()) goto blockReady;
        break;
      case kWaitLinkBlock:
      case kWaitNodeBlock:
        return kWaiting;
      case kBlockReady:
      blockReady: {
        // Queue-based variants have only looked at the chosen link so far and take it out now that
        // its block is there. Seeds do not come from the open structure.
        if (!seeding && kQueueBased) {
          if (!variant.V::TakeChosen()) return Fail();
        }
        RoutingBlock* block = expander_->GetCurrentBlock();
        if (block == nullptr || (block->labels == nullptr && !block->ResetLabels())) return Fail();
        std::uint32_t& label = block->labels[link_id::DirectedIndex(cursor_.link)];
        // The link has left its queue, so the bit must go: otherwise Enter would lower its label
        // later without queuing it again.
        if (!seeding && kQueueBased) label &= ~search_label::kQueued;
        startCost_ = SearchCostLabel::Decode(label, block->labelBase);
        cursor_.SetState(kFindNode);
        if (chain()) goto findNode;
        break;
      }
      case kFindNode:
      findNode: {
        std::uint8_t count = 0;
        if (!seeding && passes + 1 < kPassesPerCall) {
          // The pass cannot bring the yield: the node is read in the same call when it is at hand.
          switch (expander_->BeginLinkAndReadNode(&cursor_, &count)) {
            case LinkExpander::NodeOutcome::kFailed:
              return Fail();
            // Begun but not read: the state left in the cursor tells the next pass how to go on.
            case LinkExpander::NodeOutcome::kBegun:
              break;
            case LinkExpander::NodeOutcome::kRead:
              ++passes;
              goto nodeRead;
          }
          break;
        }
        if (!expander_->BeginLink(&cursor_)) return Fail();
        if (cursor_.state == kReadNode && chain()) goto readNode;
        break;
      readNode:
        if (!expander_->ReadNode(&cursor_, &count)) return Fail();
      nodeRead:
        // The count holds only once the cursor has reached kSuccessors; otherwise no slot is in
        // use.
        slotsInUse_ = cursor_.state == kSuccessors ? count : 0;
        freshSlots_ = slotsInUse_ != 0;
        if (freshSlots_ && chain()) goto successors;
        break;
      }
      // Entered when the node could not be read in the same call, for example after waiting for
      // its block.
      case kReadNode: {
        std::uint8_t count = 0;
        if (!expander_->ReadNode(&cursor_, &count)) return Fail();
        slotsInUse_ = cursor_.state == kSuccessors ? count : 0;
        freshSlots_ = slotsInUse_ != 0;
        if (freshSlots_ && chain()) goto successors;
        break;
      }
      case kSuccessors:
      successors: {
        if (freshSlots_ && !seeding && passes + 1 < kPassesPerCall) {
          // Every slot in use is still in state 0: the first pass evaluates them all in order,
          // the second relaxes the evaluated ones and, having evaluated none, ends the link.
          // The yield cannot come between the two passes.
          freshSlots_ = false;
          const int count = slotsInUse_;
          // On a wait some slots may be evaluated and others not. Since freshSlots_ is already
          // false, the resumed call goes through the slots one by one below.
          switch (expander_->ExpandSlotsUnchecked(&cursor_, count, slots_.data())) {
            case LinkExpander::SlotsOutcome::kDone:
              break;
            case LinkExpander::SlotsOutcome::kWaiting:
              return kWaiting;
            case LinkExpander::SlotsOutcome::kFailed:
              return Fail();
          }
          ++passes;
          if (passes + 1 < kPassesPerCall) {
            // The link ends in this call (going on to the next link cannot bring the yield): each
            // slot is cleared for the next link as soon as it is relaxed.
            RelaxEvaluated<V, true>(variant, count);
            ++passes;
            goto slotsCleared;
          }
          // The pass limit falls between relaxing and ending the link, so the slots stay marked
          // until kNextLink clears them in the next call.
          RelaxEvaluated<V, false>(variant, count);
          cursor_.SetState(kNextLink);
          break;
        }
        freshSlots_ = false;
        bool worked = false;
        for (int k = 0; k < slotsInUse_; ++k) {
          SearchCursor& s = slots_[static_cast<std::size_t>(k)];
          switch (s.state) {
            case kLoadBlock:
            case kCheckBlock: {
              const bool ok = seeding ? expander_->ExpandSlot(&cursor_, k, &s) : expander_->ExpandSlotUnchecked(&cursor_, k, &s);
              if (!ok) return Fail();
              if (s.state == kWaitLinkBlock) return kWaiting;
              // Only evaluating counts as work. If a pass evaluates slots 0 and 1, the next one
              // relaxes both, finds nothing to evaluate and ends the link.
              worked = true;
              break;
            }
            case kWaitLinkBlock:
              return kWaiting;
            case kBlockReady:
              Relax(variant, s, k, seeding);
              break;
            default:
              break;
          }
        }
        if (!worked) cursor_.SetState(kNextLink);
        break;
      }
      case kNextLink:
      {
        // Only the slots of this link were touched; the others are still clear.
        for (int k = 0; k < slotsInUse_; ++k) slots_[static_cast<std::size_t>(k)].Clear(kLoadBlock);
      slotsCleared:
        expander_->EndLink();
        cursor_.Clear(kLoadBlock);
        cursor_.kind = SearchCursor::kMainCursor;
        slotsInUse_ = 0;
        freshSlots_ = false;
        std::uint32_t next = 0;
        if (seeding) {
          // Advanced only after the slots are relaxed, because Relax reads the percentage of the
          // seed at this index.
          if (++seedIndex_ < seedCount_) {
            cursor_.link = seeds_[seedIndex_].link;
            break;
          }
          expander_->ReleaseHeld();
          // The first link of the search is chosen here and left in the cursor in kLoadBlock,
          // where SearchStep picks it up.
          if (!variant.V::ChooseNext(&next)) return kNothingToSearch;
          cursor_.link = next;
          return kComplete;
        }
        bool more = variant.V::ChooseNext(&next);
        if constexpr (V::kOrdered) {
          // Most links are expanded whole, one after the other, without the states below (see
          // LinkExpander::ExpandAtHand); each counts the passes the states would have taken.
          for (;;) {
            // Tested before the chosen link is expanded; when the goal is decided, the search ends
            // as it does with an empty structure.
            if (more && goalLink_ != 0 && GoalMayBeDecided() && GoalDecided(variant.V::ChosenCost())) {
              variant.V::StopEarly(goalLink_);
              more = false;
            }
            // Taken whole only if its 7 passes stay below the limit: 992 becomes 999, but at 993
            // the link goes through the states so that the yield falls in its usual place. A link
            // that ExpandAtHand declines goes the same way.
            if (!more || passes + kLinkPasses >= kPassesPerCall || !ExpandAtHand(variant, next)) break;
            passes += kLinkPasses;
            more = variant.V::ChooseNext(&next);
          }
        }
        if (!more) {
          expander_->ReleaseHeld();
          // In kStart, a further SearchStep answers kComplete at once.
          cursor_.Clear(kStart);
          return kComplete;
        }
        cursor_.link = next;
        if (chain()) goto loadBlock;
        break;
      }
      default:
        return Fail();
    }
    if (!seeding && ++passes >= kPassesPerCall) return kYielded;
  }
}

// The body of Run is visible only here, while the variants call it from their headers, so a new
// variant needs its own line. Types 3 and 4 run as their common base class.
template int RouteSearch::Run<RouteSearchType1>(bool);
template int RouteSearch::Run<OrderedRouteSearch>(bool);
template int RouteSearch::Run<RouteSearchType2>(bool);
template int RouteSearch::Run<BlockwiseRouteSearch<SearchNodeStoreA>>(bool);
template int RouteSearch::Run<BlockwiseRouteSearch<SearchNodeStoreB>>(bool);
