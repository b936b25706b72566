// Walks the road network for the route search. The search runs from the targets against the
// direction of travel: for the link it expands, the expander finds the node where travel on the
// link begins, reads the node's links (links of the node's own block first, then links of other
// blocks), applies the node's turn restrictions and asks the cost evaluator for the cost of each
// transition. Map blocks come through the routing block loader; a block that is still loading
// makes the answer "pending" with the request id, and OnBlockLoaded wakes the calculator when it
// is the one the search waits for. Answers go into ExpansionRecords whose states the search
// interprets (expansion_state).
//
// Blocks the expander works with: the current block (of the link being expanded), the node block
// and one block per successor slot. Pointers stay as a look-up cache between links; every
// acquisition the expander makes is remembered and released by ReleaseHeld, Reset or Release, so
// the loader's counts stay balanced. A holder keeps its block from link to link and lets go of it
// when it takes another one: the loader's lock is taken when the blocks change, not for every
// link the search expands. A block that is loaded when a holder acquires it is kept acquired by
// the search until it ends (KeptBlockSet; the holder's acquisition becomes the search's), so the
// search fetches each of its blocks from the block cache once rather than whenever its holders
// change.
//
// The search calls this the expansion context: SeedLink, BeginLink (find the end node),
// ReadNode (read the node's links), ExpandSlot / ExpandSlotUnchecked (evaluate a successor, seed
// and plain), ContinueSlot / ContinueSlotUnchecked (complete one whose block has arrived).
#pragma once

#include <array>
#include <cstdint>

#include "engine/LinkId.h"
#include "engine/map/MapAttributePart.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockWaiter.h"
#include "routing/search/ExpansionRecord.h"
#include "routing/search/KeptBlockSet.h"
#include "routing/search/LinkCostEvaluator.h"

class Lockable;
class RouteCalcStatusSink;
class RouteSearch;
class RoutingBlock;
class RoutingBlockLoader;
class RoutingBlockRegistry;
class WorkerWakeTarget;

class LinkExpander : public RoutingBlockWaiter {
 public:
  static constexpr int kMaxSlots = 16;
  static constexpr std::uint8_t kNoSlot = 255;

  enum class Acquisition { kReady, kPending, kFailed };

  LinkExpander() { Reset(); }
  ~LinkExpander() override;
  LinkExpander(const LinkExpander&) = delete;
  LinkExpander& operator=(const LinkExpander&) = delete;

  void SetRegistry(RoutingBlockRegistry* registry) {
    registry_ = registry;
    ForgetLookups();
  }
  void SetLoader(RoutingBlockLoader* loader) { loader_ = loader; }

  // Holds the loader's lock for one step of the search: the acquisitions and releases made in the
  // step take no lock of their own (the calculator, which runs the step, holds the same lock).
  class StepHold {
   public:
    explicit StepHold(LinkExpander* expander);
    ~StepHold();
    StepHold(const StepHold&) = delete;
    StepHold& operator=(const StepHold&) = delete;

   private:
    LinkExpander* expander_;
    Lockable* lock_ = nullptr;
  };
  void SetEvaluator(const LinkCostEvaluator* evaluator) { evaluator_ = evaluator; }
  void SetSearch(RouteSearch* search) { search_ = search; }
  void SetStatusSink(RouteCalcStatusSink* sink) { statusSink_ = sink; }
  void SetWakeTarget(WorkerWakeTarget* target) { wakeTarget_ = target; }
  // Set for pedestrians: turn restrictions do not apply to them.
  void SetIgnoreRestrictions(bool ignore) { ignoreRestrictions_ = ignore; }

  // Marks the link reached at cost 0 with next slot 0; slots 0 to 15 keep its block (slot 0 also
  // as the current block). False when its block is not registered or has no labels.
  bool SeedLink(int slot, std::uint32_t link);

  // The node where travel on r.link begins, and its block: state 6 ready, 5 pending (next 6, the
  // request recorded in r and in the search), 10 when the node's block is not registered. False
  // when the current block is missing or not loaded, the link or node cannot be read, or the
  // node's block cannot be loaded.
  bool BeginLink(ExpansionRecord* r);
  // Reads the node's links: *count = number of slots; state 7 (or 0 when the node block is no
  // longer loaded). False without a node block or when r.link is not among the node's links.
  bool ReadNode(ExpansionRecord* r, std::uint8_t* count);
  // BeginLink, and ReadNode when BeginLink answers state 6 (the search's usual way, when its step
  // may go on to the node): kRead when both ran, kBegun when only BeginLink did, kFailed when
  // either failed.
  enum class NodeOutcome { kBegun, kRead, kFailed };
  NodeOutcome BeginLinkAndReadNode(ExpansionRecord* r, std::uint8_t* count);
  // The successor in slot k of the node, evaluated as the link travelled before current.link:
  // out state 3 with out.value = cost, 8 when unusable, 2 (next 3) while its block loads.
  bool ExpandSlot(const ExpansionRecord* current, int k, ExpansionRecord* out) { return Expand(current, k, out, true); }
  bool ExpandSlotUnchecked(const ExpansionRecord* current, int k, ExpansionRecord* out) { return Expand(current, k, out, false); }
  // ExpandSlotUnchecked for the slots 0 to count - 1 in order, in one pass over the node's record
  // (a link's successors are evaluated together). Stops at the first slot that fails or waits for
  // its block, with the answer the search takes from that slot.
  enum class SlotsOutcome { kDone, kWaiting, kFailed };
  SlotsOutcome ExpandSlotsUnchecked(const ExpansionRecord* current, int count, ExpansionRecord* slots);
  // Completes a slot whose block has arrived; false when its block or the node is not ready.
  bool ContinueSlot(const ExpansionRecord* current, int k, ExpansionRecord* out) { return Continue(current, k, out, true); }
  bool ContinueSlotUnchecked(const ExpansionRecord* current, int k, ExpansionRecord* out) { return Continue(current, k, out, false); }

  // One usable successor of a link, evaluated by ExpandAtHand: the link travelled before it, the
  // transition's cost and the successor's block.
  struct EvaluatedSuccessor {
    std::uint32_t link;
    std::int32_t cost;
    RoutingBlock* block;
  };
  // The whole expansion of a link in one call, for the search's usual link: its block (the one
  // the search entered it with) and every block its node and successors lie in are loaded and
  // kept by the search, each successor has a record and its block labels, and the node can be
  // continued. Then the usable successors (allowed by the node's restrictions, not forbidden) go
  // into out in slot order, *ownSlot is the link's slot at its node and the answer is their
  // number: what BeginLink, ReadNode and ExpandSlotsUnchecked find for the link, without the
  // holders' bookkeeping, which a kept block does not need. Anything else answers -1 before any
  // label changes, and the link takes the step machine's way.
  int ExpandAtHand(std::uint32_t link, RoutingBlock* block, EvaluatedSuccessor* out, std::uint8_t* ownSlot);

  // RoutingBlockWaiter: a block the search waits for has arrived.
  void OnBlockLoaded(int requestId, RoutingBlock* block) override;
  void OnBlockLoaded(int requestId);

  // Clears the node data and every block pointer (acquisitions are released first).
  void Reset();
  // When a job is aborted: withdraws the search's pending load, releases every held block and
  // resets the search.
  void Release();

  // ---- What the search's step machine uses besides the operations above.
  // The block of a link: the current block when its id matches, else the registry's (null).
  RoutingBlock* FindBlock(std::uint32_t blockId) const;
  // The block of the link in slot k when it is the one the expander holds there, else the
  // registry's block of the link's id.
  RoutingBlock* SlotBlockFor(int k, std::uint32_t link) const {
    if (k >= 0 && k < kMaxSlots && slotBlocks_[k] != nullptr && slotBlocks_[k]->blockId == link_id::BlockId(link))
      return slotBlocks_[k];
    return OtherBlockFor(link);
  }
  // The block of slot k's link after ExpandSlotsUnchecked answered kDone: every slot it evaluated
  // (state 3) got its successor's block there.
  RoutingBlock* EvaluatedSlotBlock(int k) const { return slotBlocks_[static_cast<std::size_t>(k)]; }
  void SetCurrentLink(std::uint32_t link) {
    currentLink_ = link;
    nodeChecked_ = false;
    currentSideValid_ = false;
    const std::uint32_t blockId = link_id::BlockId(link);
    if (currentBlock_ == nullptr || currentBlock_->blockId != blockId) ChangeCurrentBlock(blockId);
  }
  // The same when the caller knows a block that may be the link's (the ordered search keeps each
  // waiting link's block with it): moving from one block the search keeps to another needs no
  // look-up and no acquisition.
  void SetCurrentLink(std::uint32_t link, RoutingBlock* block) {
    currentLink_ = link;
    nodeChecked_ = false;
    currentSideValid_ = false;
    const std::uint32_t blockId = link_id::BlockId(link);
    if (currentBlock_ != nullptr && currentBlock_->blockId == blockId) return;
    if (block != nullptr && block->blockId == blockId && currentKept_ && currentHeld_ == currentBlock_ &&
        IsLoaded(block) && kept_.Contains(block)) {
      // What releasing the kept block and acquiring the other would do.
      if (pendingHolder_ == Holder::kCurrent) pendingHolder_ = Holder::kNone;
      currentBlock_ = block;
      currentHeld_ = block;
      return;
    }
    ChangeCurrentBlock(blockId);
  }
  RoutingBlock* GetCurrentBlock() const { return currentBlock_; }
  // Acquires the current block's data for the cursor r (pending: recorded in r and the search).
  // Mostly the block is still at hand from the link before: answered here, where the search inlines it.
  Acquisition AcquireCurrent(ExpansionRecord* r) {
    if (currentBlock_ != nullptr && currentHeld_ == currentBlock_ && IsLoaded(currentBlock_)) {
      r->SetState(expansion_state::kBlockReady);
      return Acquisition::kReady;
    }
    return AcquireCurrentBlock(r);
  }
  // Releases every acquisition (current, node and slot blocks and the blocks the search kept)
  // and clears the node data.
  void ReleaseHeld();
  // Clears the node data after a link; the blocks stay acquired for the next links (a search
  // mostly goes on in the blocks it just used), until ReleaseHeld, Reset or Release.
  void EndLink() {
    currentSideValid_ = false;
    nodeChecked_ = false;
    currentRecord_ = nullptr;
    currentRecordLink_ = 0;
    nodeRecord_ = MapNodeRecord();
    nodeId_ = 0;
    ownSlot_ = kNoSlot;
    nodeLinkCount_ = kMaxSlots;
    localLinkCount_ = 0;
  }
  // Releases the acquisition made by the search's pending request (the block it waited for is
  // no longer wanted).
  void ReleasePending();
  std::uint8_t GetOwnSlot() const { return ownSlot_; }
  std::int32_t GetNodeLinkCount() const { return nodeLinkCount_; }
  std::uint32_t GetNodeId() const { return nodeId_; }
  RoutingBlockRegistry* GetRegistry() const { return registry_; }
  RouteSearch* GetSearch() const { return search_; }

  // Stores a cost and next slot into a block's label (see SearchCostLabel.h).
  static void SetSearchLabel(RoutingBlock* block, unsigned directedIndex, std::uint32_t cost, int nextSlot);

 private:
  // Which acquisition a pending load belongs to.
  enum class Holder { kNone, kCurrent, kNode, kSlot };

  bool FindNode(ExpansionRecord* r);                               // BeginLink's work
  bool ReadNodeRecord(ExpansionRecord* r, std::uint8_t* count);    // ReadNode's work
  bool Expand(const ExpansionRecord* current, int k, ExpansionRecord* out, bool checked);
  bool Continue(const ExpansionRecord* current, int k, ExpansionRecord* out, bool checked);
  // successorRecord: the successor's record in successorBlock (null when it has none).
  bool Evaluate(const ExpansionRecord* current, std::uint32_t successor, RoutingBlock* successorBlock,
                const std::uint8_t* successorRecord, ExpansionRecord* out, bool checked);
  // Evaluate's general part: the seeds' evaluation, the first successor of a link in a step (it
  // reads the current link's side) and the unusual cases.
  bool EvaluateFirst(const ExpansionRecord* current, std::uint32_t successor, RoutingBlock* successorBlock,
                     const std::uint8_t* successorRecord, ExpansionRecord* out, bool checked);
  bool EvaluateInline(const ExpansionRecord* current, std::uint32_t successor, RoutingBlock* successorBlock,
                      const std::uint8_t* successorRecord, ExpansionRecord* out);
  // Continue's work for an external successor whose block the slot holds, loaded.
  bool ContinueInline(const ExpansionRecord* current, RoutingBlock* block, std::uint32_t successor, ExpansionRecord* out);
  // Whether the node's slots can be evaluated (both blocks loaded, the node read, the incoming
  // link's slot usable); sets the slots the node's turn restrictions allow. Once per link and step.
  bool CheckNode();
  // Acquires a block for one holder; the holder's earlier acquisition of another block is released.
  // A block the search keeps is ready without an acquisition of the holder's own.
  Acquisition Acquire(RoutingBlock* block, Holder holder, int slot, ExpansionRecord* r);
  void ReleaseHolder(Holder holder, int slot);
  void ForgetSlot(int k);
  bool IsLoaded(const RoutingBlock* block) const {
    return block != nullptr && block->dataStatus == RoutingBlock::kLoaded && block->HasData();
  }
  Acquisition AcquireCurrentBlock(ExpansionRecord* r);
  // SetCurrentLink for a link in another block than the current one.
  void ChangeCurrentBlock(std::uint32_t blockId);
  // SlotBlockFor when the slot holds another block: the node's block, else the registry's.
  RoutingBlock* OtherBlockFor(std::uint32_t link) const;
  // The registry's block of the id, through a small table of the ids looked up lately (the
  // registry's buckets hold runs of neighbouring ids, and the search asks for the same few blocks
  // again and again). Only blocks found are remembered; the table is emptied whenever the
  // registry may change (Reset, ReleaseHeld, SetRegistry).
  RoutingBlock* Lookup(std::uint32_t blockId) const;
  void ForgetLookups() const { lookups_.fill({}); }

  std::int32_t nodeLinkCount_ = kMaxSlots;
  RoutingBlockRegistry* registry_ = nullptr;
  RoutingBlock* currentBlock_ = nullptr;
  // The record of the link being expanded (BeginLink to EndLink): every successor's cost reads it.
  const std::uint8_t* currentRecord_ = nullptr;
  std::uint32_t currentRecordLink_ = 0;
  // The cost rules' side of the link being expanded, valid within one step of the search.
  LinkCostSide currentSide_;
  bool currentSideValid_ = false;
  // The profile's values for the current sides, read at the start of every search step.
  LinkCostEvaluator::ProfileValues profile_;
  // CheckNode's answer for the link being expanded, valid within one step of the search.
  bool nodeChecked_ = false;
  std::uint32_t allowedSlots_ = 0;
  std::int32_t localLinkCount_ = 0;
  std::uint8_t ownSlot_ = kNoSlot;
  std::uint32_t nodeId_ = 0;
  MapNodeRecord nodeRecord_;
  RoutingBlock* nodeBlock_ = nullptr;
  std::array<RoutingBlock*, kMaxSlots> slotBlocks_{};
  RoutingBlockLoader* loader_ = nullptr;
  bool stepHeld_ = false;  // a StepHold holds the loader's lock
  bool ignoreRestrictions_ = false;
  RouteSearch* search_ = nullptr;
  RouteCalcStatusSink* statusSink_ = nullptr;
  WorkerWakeTarget* wakeTarget_ = nullptr;
  const LinkCostEvaluator* evaluator_ = nullptr;

  // Acquisitions held (the block each was made for).
  RoutingBlock* currentHeld_ = nullptr;
  RoutingBlock* nodeHeld_ = nullptr;
  std::array<RoutingBlock*, kMaxSlots> slotHeld_{};
  // A holder whose block the search keeps (the acquisition is the search's, not the holder's).
  bool currentKept_ = false;
  bool nodeKept_ = false;
  std::array<bool, kMaxSlots> slotKept_{};
  KeptBlockSet kept_;  // one acquisition each, made for the search
  struct LookupEntry {
    std::uint32_t blockId = 0;
    RoutingBlock* block = nullptr;
  };
  static constexpr std::size_t kLookups = 256;
  mutable std::array<LookupEntry, kLookups> lookups_{};
  std::uint32_t currentLink_ = 0;
  Holder pendingHolder_ = Holder::kNone;
  int pendingSlot_ = 0;
};
