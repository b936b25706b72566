#include "routing/search/LinkExpander.h"

#include <algorithm>
#include <bit>
#include <ostream>

#include "engine/LinkId.h"
#include "engine/Lockable.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/search/LinkCostEvaluator.h"
#include "routing/search/RouteSearch.h"
#include "routing/search/SearchCostLabel.h"

using namespace expansion_state;

std::ostream& operator<<(std::ostream& os, const ExpansionRecord& r) {
  return os << "{link 0x" << std::hex << r.link << std::dec << ", kind " << r.kind << ", state " << r.state << ", next "
            << r.nextState << ", previous " << r.previousState << ", request " << r.requestId << ", value " << r.value
            << "}";
}

namespace {

// The place of a link among its node's links: among the local indexes for a link of the node's
// block, else among the external links (direction ignored), counted after the local ones;
// LinkExpander::kNoSlot when the node does not list it.
inline std::uint32_t SlotAtNode(const MapNodeRecord& node, std::uint32_t nodeBlockId, std::uint32_t link) {
  const std::uint32_t local = node.LocalCount();
  if (link_id::BlockId(link) == nodeBlockId) {
    for (std::uint32_t k = 0; k < local; ++k) {
      if (node.LocalLink(k) == link_id::IndexInBlock(link)) return k;
    }
  } else {
    for (std::uint32_t k = 0; k < node.ExternalCount(); ++k) {
      if (link_id::ElementId(node.ExternalLink(k)) == link_id::ElementId(link)) return local + k;
    }
  }
  return LinkExpander::kNoSlot;
}

// The direction bit of a link travelled towards a node (against its drawing order when the node is
// its start), for a link of the node's own block (its record and the node's index there), worked
// out without a branch: the successors' directions follow no pattern a branch could learn.
inline std::uint32_t TowardsLocalNode(const std::uint8_t* record, std::uint32_t nodeIndex) {
  const auto towards = static_cast<std::uint32_t>((record[5] & MapAttributeEntry::kFlagFirstNodeExternal) == 0) &
                       static_cast<std::uint32_t>(record[6] == nodeIndex);
  return towards * link_id::kDirectionBit;
}

// The same for a link of another block than the node's: its start is then a node of another block.
inline std::uint32_t TowardsExternalNode(const RoutingBlock* block, const std::uint8_t* record, std::uint32_t nodeId) {
  if ((record[5] & MapAttributeEntry::kFlagFirstNodeExternal) == 0) return 0;
  const std::optional<std::uint32_t> start = block->GetExternalNodeId(record[6]);
  return start && *start == nodeId ? link_id::kDirectionBit : 0;
}

}  // namespace

LinkExpander::~LinkExpander() = default;

LinkExpander::StepHold::StepHold(LinkExpander* expander) : expander_(expander) {
  // The current link's side is read again in every step: speeds may change between steps.
  if (expander_ != nullptr) {
    expander_->currentSideValid_ = false;
    expander_->nodeChecked_ = false;
    if (expander_->evaluator_ != nullptr) expander_->profile_ = expander_->evaluator_->ReadProfile();
  }
  if (expander_ == nullptr || expander_->loader_ == nullptr || expander_->stepHeld_) {
    expander_ = nullptr;
    return;
  }
  lock_ = expander_->loader_->GetLock();
  if (lock_ != nullptr) lock_->Lock();
  expander_->stepHeld_ = true;
}

LinkExpander::StepHold::~StepHold() {
  if (expander_ == nullptr) return;
  expander_->stepHeld_ = false;
  if (lock_ != nullptr) lock_->Unlock();
}

void LinkExpander::SetSearchLabel(RoutingBlock* block, unsigned directedIndex, std::uint32_t cost, int nextSlot) {
  if (block == nullptr || block->labels == nullptr || directedIndex >= search_label::kLabelsPerBlock) return;
  ::SetSearchLabel(block->labels, block->labelBase, directedIndex, cost, nextSlot);
}

RoutingBlock* LinkExpander::Lookup(std::uint32_t blockId) const {
  if (registry_ == nullptr) return nullptr;
  LookupEntry& entry = lookups_[(blockId * 0x9E3779B1u) >> 24];
  // The id check also turns away a block that left the registry and was reused meanwhile.
  if (entry.block != nullptr && entry.blockId == blockId && entry.block->blockId == blockId) return entry.block;
  RoutingBlock* block = registry_->Find(blockId);
  if (block != nullptr) entry = {blockId, block};
  return block;
}

RoutingBlock* LinkExpander::FindBlock(std::uint32_t blockId) const {
  if (currentBlock_ != nullptr && currentBlock_->blockId == blockId) return currentBlock_;
  return Lookup(blockId);
}

RoutingBlock* LinkExpander::OtherBlockFor(std::uint32_t link) const {
  const std::uint32_t blockId = link_id::BlockId(link);
  if (nodeBlock_ != nullptr && nodeBlock_->blockId == blockId) return nodeBlock_;
  return FindBlock(blockId);
}

bool LinkExpander::SeedLink(int slot, std::uint32_t link) {
  RoutingBlock* block = registry_ ? registry_->Find(link_id::BlockId(link)) : nullptr;
  if (block == nullptr) return false;
  if (block->labels == nullptr && !block->ResetLabels()) return false;
  const unsigned index = link_id::DirectedIndex(link);
  block->labels[index] |= search_label::kReached;
  SetSearchLabel(block, index, 0, 0);
  if (slot >= 0 && slot < kMaxSlots) {
    slotBlocks_[slot] = block;
    if (slot == 0) currentBlock_ = block;
  }
  return true;
}

void LinkExpander::ChangeCurrentBlock(std::uint32_t blockId) {
  if (currentHeld_ != nullptr) ReleaseHolder(Holder::kCurrent, 0);
  currentBlock_ = Lookup(blockId);
}

LinkExpander::Acquisition LinkExpander::Acquire(RoutingBlock* block, Holder holder, int slot, ExpansionRecord* r) {
  RoutingBlock** held = holder == Holder::kCurrent ? &currentHeld_ : holder == Holder::kNode ? &nodeHeld_ : &slotHeld_[slot];
  bool* kept = holder == Holder::kCurrent ? &currentKept_ : holder == Holder::kNode ? &nodeKept_ : &slotKept_[slot];
  if (*held == block) {
    // Already at hand for this holder (the next link in the same block, or a step run again).
    if (IsLoaded(block)) return Acquisition::kReady;
  } else {
    if (*held != nullptr) ReleaseHolder(holder, slot);
    if (IsLoaded(block) && kept_.Contains(block)) {
      *held = block;
      *kept = true;
      return Acquisition::kReady;
    }
    int requestId = 0;
    if (loader_ == nullptr) return Acquisition::kFailed;
    const bool acquired =
        stepHeld_ ? loader_->AcquireLocked(block, &requestId, this) : loader_->Acquire(block, &requestId, this);
    if (!acquired) return Acquisition::kFailed;
    *held = block;
    if (block->dataStatus == RoutingBlock::kLoading) {
      r->requestId = requestId;
      pendingHolder_ = holder;
      pendingSlot_ = slot;
      if (search_ != nullptr) search_->RecordPending(*r);
      return Acquisition::kPending;
    }
  }
  if (IsLoaded(block)) {
    // The holder's acquisition becomes the search's.
    // Up to every block the calculation registered: the search reaches no other.
    const std::size_t registered = registry_ != nullptr ? static_cast<std::size_t>(std::max(0, registry_->GetCount())) : 0;
    if (!*kept && kept_.Insert(block, registered)) *kept = true;
    return Acquisition::kReady;
  }
  if (block->dataStatus == RoutingBlock::kLoading) return Acquisition::kPending;
  ReleaseHolder(holder, slot);
  return Acquisition::kFailed;
}

void LinkExpander::ReleaseHolder(Holder holder, int slot) {
  RoutingBlock** held = holder == Holder::kCurrent ? &currentHeld_ : holder == Holder::kNode ? &nodeHeld_ : &slotHeld_[slot];
  bool* kept = holder == Holder::kCurrent ? &currentKept_ : holder == Holder::kNode ? &nodeKept_ : &slotKept_[slot];
  // A block the search keeps is released when the search ends, not by its holders.
  if (*held != nullptr && loader_ != nullptr && !*kept) {
    if (stepHeld_) {
      loader_->ReleaseLocked(*held);
    } else {
      loader_->Release(*held);
    }
  }
  *held = nullptr;
  *kept = false;
  if (pendingHolder_ == holder && (holder != Holder::kSlot || pendingSlot_ == slot)) pendingHolder_ = Holder::kNone;
}

LinkExpander::Acquisition LinkExpander::AcquireCurrentBlock(ExpansionRecord* r) {
  if (currentBlock_ == nullptr) return Acquisition::kFailed;
  const Acquisition a = Acquire(currentBlock_, Holder::kCurrent, 0, r);
  if (a == Acquisition::kPending)
    r->SetState(kWaitLinkBlock, kBlockReady);
  else if (a == Acquisition::kReady)
    r->SetState(kBlockReady);
  return a;
}

[[gnu::always_inline]] inline bool LinkExpander::FindNode(ExpansionRecord* r) {
  if (!IsLoaded(currentBlock_) || currentBlock_->blockId != link_id::BlockId(r->link)) return false;
  const std::uint8_t* record = currentBlock_->GetLinkRecordBytes(link_id::IndexInBlock(r->link));
  if (record == nullptr) return false;
  currentRecord_ = record;
  currentRecordLink_ = r->link;
  nodeChecked_ = false;
  // The cost rules' side of the link, for all its successors in this step.
  currentSideValid_ = evaluator_ != nullptr;
  if (currentSideValid_) evaluator_->ReadCurrentSide(record, currentBlock_, r->link, profile_, &currentSide_);
  // Travel along the drawing order begins at the start node (byte 6), against it at the end node.
  const bool reversed = link_id::IsReversed(r->link);
  const std::uint8_t index = reversed ? record[7] : record[6];
  const bool external = reversed ? (record[5] & MapAttributeEntry::kFlagLastNodeExternal) != 0
                                 : (record[5] & MapAttributeEntry::kFlagFirstNodeExternal) != 0;
  std::uint32_t nodeId = (currentBlock_->blockId << 8) + index;
  if (external) {
    const std::optional<std::uint32_t> id = currentBlock_->GetExternalNodeId(index);
    if (!id) return false;
    nodeId = *id;
  }
  nodeId_ = nodeId;
  nodeRecord_ = MapNodeRecord();
  const std::uint32_t nodeBlockId = nodeId >> 8;
  if (nodeBlock_ == nullptr || nodeBlock_->blockId != nodeBlockId) {
    RoutingBlock* block = FindBlock(nodeBlockId);
    if (nodeHeld_ != nullptr && nodeKept_ && IsLoaded(block) && kept_.Contains(block)) {
      // From one block the search keeps to another: what releasing and acquiring would do.
      if (pendingHolder_ == Holder::kNode) pendingHolder_ = Holder::kNone;
      nodeBlock_ = block;
      nodeHeld_ = block;
      r->SetState(kReadNode);
      return true;
    }
    if (nodeHeld_ != nullptr) ReleaseHolder(Holder::kNode, 0);
    nodeBlock_ = block;
  }
  if (nodeBlock_ == nullptr) {
    r->SetState(kNextLink);
    return true;
  }
  // Mostly the node's block is still at hand from the link before (what Acquire answers first).
  if (nodeHeld_ == nodeBlock_ && IsLoaded(nodeBlock_)) {
    r->SetState(kReadNode);
    return true;
  }
  switch (Acquire(nodeBlock_, Holder::kNode, 0, r)) {
    case Acquisition::kPending:
      r->SetState(kWaitNodeBlock, kReadNode);
      return true;
    case Acquisition::kReady:
      r->SetState(kReadNode);
      return true;
    case Acquisition::kFailed:
      break;
  }
  nodeBlock_ = nullptr;
  return false;
}

[[gnu::always_inline]] inline bool LinkExpander::ReadNodeRecord(ExpansionRecord* r, std::uint8_t* count) {
  nodeChecked_ = false;
  if (nodeBlock_ == nullptr) {
    *count = 0;
    return false;
  }
  if (!IsLoaded(nodeBlock_)) {
    r->SetState(kLoadBlock);
    return true;
  }
  nodeRecord_ = nodeBlock_->GetNodeRecord(nodeId_ & 0xFF);
  if (!nodeRecord_.IsValid()) {
    *count = 0;
    nodeLinkCount_ = 0;
    r->SetState(kSuccessors);
    return true;
  }
  localLinkCount_ = nodeRecord_.LocalCount();
  const std::uint32_t total = nodeRecord_.LinkCount();
  r->SetState(kSuccessors);
  const std::uint32_t own = SlotAtNode(nodeRecord_, nodeBlock_->blockId, r->link);
  ownSlot_ = own < kNoSlot ? static_cast<std::uint8_t>(own) : kNoSlot;
  if (ownSlot_ == kNoSlot) {
    *count = 0;
    return false;
  }
  // A label names the next link by a 4-bit slot: a node can only be continued through its
  // first 16 links, and a link beyond them ends here rather than name a wrong one.
  if (ownSlot_ >= kMaxSlots) {
    nodeLinkCount_ = 0;
    *count = 0;
    return true;
  }
  nodeLinkCount_ = static_cast<std::int32_t>(total > kMaxSlots ? kMaxSlots : total);
  *count = static_cast<std::uint8_t>(nodeLinkCount_);
  // What CheckNode finds, known here but for the current block.
  if (IsLoaded(currentBlock_)) {
    allowedSlots_ = nodeRecord_.Mode() == 1 && !ignoreRestrictions_ ? nodeRecord_.Mask(ownSlot_) : 0xFFFFu;
    nodeChecked_ = true;
  }
  return true;
}

bool LinkExpander::BeginLink(ExpansionRecord* r) { return FindNode(r); }

bool LinkExpander::ReadNode(ExpansionRecord* r, std::uint8_t* count) { return ReadNodeRecord(r, count); }

// Flattened: the node record reads (record offsets, restriction mask) inline too.
[[gnu::flatten]] LinkExpander::NodeOutcome LinkExpander::BeginLinkAndReadNode(ExpansionRecord* r, std::uint8_t* count) {
  if (!FindNode(r)) return NodeOutcome::kFailed;
  if (r->state != kReadNode) return NodeOutcome::kBegun;
  return ReadNodeRecord(r, count) ? NodeOutcome::kRead : NodeOutcome::kFailed;
}

void LinkExpander::ForgetSlot(int k) { slotBlocks_[k] = nullptr; }

// Evaluate for the search's successor pass, its cost rules inline.
[[gnu::always_inline]] inline bool LinkExpander::EvaluateInline(const ExpansionRecord* current, std::uint32_t successor,
                                                                RoutingBlock* successorBlock,
                                                                const std::uint8_t* successorRecord,
                                                                ExpansionRecord* out) {
  if (!currentSideValid_ || currentSide_.link != current->link || successorRecord == nullptr ||
      successorBlock->labels == nullptr)
    return EvaluateFirst(current, successor, successorBlock, successorRecord, out, false);
  out->link = successor;
  LinkCostResult result;
  evaluator_->PairCostInline(currentSide_, successorRecord, successorBlock, successor, &result);
  out->value = result.cost;
  out->SetState(result.forbidden ? kUnusable : kBlockReady);
  return true;
}

inline bool LinkExpander::Evaluate(const ExpansionRecord* current, std::uint32_t successor, RoutingBlock* successorBlock,
                                   const std::uint8_t* successorRecord, ExpansionRecord* out, bool checked) {
  // A checked evaluation reads the current link's side anew; otherwise the successor pass's way,
  // which reuses the side read for an earlier successor of this link in this step.
  if (checked) return EvaluateFirst(current, successor, successorBlock, successorRecord, out, true);
  return EvaluateInline(current, successor, successorBlock, successorRecord, out);
}

bool LinkExpander::EvaluateFirst(const ExpansionRecord* current, std::uint32_t successor, RoutingBlock* successorBlock,
                                 const std::uint8_t* successorRecord, ExpansionRecord* out, bool checked) {
  out->link = successor;
  const std::uint8_t* currentRecord = current->link == currentRecordLink_ && currentRecord_ != nullptr
                                          ? currentRecord_
                                          : currentBlock_->GetLinkRecordBytes(link_id::IndexInBlock(current->link));
  if (currentRecord == nullptr || successorRecord == nullptr || evaluator_ == nullptr) {
    out->SetState(kUnusable);
    return currentRecord != nullptr && evaluator_ != nullptr;
  }
  if (successorBlock->labels == nullptr) successorBlock->ResetLabels();
  LinkCostResult result;
  if (checked) {
    LinkPair pair;
    pair.currentBlock = currentBlock_;
    pair.currentLink = current->link;
    pair.currentRecord = currentRecord;
    pair.successorBlock = successorBlock;
    pair.successorLink = successor;
    pair.successorRecord = successorRecord;
    evaluator_->Evaluate(pair, &result);
  } else {
    // The current link's side is read once for all its successors.
    if (!currentSideValid_ || currentSide_.link != current->link || currentSide_.record != currentRecord) {
      currentSide_ = evaluator_->CurrentSide(currentRecord, currentBlock_, current->link);
      currentSideValid_ = true;
    }
    evaluator_->PairCost(currentSide_, successorRecord, successorBlock, successor, &result);
  }
  out->value = result.cost;
  out->SetState(result.forbidden ? kUnusable : kBlockReady);
  return true;
}

bool LinkExpander::CheckNode() {
  if (!IsLoaded(currentBlock_) || !IsLoaded(nodeBlock_) || !nodeRecord_.IsValid() || ownSlot_ >= kMaxSlots) return false;
  allowedSlots_ = nodeRecord_.Mode() == 1 && !ignoreRestrictions_ ? nodeRecord_.Mask(ownSlot_) : 0xFFFFu;
  nodeChecked_ = true;
  return true;
}

bool LinkExpander::Expand(const ExpansionRecord* current, int k, ExpansionRecord* out, bool checked) {
  if ((!nodeChecked_ && !CheckNode()) || k < 0 || k >= nodeLinkCount_) {
    out->SetState(kUnusable);
    return false;
  }
  if ((allowedSlots_ & (1u << k)) == 0) {
    out->SetState(kUnusable);
    ForgetSlot(k);
    return true;
  }
  const std::uint32_t nodeIndex = nodeId_ & 0xFF;
  if (k < localLinkCount_) {
    const std::uint8_t element = nodeRecord_.LocalLink(static_cast<std::uint32_t>(k));
    std::uint32_t successor = (nodeBlock_->blockId << 8) + element;
    const std::uint8_t* record = nodeBlock_->GetLinkRecordBytes(element);
    if (record != nullptr) successor |= TowardsLocalNode(record, nodeIndex);
    // The slot's hold of an external block stays: the slot's next external link is often in it
    // again, and Acquire lets go of it when another block is taken.
    slotBlocks_[k] = nodeBlock_;
    return Evaluate(current, successor, nodeBlock_, record, out, checked);
  }
  const std::uint32_t successor = link_id::ElementId(nodeRecord_.ExternalLink(static_cast<std::uint32_t>(k - localLinkCount_)));
  out->link = successor;
  RoutingBlock* block = slotBlocks_[k];
  if (block == nullptr || block->blockId != link_id::BlockId(successor)) {
    block = slotHeld_[k] != nullptr && slotHeld_[k]->blockId == link_id::BlockId(successor)
                ? slotHeld_[k]
                : Lookup(link_id::BlockId(successor));
    slotBlocks_[k] = block;
  }
  if (block == nullptr && slotHeld_[k] != nullptr) ReleaseHolder(Holder::kSlot, k);
  if (block == nullptr) {
    out->SetState(kUnusable);
    return true;
  }
  if (IsLoaded(block)) {
    if (slotHeld_[k] == block) return Continue(current, k, out, checked);
    // The slot moves from one block the search keeps to another (what Acquire does then).
    if (slotKept_[k] && kept_.Contains(block)) {
      if (pendingHolder_ == Holder::kSlot && pendingSlot_ == k) pendingHolder_ = Holder::kNone;
      slotHeld_[k] = block;
      return Continue(current, k, out, checked);
    }
  }
  switch (Acquire(block, Holder::kSlot, k, out)) {
    case Acquisition::kPending:
      out->SetState(kWaitLinkBlock, kBlockReady);
      return true;
    case Acquisition::kReady:
      return Continue(current, k, out, checked);
    case Acquisition::kFailed:
      break;
  }
  slotBlocks_[k] = nullptr;
  return false;
}

LinkExpander::SlotsOutcome LinkExpander::ExpandSlotsUnchecked(const ExpansionRecord* current, int count,
                                                              ExpansionRecord* slots) {
  if ((!nodeChecked_ && !CheckNode()) || count > nodeLinkCount_) {
    // What the slots answer one by one (the node cannot be continued, or more slots than links).
    for (int k = 0; k < count; ++k) {
      if (!Expand(current, k, &slots[k], false)) return SlotsOutcome::kFailed;
      if (slots[k].state == kWaitLinkBlock) return SlotsOutcome::kWaiting;
    }
    return SlotsOutcome::kDone;
  }
  // What every slot of the node shares: read once.
  const std::uint32_t allowed = allowedSlots_;
  const int local = localLinkCount_;
  const std::uint32_t nodeIndex = nodeId_ & 0xFF;
  RoutingBlock* const nodeBlock = nodeBlock_;
  const std::uint32_t nodeBase = nodeBlock->blockId << 8;
  const MapNodeRecord node = nodeRecord_;
  for (int k = 0; k < count; ++k) {
    ExpansionRecord* out = &slots[k];
    if ((allowed & (1u << k)) == 0) {
      out->SetState(kUnusable);
      ForgetSlot(k);
      continue;
    }
    if (k < local) {
      const std::uint8_t element = node.LocalLink(static_cast<std::uint32_t>(k));
      std::uint32_t successor = nodeBase + element;
      const std::uint8_t* record = nodeBlock->GetLinkRecordBytes(element);
      if (record != nullptr) successor |= TowardsLocalNode(record, nodeIndex);
      slotBlocks_[k] = nodeBlock;
      if (!EvaluateInline(current, successor, nodeBlock, record, out)) return SlotsOutcome::kFailed;
      continue;
    }
    // A successor in another block. Mostly the slot holds that block already, or moves to
    // another block the search keeps: then Continue's work follows here. Otherwise Expand
    // answers it (it finds the slot's block as set here and acquires it).
    const std::uint32_t successor = link_id::ElementId(node.ExternalLink(static_cast<std::uint32_t>(k - local)));
    const std::uint32_t blockId = link_id::BlockId(successor);
    RoutingBlock* block = slotBlocks_[k];
    if (block == nullptr || block->blockId != blockId) {
      block = slotHeld_[k] != nullptr && slotHeld_[k]->blockId == blockId ? slotHeld_[k] : Lookup(blockId);
      slotBlocks_[k] = block;
    }
    if (IsLoaded(block)) {
      if (slotHeld_[k] != block && slotKept_[k] && kept_.Contains(block)) {
        if (pendingHolder_ == Holder::kSlot && pendingSlot_ == k) pendingHolder_ = Holder::kNone;
        slotHeld_[k] = block;
      }
      if (slotHeld_[k] == block) {
        out->link = successor;
        if (!ContinueInline(current, block, successor, out)) return SlotsOutcome::kFailed;
        continue;
      }
    }
    if (!Expand(current, k, out, false)) return SlotsOutcome::kFailed;
    if (out->state == kWaitLinkBlock) return SlotsOutcome::kWaiting;
  }
  return SlotsOutcome::kDone;
}

[[gnu::always_inline]] inline bool LinkExpander::ContinueInline(const ExpansionRecord* current, RoutingBlock* block,
                                                                std::uint32_t successor,
                                                                ExpansionRecord* out) {
  const std::uint8_t* record = block->GetLinkRecordBytes(link_id::IndexInBlock(successor));
  if (record != nullptr) successor |= TowardsExternalNode(block, record, nodeId_);
  return EvaluateInline(current, successor, block, record, out);
}

bool LinkExpander::Continue(const ExpansionRecord* current, int k, ExpansionRecord* out, bool checked) {
  if (k < 0 || k >= kMaxSlots || (!nodeChecked_ && (!IsLoaded(currentBlock_) || !nodeRecord_.IsValid())) ||
      k < localLinkCount_ || k >= nodeLinkCount_)
    return false;
  RoutingBlock* block = slotBlocks_[k];
  if (!IsLoaded(block)) return false;
  std::uint32_t successor = link_id::ElementId(nodeRecord_.ExternalLink(static_cast<std::uint32_t>(k - localLinkCount_)));
  const std::uint8_t* record = block->GetLinkRecordBytes(link_id::IndexInBlock(successor));
  if (record != nullptr) successor |= TowardsExternalNode(block, record, nodeId_);
  return Evaluate(current, successor, block, record, out, checked);
}

int LinkExpander::ExpandAtHand(std::uint32_t link, RoutingBlock* block, EvaluatedSuccessor* out, std::uint8_t* ownSlot) {
  if (evaluator_ == nullptr || !IsLoaded(block) || block->labels == nullptr ||
      block->blockId != link_id::BlockId(link) || !kept_.Contains(block))
    return -1;
  const std::uint8_t* record = block->GetLinkRecordBytes(link_id::IndexInBlock(link));
  if (record == nullptr) return -1;

  // The node where travel on the link begins (FindNode's way): the start node (byte 6, flag 0x02)
  // along the drawing order, the end node (byte 7, flag 0x01) against it. Chosen by arithmetic:
  // the directions of the links the search takes follow no pattern a branch could learn.
  const unsigned reversed = link_id::IsReversed(link) ? 1u : 0u;
  const std::uint8_t index = record[6 + reversed];
  const bool external = ((record[5] >> (1 - reversed)) & 1u) != 0;
  static_assert(MapAttributeEntry::kFlagFirstNodeExternal == 2 && MapAttributeEntry::kFlagLastNodeExternal == 1);
  std::uint32_t nodeId = (block->blockId << 8) + index;
  if (external) {
    const std::optional<std::uint32_t> id = block->GetExternalNodeId(index);
    if (!id) return -1;
    nodeId = *id;
  }
  const std::uint32_t nodeBlockId = nodeId >> 8;
  RoutingBlock* nodeBlock = nodeBlockId == block->blockId ? block : Lookup(nodeBlockId);
  if (nodeBlock != block && (!IsLoaded(nodeBlock) || nodeBlock->labels == nullptr || !kept_.Contains(nodeBlock)))
    return -1;
  const MapNodeRecord node = nodeBlock->GetNodeRecord(nodeId & 0xFF);
  if (!node.IsValid()) return -1;

  // The link's own slot and the slots its node's restrictions allow (ReadNodeRecord's way).
  const std::uint32_t local = node.LocalCount();
  const std::uint32_t own = SlotAtNode(node, nodeBlockId, link);
  if (own >= static_cast<std::uint32_t>(kMaxSlots)) return -1;
  const std::uint32_t total = std::min<std::uint32_t>(node.LinkCount(), kMaxSlots);
  const std::uint32_t allowed =
      (node.Mode() == 1 && !ignoreRestrictions_ ? node.Mask(own) : 0xFFFFu) & ((1u << total) - 1u);

  // The successors in other blocks first: one whose block is not at hand sends the link the step
  // machine's way, and that must happen before any successor is evaluated (the cost rules may tag
  // a successor's label). A successor without a record, or in a block the calculation did not
  // register, cannot be taken (as the step machine finds).
  struct Successor {
    std::uint32_t link;
    RoutingBlock* block;
    const std::uint8_t* record;
  };
  std::array<Successor, kMaxSlots> others;
  for (std::uint32_t bits = allowed >> local; bits != 0; bits &= bits - 1) {
    const auto j = static_cast<std::uint32_t>(std::countr_zero(bits));
    Successor& s = others[j];
    s.link = link_id::ElementId(node.ExternalLink(j));
    const std::uint32_t blockId = link_id::BlockId(s.link);
    s.block = blockId == nodeBlockId ? nodeBlock : blockId == block->blockId ? block : Lookup(blockId);
    s.record = nullptr;
    if (s.block == nullptr) continue;
    if (s.block != nodeBlock && s.block != block &&
        (!IsLoaded(s.block) || s.block->labels == nullptr || !kept_.Contains(s.block)))
      return -1;
    s.record = s.block->GetLinkRecordBytes(link_id::IndexInBlock(s.link));
    if (s.record != nullptr) s.link |= TowardsExternalNode(s.block, s.record, nodeId);
  }

  LinkCostSide side;
  evaluator_->ReadCurrentSide(record, block, link, profile_, &side);
  int usable = 0;
  const auto evaluate = [&](std::uint32_t successor, RoutingBlock* successorBlock, const std::uint8_t* successorRecord) {
    LinkCostResult result;
    evaluator_->PairCostInline(side, successorRecord, successorBlock, successor, &result);
    out[usable] = EvaluatedSuccessor{successor, result.cost, successorBlock};
    usable += result.forbidden == 0 ? 1 : 0;
  };
  const std::uint32_t nodeIndex = nodeId & 0xFF;
  for (std::uint32_t bits = allowed & ((1u << local) - 1u); bits != 0; bits &= bits - 1) {
    const std::uint8_t element = node.LocalLink(static_cast<std::uint32_t>(std::countr_zero(bits)));
    const std::uint8_t* successorRecord = nodeBlock->GetLinkRecordBytes(element);
    if (successorRecord == nullptr) continue;
    evaluate(((nodeBlockId << 8) + element) | TowardsLocalNode(successorRecord, nodeIndex), nodeBlock, successorRecord);
  }
  for (std::uint32_t bits = allowed >> local; bits != 0; bits &= bits - 1) {
    const Successor& s = others[static_cast<std::size_t>(std::countr_zero(bits))];
    if (s.record != nullptr) evaluate(s.link, s.block, s.record);
  }
  *ownSlot = static_cast<std::uint8_t>(own);
  return usable;
}

void LinkExpander::OnBlockLoaded(int requestId, RoutingBlock* /*block*/) { OnBlockLoaded(requestId); }

void LinkExpander::OnBlockLoaded(int requestId) {
  if (search_ == nullptr || requestId == 0 || !search_->MarkDataArrived(requestId)) return;
  if (wakeTarget_ != nullptr) wakeTarget_->WakeWorker();
}

void LinkExpander::ReleaseHeld() {
  if (currentHeld_ != nullptr) ReleaseHolder(Holder::kCurrent, 0);
  if (nodeHeld_ != nullptr) ReleaseHolder(Holder::kNode, 0);
  for (int k = 0; k < kMaxSlots; ++k) {
    if (slotHeld_[k] != nullptr) ReleaseHolder(Holder::kSlot, k);
  }
  if (loader_ != nullptr) {
    for (std::size_t i = 0; i < kept_.Count(); ++i) {
      if (stepHeld_) {
        loader_->ReleaseLocked(kept_.At(i));
      } else {
        loader_->Release(kept_.At(i));
      }
    }
  }
  kept_.Clear();
  ForgetLookups();
  pendingHolder_ = Holder::kNone;
  EndLink();
}

void LinkExpander::ReleasePending() {
  if (pendingHolder_ != Holder::kNone) ReleaseHolder(pendingHolder_, pendingSlot_);
  pendingHolder_ = Holder::kNone;
}

void LinkExpander::Reset() {
  ReleaseHeld();
  currentBlock_ = nullptr;
  nodeBlock_ = nullptr;
  slotBlocks_.fill(nullptr);
  currentLink_ = 0;
}

void LinkExpander::Release() {
  if (search_ != nullptr) {
    const int pending = search_->GetPendingRequest();
    if (pending != 0) {
      if (loader_ != nullptr) loader_->CancelPending(pending);
      // The loader has dropped that acquisition with the wait.
      RoutingBlock** held = pendingHolder_ == Holder::kCurrent ? &currentHeld_
                            : pendingHolder_ == Holder::kNode  ? &nodeHeld_
                            : pendingHolder_ == Holder::kSlot  ? &slotHeld_[pendingSlot_]
                                                               : nullptr;
      if (held != nullptr) *held = nullptr;
      pendingHolder_ = Holder::kNone;
      search_->ClearPending();
    }
  }
  Reset();
  if (search_ != nullptr) search_->Reset();
}
