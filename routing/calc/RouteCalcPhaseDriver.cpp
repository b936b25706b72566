#include "routing/calc/RouteCalcPhaseDriver.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/LinkId.h"
#include "engine/ScopedLock.h"
#include "engine/map/MapAttributeEntry.h"
#include "routing/RouteCalcStatusSink.h"
#include "routing/RouteOptions.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/calc/RouteCalcJob.h"
#include "routing/search/RouteProfile.h"
#include "routing/search/SearchCostLabel.h"
#include "routing/search/SearchTarget.h"

namespace {

// An entry that no walk has reached yet (see the header).
bool IsPending(const TraceLinkEntry* e) { return e->time == TraceLinkEntry::kNoTime && e->Cost() != TraceLinkEntry::kNoCost; }
bool IsUnreachable(const TraceLinkEntry* e) { return e->time == TraceLinkEntry::kNoTime && e->Cost() == TraceLinkEntry::kNoCost; }
void MarkPending(TraceLinkEntry* e) {
  e->time = TraceLinkEntry::kNoTime;
  e->SetCost(0);
  e->next = nullptr;
}

constexpr int kMaxChainSteps = 1 << 22;

// Four label words, or-ed together as one.
typedef std::uint32_t LabelWords __attribute__((vector_size(16)));

// RoutingBlock::GetLinkRecord for a block whose data the walk holds, read where the block found
// its records when the data came (the walk reads two records per link). The record's fields lie
// in the order and byte order of its eight bytes, so it is copied as one word, not decoded field
// by field.
static_assert(std::endian::native == std::endian::little && sizeof(MapAttributeEntry) == MapAttributeEntry::kSize);
static_assert(std::is_trivially_copyable_v<MapAttributeEntry> && offsetof(MapAttributeEntry, w1) == 2 &&
              offsetof(MapAttributeEntry, byte4) == 4 && offsetof(MapAttributeEntry, lastNode) == 7);
[[gnu::always_inline]] inline std::optional<MapAttributeEntry> HeldLinkRecord(const RoutingBlock& block, std::uint32_t element) {
  const std::uint8_t* bytes = block.GetLinkRecordBytes(element);
  if (bytes == nullptr) return std::nullopt;
  MapAttributeEntry record;
  std::memcpy(&record, bytes, sizeof(record));
  return record;
}

}  // namespace

RouteCalcPhaseDriver::RouteCalcPhaseDriver(RoutingBlockRegistry* registry, RouteProfile* profile)
    : registry_(registry), profile_(profile), collector_(registry) {}

RouteCalcPhaseDriver::~RouteCalcPhaseDriver() { Reset(); }

void RouteCalcPhaseDriver::SetWakeTarget(WorkerWakeTarget* target) {
  wakeTarget_ = target;
  collector_.SetWakeTarget(target);
}

void RouteCalcPhaseDriver::SetStatusSink(RouteCalcStatusSink* sink) {
  statusSink_ = sink;
  collector_.SetStatusSink(sink);
}

bool RouteCalcPhaseDriver::Init() {
  collector_.SetAllocator(allocator_);
  return collector_.Bind();
}

void RouteCalcPhaseDriver::Report(int status) {
  if (statusSink_ != nullptr) statusSink_->ReportStatus(status);
}

void RouteCalcPhaseDriver::Start(const SearchTarget* targets, int count, const RouteOptions* options) {
  ReleaseRoute(&route_);
  route_ = new RouteTraceRegistry(registry_, collector_.GetPool(), allocator_);
  options_ = options;
  targets_.clear();
  for (int i = 0; targets != nullptr && i < count; ++i) targets_.push_back({targets[i].percent, targets[i].kind, targets[i].link});
  failed_ = false;
  walking_ = false;
  SetPhase(kStartPoints);
}

void RouteCalcPhaseDriver::Reset() {
  collector_.Cancel();
  RoutingBlockLoader* loader = registry_ != nullptr ? registry_->GetLoader() : nullptr;
  if (awaited_ != nullptr && loader != nullptr) {
    if (pending_) {
      loader->CancelPending(pendingRequest_);
    } else {
      loader->Release(awaited_);
    }
  }
  awaited_ = nullptr;
  pending_ = false;
  failedBlock_ = nullptr;
  current_ = first_ = last_ = lastWalked_ = nullptr;
  length_ = time_ = 0;
  walking_ = counted_ = unreachable_ = failed_ = false;
  ReleaseRoute(&route_);
  phase_ = kIdle;
  walked_ = 0;
  polls_ = 0;
}

void RouteCalcPhaseDriver::ReleaseRoute(RouteTraceRegistry** route) {
  if (route == nullptr || *route == nullptr) return;
  ScopedLock guard(lock_);
  RouteTraceRegistry* r = *route;
  *route = nullptr;
  if (r == route_) route_ = nullptr;
  // The route's blocks go back to the assembler's pool, which the lock guards.
  delete r;
}

RouteTraceRegistry* RouteCalcPhaseDriver::TakeRoute() {
  RouteTraceRegistry* r = route_;
  route_ = nullptr;
  return r;
}

void RouteCalcPhaseDriver::OnBlockLoaded(int requestId, RoutingBlock* block) {
  {
    ScopedLock guard(lock_);
    if (!pending_ || requestId != pendingRequest_) return;
    pending_ = false;
    pendingRequest_ = 0;
    if (block != nullptr && block->dataStatus == RoutingBlock::kNotLoaded) failedBlock_ = block;
  }
  if (wakeTarget_ != nullptr) wakeTarget_->WakeWorker();
}

int RouteCalcPhaseDriver::CreatedRouteLinkCount() const {
  if (route_ == nullptr) return 0;
  int blocks = 0;
  for (std::uint32_t g = 0; g < RouteTraceRegistry::kGroups; ++g) {
    const std::vector<BlockRefEx*>* group = route_->GetGroup(g);
    if (group != nullptr) blocks += static_cast<int>(group->size());
  }
  return blocks;
}

std::int64_t RouteCalcPhaseDriver::LinkTime(const RouteProfile& profile, std::uint32_t length, std::uint8_t directedSpeed,
                                            bool noSpeedInfo) {
  const bool pedestrian = profile.GetNaviMode() == RouteOptions::kPedestrian;
  if (!noSpeedInfo && directedSpeed == 0 && !pedestrian) return -1;
  std::uint32_t v = profile.SpeedFor(directedSpeed, noSpeedInfo);
  if (v == 0) v = 1;
  return static_cast<std::int64_t>(3) * length / v;
}

RouteCalcPhaseDriver::Use RouteCalcPhaseDriver::UseBlock(RoutingBlock* block) {
  if (block == nullptr || block == failedBlock_) return Use::kFailed;
  RoutingBlockLoader* loader = registry_->GetLoader();
  if (loader == nullptr) return block->HasData() ? Use::kReady : Use::kFailed;
  int request = 0;
  const bool acquired = walkHeld_ ? loader->AcquireLocked(block, &request, this) : loader->Acquire(block, &request, this);
  if (!acquired) return Use::kFailed;
  if (block->dataStatus == RoutingBlock::kLoading) {
    awaited_ = block;
    pending_ = true;
    pendingRequest_ = request;
    return Use::kPending;
  }
  if (!block->HasData()) {
    if (walkHeld_) {
      loader->ReleaseLocked(block);
    } else {
      loader->Release(block);
    }
    return Use::kFailed;
  }
  return Use::kReady;
}

void RouteCalcPhaseDriver::ReleaseAwaited() {
  if (awaited_ == nullptr || pending_) return;
  RoutingBlockLoader* loader = registry_->GetLoader();
  if (loader != nullptr) loader->Release(awaited_);
  awaited_ = nullptr;
}

void RouteCalcPhaseDriver::MarkUnreachable(TraceLinkEntry* e) {
  e->SetCost(kUnreachableLength);
  e->time = static_cast<std::uint16_t>(kUnreachableTime);
}

TraceLinkEntry* RouteCalcPhaseDriver::EntryFor(std::uint32_t link) {
  TraceLinkEntry* e = route_->FindLinkEntry(link);
  if (e != nullptr) return e;
  e = route_->GetOrCreateLinkEntry(link);
  if (e != nullptr) MarkPending(e);
  return e;
}

void RouteCalcPhaseDriver::SortFirstGroupEntries() {
  labelledCount_ = 0;
  labelledNext_ = 0;
  unlabelledOwn_ = 0;
  const std::vector<BlockRefEx*>* group = route_->GetGroup(0);
  if (group == nullptr) return;
  // Room for every entry of the group, kept from route to route (only the first labelledCount_
  // are this route's).
  const std::size_t room = group->size() * RouteTraceRegistry::kDirectedLinks;
  if (labelledOwn_.size() < room) labelledOwn_.resize(room);
  OwnEntry* const out = labelledOwn_.data();
  std::size_t count = 0;
  const WalkScope scope(*this);
  bool allocating = true;
  for (std::size_t position = 0; position < group->size(); ++position) {
    // After a failed allocation the remaining blocks get no entries.
    if (!allocating) break;
    const BlockRefEx* block = (*group)[position];
    const std::uint32_t base = block->blockId << 8;
    const RoutingBlock* state = FindWalkBlock(link_id::BlockId(base));
    const std::uint32_t* labels = state != nullptr ? state->labels : nullptr;
    // The labelled links first (their entries once the block has them). Most labels of a block
    // are not set: sixteen at a time are looked at as one, their words or-ed as four vectors. Of
    // sixteen with one set, the labelled ones are taken from a mask of them, lowest first, without
    // a branch per label (which way it goes is anyone's guess).
    const std::size_t blockFirst = count;
    for (std::uint32_t at = 0; labels != nullptr && at < RouteTraceRegistry::kDirectedLinks; at += 16) {
      LabelWords words[4];
      std::memcpy(words, labels + at, sizeof(words));
      const LabelWords any = (words[0] | words[1] | words[2] | words[3]) & search_label::kReached;
      if ((any[0] | any[1] | any[2] | any[3]) == 0) continue;
      std::uint32_t reached = 0;
#pragma GCC unroll 16
      for (std::uint32_t j = 0; j < 16; ++j) reached |= (SearchCostLabel::IsReached(labels[at + j]) ? 1u : 0u) << j;
      while (reached != 0) {
        const std::uint32_t j = at + static_cast<std::uint32_t>(std::countr_zero(reached));
        reached &= reached - 1;
        // The link id of the block's own entry (as RouteTraceRegistry::GetLinkId gives it).
        out[count++] = {nullptr, base | (j & 0xFF) | (j > 0xFF ? link_id::kDirectionBit : 0)};
      }
    }
    // The entries start unreachable: a block without a label keeps them so, and they are made
    // only when something looks at them. The others are made now, and their labelled entries
    // wait for a walk.
    unlabelledOwn_ += static_cast<int>(RouteTraceRegistry::kDirectedLinks);
    if (count == blockFirst) {
      route_->DeferBlockEntries(position, kUnreachableLength, static_cast<std::uint16_t>(kUnreachableTime));
      continue;
    }
    allocating = route_->AllocateBlockEntries(position, kUnreachableLength, static_cast<std::uint16_t>(kUnreachableTime));
    if (!allocating) {
      unlabelledOwn_ -= static_cast<int>(RouteTraceRegistry::kDirectedLinks);
      count = blockFirst;
      break;
    }
    for (std::size_t k = blockFirst; k < count; ++k) {
      out[k].entry = &block->ownEntries[link_id::DirectedIndex(out[k].link)];
      MarkPending(out[k].entry);
    }
  }
  labelledCount_ = count;
  unlabelledOwn_ -= static_cast<int>(count);
}

bool RouteCalcPhaseDriver::IsTargetLink(std::uint32_t link) const {
  return std::any_of(targets_.begin(), targets_.end(), [&](const TraceRoutePoint& t) { return t.link == link; });
}

bool RouteCalcPhaseDriver::TakeUnlabelledOwn(bool firstWalk) {
  if (!firstWalk || unlabelledOwn_ == 0 || !IsUnreachable(current_) || current_->Group() != 0 || IsTargetLink(currentLink_)) {
    return false;
  }
  --unlabelledOwn_;
  return true;
}

void RouteCalcPhaseDriver::SetPhase(std::int32_t phase) {
  if (phase == phase_) return;
  polls_ = 0;
  // Leaving.
  if (phase_ == kCollect && route_ != nullptr) {
    route_->ComputeLevelSpread();
    SortFirstGroupEntries();
  }
  if (phase_ == kAllEntries && route_ != nullptr) route_->ClearBlockStates();
  phase_ = phase;
  // Entering.
  switch (phase) {
    case kIdle:
      walked_ = 0;
      break;
    case kTargets:
      route_->RegisterRoutePointLinks();
      for (const TraceRoutePoint& t : targets_) {
        TraceLinkEntry* e = route_->FindLinkEntry(t.link);
        if (e != nullptr) MarkPending(e);
      }
      targetIndex_ = 0;
      break;
    case kFirstWalk: {
      const auto shiftOf = [](std::int32_t unit) {
        const auto u = static_cast<std::uint32_t>(std::max(unit, 1));
        return std::has_single_bit(u) ? std::countr_zero(u) : -1;
      };
      unitShifts_[0] = shiftOf(route_->minimumCost);
      unitShifts_[1] = shiftOf(route_->minimumTime);
      // The options do not change while the route is assembled: the speed each directed speed
      // stands for is found once, not once per walked link.
      if (profile_ != nullptr) {
        walkPedestrian_ = profile_->GetNaviMode() == RouteOptions::kPedestrian;
        for (std::uint32_t s = 0; s < walkSpeeds_.size(); ++s) walkSpeeds_[s] = std::max<std::uint32_t>(profile_->SpeedFor(s, false), 1);
        walkNoInfoSpeed_ = std::max<std::uint32_t>(profile_->SpeedFor(0, true), 1);
        // So are the turn times: asked of the profile once for each turn index and level, with
        // links of that level whose sectors and elements give the index (a call per walked link
        // was a tenth of the walk).
        for (std::uint32_t level = 0; level < 8; ++level) {
          const std::uint32_t left = level << 29 | 1, other = 2;
          for (int index = 0; index < 9; ++index) {
            const std::uint32_t entered = index == 0 ? left : other;
            walkTurnTimes_[static_cast<std::size_t>(index) * 8 + level] = profile_->TurnTimePenalty(&left, index % 8, &entered, 0);
          }
        }
      }
      failed_ = !BeginFirstWalk();
      break;
    }
    case kAllEntries:
      group_ = 0;
      blockIndex_ = 0;
      entryIndex_ = 0;
      sharedChecked_ = false;
      walked_ = unlabelledOwn_;
      yieldCounter_ = 0;
      walking_ = false;
      break;
    default:
      break;
  }
}

int RouteCalcPhaseDriver::Step(RouteCalcJob* job) {
  if (route_ == nullptr) return phase_ == kIdle ? 0 : 4;
  {
    ScopedLock guard(lock_);
    if (pending_) return 3;
  }
  ReleaseAwaited();
  switch (phase_) {
    case kStartPoints:
      return StepStartPoints(job);
    case kCollect: {
      const int r = collector_.CollectBlocks(route_);
      if (r == 1 || r == 3) return r;
      // A refused query leaves the first group short; the walks create the entries they need.
      SetPhase(kTargets);
      return 1;
    }
    case kTargets: {
      const int r = AssignTargets();
      if (r != 0) return r;
      SetPhase(kStartLink);
      return 1;
    }
    case kStartLink: {
      std::uint32_t link = 0;
      if (job != nullptr && job->pointSource != nullptr && job->pointSource->GetStartLink(&link)) {
        // The start link's own record weighs the part of it either way leads over; its block may
        // have been dropped after the search.
        RoutingBlock* block = registry_->Find(link_id::BlockId(link));
        const Use use = UseBlock(block);
        if (use == Use::kPending) return 3;
        startLinkCost_[0] = startLinkCost_[1] = 0;
        if (use == Use::kReady) {
          const auto record = block->GetLinkRecord(link_id::IndexInBlock(link));
          if (record && profile_ != nullptr) {
            const bool noSpeed = record->SpeedOwn() == 0 && record->SpeedAgainst() == 0;
            startLinkCost_[0] = profile_->TravelCost(record->Length(), record->SpeedOwn(), noSpeed);
            startLinkCost_[1] = profile_->TravelCost(record->Length(), record->SpeedAgainst(), noSpeed);
          }
          if (RoutingBlockLoader* loader = registry_->GetLoader()) loader->Release(block);
        }
        route_->startLink = link;
        startHeading_ = job->StartHasHeading();
        const int percent = job->pointSource->GetStartPercent();
        startPercent_ = percent >= 0 && percent <= 100 ? percent : 50;
        SetPhase(kFirstWalk);
      } else if (++polls_ > kMaxPolls - 1) {
        Report(8);
        return 4;
      }
      return 1;
    }
    case kFirstWalk: {
      if (failed_) return 4;
      int r = 0;
      {
        const WalkScope scope(*this);
        r = Walk(true);
      }
      if (r != 0) return r;
      Distribute();
      walking_ = false;
      SetPhase(kAllEntries);
      return 1;
    }
    case kAllEntries: {
      // One step walks stretch after stretch: it ends when a block has to load, when no stretch
      // is left or at every thousandth stretch, which yields to the worker (progress, other
      // work). A return to the worker per stretch cost a scheduler round each. The walks of one
      // step share one hold of the loader's lock and the blocks they acquired.
      const WalkScope scope(*this);
      for (;;) {
        if (walking_) {
          if (labelledStretch_ || !EndUnlabelledStretch()) {
            const int r = Walk(false);
            if (r != 0) return r;
            Distribute();
          }
          walking_ = false;
        }
        if (!NextStretch()) {
          SetPhase(kIdle);
          return 0;
        }
        if (++yieldCounter_ >= kStretchesPerYield) {
          yieldCounter_ = 0;
          return 2;
        }
      }
    }
    default:
      return 0;
  }
}

int RouteCalcPhaseDriver::StepStartPoints(RouteCalcJob* job) {
  RoutePointsHolder holder;
  if (job != nullptr && job->pointSource != nullptr && job->pointSource->GetStartPoints(&holder) && !holder.positions.empty()) {
    route_->SetTracePoints(holder.positions);
    route_->SetRoutePoints(targets_.data(), targets_.size(), options_);
    route_->destination = job->destination;
    MapPoint reference = holder.positions[0];
    MapPoint destination = job->destination;
    const std::int64_t metres = reference.DistanceCm(destination) / 100;
    route_->SetTimeFloor(options_, metres);
    SetPhase(kCollect);
    return 1;
  }
  if (++polls_ > kMaxPolls - 1) {
    Report(8);
    return 4;
  }
  return 1;
}

int RouteCalcPhaseDriver::AssignTargets() {
  const std::uint32_t lengthUnit = static_cast<std::uint32_t>(std::max(route_->minimumCost, 1));
  const std::uint32_t timeUnit = static_cast<std::uint32_t>(std::max(route_->minimumTime, 1));
  RoutingBlockLoader* loader = registry_->GetLoader();
  for (; targetIndex_ < targets_.size(); ++targetIndex_) {
    const TraceRoutePoint& t = targets_[targetIndex_];
    TraceLinkEntry* entry = EntryFor(t.link);
    if (entry == nullptr) continue;
    RoutingBlock* block = registry_->Find(link_id::BlockId(t.link));
    const Use use = UseBlock(block);
    if (use == Use::kPending) return 3;
    if (use == Use::kFailed) {
      MarkUnreachable(entry);
      continue;
    }
    const std::uint32_t element = link_id::IndexInBlock(t.link);
    std::uint8_t own = 0, against = 0;
    const std::optional<MapAttributeEntry> record = block->GetLinkRecord(element);
    if (!record || !block->GetSpeeds(element, own, against)) {
      MarkUnreachable(entry);
    } else {
      const bool noInfo = own == 0 && against == 0;
      const std::uint8_t speed = block->GetDirectedSpeed(t.link);
      const std::uint32_t length = record->Length();
      const std::int64_t linkTime = LinkTime(*profile_, length, speed, noInfo);
      if (linkTime < 0) {
        MarkUnreachable(entry);
      } else {
        std::uint64_t l = lengthUnit, time = timeUnit;
        if (t.percent > 0) {
          l = std::max<std::uint64_t>(static_cast<std::uint64_t>(t.percent) * length / 100, lengthUnit);
          time = std::max<std::uint64_t>(static_cast<std::uint64_t>(t.percent) * static_cast<std::uint64_t>(linkTime) / 100, timeUnit);
        }
        entry->SetCost(static_cast<std::uint32_t>(std::min<std::uint64_t>(l / lengthUnit, kMaxLength)));
        entry->time = static_cast<std::uint16_t>(std::min<std::uint64_t>(time / timeUnit, kMaxTime));
        entry->next = nullptr;
      }
    }
    if (loader != nullptr) loader->Release(block);
  }
  return 0;
}

bool RouteCalcPhaseDriver::BeginFirstWalk() {
  std::uint32_t link = route_->startLink;
  auto labelled = [&](std::uint32_t id) {
    const RoutingBlock* b = registry_->Find(link_id::BlockId(id));
    return b != nullptr && b->labels != nullptr && SearchCostLabel::IsReached(b->labels[link_id::DirectedIndex(id)]);
  };
  if (!labelled(link)) {
    link ^= link_id::kDirectionBit;
  } else if (labelled(link ^ link_id::kDirectionBit)) {
    // Both ways lead to the targets. A planned route has no heading: its matched direction is a
    // guess, and following it where the way back is cheaper drives to the link's end and turns
    // round there (or goes round a block), so the cheaper way is taken. A vehicle under way
    // starts the other way only when that saves more than turning round costs.
    const std::uint32_t other = link ^ link_id::kDirectionBit;
    // Each way: the rest of the start link in that direction, then the link's label (the cost from
    // its end to the targets).
    const auto costOf = [&](std::uint32_t id, int part) -> std::uint64_t {
      const RoutingBlock* b = registry_->Find(link_id::BlockId(id));
      const std::uint64_t label = SearchCostLabel::Decode(b->labels[link_id::DirectedIndex(id)], b->labelBase);
      return label + startLinkCost_[link_id::IsReversed(id) ? 1 : 0] * static_cast<std::uint64_t>(part) / 100;
    };
    const std::uint64_t ahead = costOf(link, 100 - startPercent_), back = costOf(other, startPercent_);
    const std::uint64_t turn = startHeading_ && profile_ != nullptr ? profile_->ReturnCost(link) : 0;
    if (back + turn < ahead) link = other;
  }
  TraceLinkEntry* entry = labelled(link) ? EntryFor(link) : nullptr;
  if (entry == nullptr) {
    Report(8);
    return false;
  }
  route_->startLink = link;
  BeginWalk(entry, link);
  return true;
}

void RouteCalcPhaseDriver::BeginWalk(TraceLinkEntry* entry, std::uint32_t link) {
  current_ = entry;
  currentLink_ = link;
  counted_ = false;
  first_ = last_ = lastWalked_ = nullptr;
  length_ = time_ = 0;
  unreachable_ = false;
  chainSteps_ = 0;
  walking_ = true;
  statistics_ = phase_ == kFirstWalk;
}

void RouteCalcPhaseDriver::EndChain(TraceLinkEntry* joined) {
  const std::int64_t lengthUnit = std::max(route_->minimumCost, 1);
  const std::int64_t timeUnit = std::max(route_->minimumTime, 1);
  if (joined != nullptr && statistics_ && IsUnreachable(joined)) {
    TraceLinkEntry* opposite = route_->FindLinkEntry(route_->GetLinkId(joined) ^ link_id::kDirectionBit);
    if (opposite != nullptr && !IsPending(opposite) && !IsUnreachable(opposite)) joined = opposite;
  }
  if (lastWalked_ != nullptr) lastWalked_->next = joined;
  if (joined == nullptr || IsUnreachable(joined) || IsPending(joined)) {
    unreachable_ = true;
    return;
  }
  length_ += static_cast<std::int64_t>(joined->Cost()) * lengthUnit;
  if (time_ >= 0) time_ += static_cast<std::int64_t>(joined->time) * timeUnit;
}

RouteCalcPhaseDriver::FoundBlock& RouteCalcPhaseDriver::FindWalkSlot(std::uint32_t blockId) {
  FoundBlock& f = walkFound_[blockId & (walkFound_.size() - 1)];
  if (f.id != blockId) {
    // A block held by the step stays held (in walkHeldBlocks_) when its place is taken.
    f = {blockId, registry_->Find(blockId), {}, false};
  }
  return f;
}

// Inline: once per walked link, and mostly an entry of a block the route maps already.
inline TraceLinkEntry* RouteCalcPhaseDriver::WalkEntryFor(FoundBlock& f, std::uint32_t link) {
  if (f.place.block != nullptr) {
    if (TraceLinkEntry* e = route_->EntryAt(f.place, link_id::DirectedIndex(link))) return e;
  }
  return NewWalkEntry(f, link);
}

TraceLinkEntry* RouteCalcPhaseDriver::NewWalkEntry(FoundBlock& f, std::uint32_t link) {
  // A block the route does not map yet is looked up again: its first entry maps it.
  if (f.place.block == nullptr) {
    f.place = route_->PlaceOf(link_id::BlockId(link));
    if (TraceLinkEntry* e = route_->EntryAt(f.place, link_id::DirectedIndex(link))) return e;
  }
  TraceLinkEntry* e = route_->CreateLinkEntry(link, f.place);
  if (e != nullptr) MarkPending(e);
  return e;
}

RouteCalcPhaseDriver::Use RouteCalcPhaseDriver::HoldNewWalkBlock(FoundBlock& found) {
  RoutingBlock* block = found.block;
  const Use use = UseBlock(block);
  if (use != Use::kReady) return use;
  RoutingBlockLoader* loader = registry_->GetLoader();
  if (loader == nullptr) return use;  // nothing was acquired
  if (walkHeldBlocks_.size() == kMaxWalkHeld) {
    RoutingBlock* oldest = walkHeldBlocks_.front();
    loader->ReleaseLocked(oldest);
    walkHeldBlocks_.erase(walkHeldBlocks_.begin());
    FoundBlock& place = walkFound_[oldest->blockId & (walkFound_.size() - 1)];
    if (place.block == oldest) place.held = false;
  }
  walkHeldBlocks_.push_back(block);
  found.held = true;
  return use;
}

void RouteCalcPhaseDriver::ReleaseWalkBlocks() {
  RoutingBlockLoader* loader = registry_->GetLoader();
  if (loader != nullptr) {
    for (RoutingBlock* block : walkHeldBlocks_) loader->ReleaseLocked(block);
  }
  walkHeldBlocks_.clear();
  for (FoundBlock& f : walkFound_) f.held = false;
}

RouteCalcPhaseDriver::WalkScope::WalkScope(RouteCalcPhaseDriver& driver)
    : driver_(driver), loader_(driver.registry_->GetLoader()) {
  if (loader_ != nullptr && loader_->GetLock() != nullptr) loader_->GetLock()->Lock();
  driver_.walkHeld_ = true;
  driver_.walkFound_.fill(FoundBlock());
}

RouteCalcPhaseDriver::WalkScope::~WalkScope() {
  driver_.ReleaseWalkBlocks();
  driver_.walkHeld_ = false;
  if (loader_ != nullptr && loader_->GetLock() != nullptr) loader_->GetLock()->Unlock();
}

bool RouteCalcPhaseDriver::EndUnlabelledStretch() {
  // Only a walk that has not begun: its first link is still to be looked at.
  if (counted_ || chainSteps_ != 0 || first_ != nullptr || current_ == nullptr || !IsPending(current_)) return false;
  const RoutingBlock* block = FindWalkBlock(link_id::BlockId(currentLink_));
  if (block != nullptr && block->labels != nullptr && SearchCostLabel::IsReached(block->labels[link_id::DirectedIndex(currentLink_)])) {
    return false;
  }
  // What Walk and Distribute make of it: a chain of one entry that reaches no target.
  chainSteps_ = 1;
  MarkUnreachable(current_);
  current_->next = nullptr;
  unreachable_ = true;
  ++walked_;
  return true;
}

int RouteCalcPhaseDriver::Walk(bool withStatistics) {
  auto broken = [&]() {
    if (withStatistics) Report(4);
    EndChain(nullptr);
    return 0;
  };
  // The record of the next link and its block, found and held while the link before was walked
  // (none at a walk's first link or when it resumes). The block is the last one held, so it is
  // still held.
  carriedValid_ = false;
  RoutingBlock* carriedBlock = nullptr;
  for (;;) {
    const std::uint32_t element = link_id::IndexInBlock(currentLink_);
    const std::uint32_t directed = link_id::DirectedIndex(currentLink_);
    FoundBlock* found = carriedValid_ ? nullptr : &FindWalkSlot(link_id::BlockId(currentLink_));
    RoutingBlock* block = carriedValid_ ? carriedBlock : found->block;
    if (!counted_) {
      if (!IsPending(current_) && !(withStatistics && TakeUnlabelledOwn(true))) {
        EndChain(current_);
        return 0;
      }
      if (++chainSteps_ > kMaxChainSteps || block == nullptr || block->labels == nullptr ||
          !SearchCostLabel::IsReached(block->labels[directed])) {
        // Not labelled: the link does not lead to a target.
        if (first_ == nullptr) first_ = current_;
        lastWalked_ = current_;
        current_->SetCost(0);
        current_->time = 0;
        return broken();
      }
    }
    // The link's record is read once: its length, speeds, sector and end node.
    std::optional<MapAttributeEntry> record;
    if (carriedValid_) {
      record = carried_;
    } else {
      const Use use = HoldWalkBlock(*found);
      if (use == Use::kPending) return 3;
      if (use == Use::kFailed) return broken();
      record = HeldLinkRecord(*block, element);
      if (!record) return broken();
    }
    std::uint8_t own = record->SpeedOwn(), against = record->SpeedAgainst();
    if (block->speedTable != nullptr) {
      own = block->speedTable[element];
      against = block->speedTable[RoutingBlock::kAgainst + element];
    }
    const bool reversed = link_id::IsReversed(currentLink_);
    if (!counted_) {
      const std::uint32_t length = record->Length();
      const bool noInfo = own == 0 && against == 0;
      const std::int64_t t = WalkLinkTime(length, reversed ? against : own, noInfo);
      length_ += length;
      if (t < 0) {
        time_ = -1;
      } else if (time_ >= 0) {
        time_ += t;
      }
      if (withStatistics) {
        RouteStatistics& s = route_->statistics;
        if (record->flags & MapAttributeEntry::kFlagRoadClass0) s.roadClass0 += length;
        if (record->flags & MapAttributeEntry::kFlagToll) s.toll += length;
        if (record->IsFerry()) s.ferry += length;
        if (record->flags & MapAttributeEntry::kFlagTunnel) s.tunnel += length;
        if (noInfo) s.noSpeedInfo += length;
      }
      current_->SetCost(std::min<std::uint32_t>(length, kMaxLength));
      current_->time = static_cast<std::uint16_t>(t < 0 ? kMaxTime : std::min<std::int64_t>(t, kMaxTime));
      current_->next = nullptr;
      if (first_ == nullptr) first_ = current_;
      lastWalked_ = current_;
      counted_ = true;
    }
    // The node where travel on the link ends and the label's next slot there.
    const MapAttributePart part = block->GetPart();
    const std::optional<std::uint32_t> node = reversed ? part.FirstNodeId(*record, block->blockId) : part.LastNodeId(*record, block->blockId);
    const int slot = SearchCostLabel::NextSlot(block->labels[directed]);
    const int sectorA = reversed ? record->StartSector() : record->EndSector();
    if (!node) return broken();
    // Most nodes and next links lie in the link's own block, which this pass holds already.
    RoutingBlock* nodeBlock = block;
    if ((*node >> 8) != block->blockId) {
      FoundBlock& nodeFound = FindWalkSlot(*node >> 8);
      nodeBlock = nodeFound.block;
      const Use nodeUse = HoldWalkBlock(nodeFound);
      if (nodeUse == Use::kPending) return 3;
      if (nodeUse == Use::kFailed) return broken();
    }
    const MapNodeRecord rec = nodeBlock->GetNodeRecord(*node & 0xFF);
    if (!rec.IsValid() || static_cast<std::uint32_t>(slot) >= rec.LinkCount()) return broken();
    std::uint32_t next = 0;
    if (static_cast<std::uint32_t>(slot) < rec.LocalCount()) {
      next = (nodeBlock->blockId << 8) | rec.LocalLink(static_cast<std::uint32_t>(slot));
    } else {
      next = link_id::ElementId(rec.ExternalLink(static_cast<std::uint32_t>(slot) - rec.LocalCount())) & ~link_id::kDirectionBit;
    }
    FoundBlock& nextFound = FindWalkSlot(link_id::BlockId(next));
    RoutingBlock* nextBlock = nextFound.block;
    if (nextBlock != nodeBlock) {
      const Use nextUse = HoldWalkBlock(nextFound);
      if (nextUse == Use::kPending) return 3;
      if (nextUse == Use::kFailed) return broken();
    }
    const std::uint32_t nextElement = link_id::IndexInBlock(next);
    const std::optional<MapAttributeEntry> nextRecord = HeldLinkRecord(*nextBlock, nextElement);
    if (!nextRecord) return broken();
    const MapAttributePart nextPart = nextBlock->GetPart();
    const std::optional<std::uint32_t> start = nextPart.FirstNodeId(*nextRecord, nextBlock->blockId);
    const std::optional<std::uint32_t> end = nextPart.LastNodeId(*nextRecord, nextBlock->blockId);
    auto reached = [&](std::uint32_t id) {
      return nextBlock->labels != nullptr && SearchCostLabel::IsReached(nextBlock->labels[link_id::DirectedIndex(id)]);
    };
    if (start && *start == *node && !(end && *end == *node && !reached(next) && reached(next | link_id::kDirectionBit))) {
      // Travelled along its drawing order.
    } else if (end && *end == *node) {
      next |= link_id::kDirectionBit;
    } else {
      return broken();
    }
    const int sectorB = link_id::IsReversed(next) ? nextRecord->EndSector() : nextRecord->StartSector();
    const std::int32_t penalty = WalkTurnTime(currentLink_, sectorA, next, sectorB);
    if (penalty > 0) {
      if (time_ >= 0) time_ += penalty;
      current_->time = static_cast<std::uint16_t>(std::min<std::int64_t>(std::int64_t{current_->time} + penalty, kMaxTime));
    }
    TraceLinkEntry* nextEntry = WalkEntryFor(nextFound, next);
    if (nextEntry == nullptr) return broken();
    current_->next = nextEntry;
    last_ = current_;
    current_ = nextEntry;
    currentLink_ = next;
    counted_ = false;
    carried_ = *nextRecord;
    carriedBlock = nextBlock;
    carriedValid_ = true;
  }
}

bool RouteCalcPhaseDriver::Distribute() {
  if (first_ == nullptr) return true;
  const std::int64_t lengthUnit = std::max(route_->minimumCost, 1);
  const std::int64_t timeUnit = std::max(route_->minimumTime, 1);
  // The units are powers of two as a rule (1, and 4, 8 or 16 for times): a shift of a value that
  // is not negative spares two divisions per entry (the shifts are found when the walks begin).
  const int lengthShift = unitShifts_[0], timeShift = unitShifts_[1];
  const auto scaled = [](std::int64_t value, std::int64_t unit, int shift) {
    return value >= 0 && shift >= 0 ? value >> shift : value / unit;
  };
  // A chain that reaches no target leaves every entry of it unreachable, not only its first.
  const bool unreachable = unreachable_ || time_ < 0;
  for (TraceLinkEntry* e = first_; e != nullptr;) {
    TraceLinkEntry* following = e == lastWalked_ ? nullptr : e->next;
    if (unreachable) {
      MarkUnreachable(e);
      e->next = nullptr;
    } else {
      const std::int64_t ownLength = e->Cost();
      const std::int64_t ownTime = e->time;
      e->SetCost(static_cast<std::uint32_t>(std::clamp<std::int64_t>(scaled(length_, lengthUnit, lengthShift), 0, kMaxLength)));
      e->time = static_cast<std::uint16_t>(std::clamp<std::int64_t>(scaled(time_, timeUnit, timeShift), 0, kMaxTime));
      length_ -= ownLength;
      time_ -= ownTime;
    }
    ++walked_;
    if (e == lastWalked_) break;
    e = following;
  }
  first_ = lastWalked_ = nullptr;
  return true;
}

bool RouteCalcPhaseDriver::NextStretch() {
  while (group_ < RouteTraceRegistry::kGroups) {
    if (group_ > 0 && !sharedChecked_) {
      sharedChecked_ = true;
      if (!route_->AnySharedEntry([](const TraceLinkEntry& e) { return IsPending(&e); })) {
        group_ = RouteTraceRegistry::kGroups;
        return false;
      }
    }
    const std::vector<BlockRefEx*>* group = route_->GetGroup(group_);
    if (group == nullptr || blockIndex_ >= group->size()) {
      ++group_;
      blockIndex_ = 0;
      entryIndex_ = 0;
      continue;
    }
    if (group_ == 0) {
      // The first group's labelled entries, in the order of its blocks and their entries; those
      // without a label were ended unreachable when the entries were made.
      while (labelledNext_ < labelledCount_) {
        const OwnEntry own = labelledOwn_[labelledNext_++];
        if (!IsPending(own.entry)) continue;
        BeginWalk(own.entry, own.link);
        labelledStretch_ = true;
        return true;
      }
      ++group_;
      blockIndex_ = 0;
      entryIndex_ = 0;
      continue;
    }
    BlockRefEx* block = (*group)[blockIndex_];
    TraceLinkEntry* entry = nullptr;
    if (block != nullptr && group_ != 0 && block->entries != nullptr) {
      if (entryIndex_ < block->firstEntry) entryIndex_ = block->firstEntry;
      if (entryIndex_ <= block->lastEntry && entryIndex_ > 0 && static_cast<std::size_t>(entryIndex_) < block->entries->size()) {
        entry = (*block->entries)[static_cast<std::size_t>(entryIndex_++)];
      } else {
        ++blockIndex_;
        entryIndex_ = 0;
        continue;
      }
    } else {
      ++blockIndex_;
      entryIndex_ = 0;
      continue;
    }
    if (entry == nullptr || !IsPending(entry)) continue;
    const std::uint32_t link = route_->GetLinkId(entry);
    if (link == 0 && entry->Group() != group_) continue;
    BeginWalk(entry, link);
    labelledStretch_ = false;
    return true;
  }
  return false;
}
