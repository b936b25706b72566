/*
 * Applies the records' speed caps in small resumable steps. Start builds one component per mapper
 * record, and Step alternates between fetching a component's blocks and lowering the speeds of its
 * links. Components and records are paired by index_, so the mapper's list must stay as it is from
 * Start to the last Step.
 */
#include "routing/calc/TrafficSpeedLimiter.h"

#include <algorithm>

#include "engine/LinkId.h"
#include "routing/blocks/RouterStepper.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/TrafficAreaComponent.h"
#include "routing/calc/RouteCalcJob.h"
#include "routing/calc/TrafficLinkMapper.h"

TrafficSpeedLimiter::TrafficSpeedLimiter(RouterStepper* stepper, TrafficLinkMapper* mapper, RoutingBlockRegistry* registry)
    : stepper_(stepper), mapper_(mapper), registry_(registry) {}

TrafficSpeedLimiter::~TrafficSpeedLimiter() = default;

void TrafficSpeedLimiter::Start(RouteCalcJob* job) {
  // A run already under way is not started over.
  if (active_ != 0 || mapper_ == nullptr || job == nullptr) return;
  components_.clear();
  for (const TrafficLinkRecord& r : mapper_->GetRecords()) {
    auto c = std::make_unique<TrafficAreaComponent>(r.centre, r.areas, r.links, registry_);
    c->Reset(&job->options, job->retryCount != 0);
    components_.push_back(std::move(c));
  }
  index_ = 0;
  subPhase_ = 0;
  active_ = 1;
}

int TrafficSpeedLimiter::Step(RouteCalcJob* /*job*/) {
  if (active_ == 0) return 0;
  if (subPhase_ == 0) {
    // The mapper's list is tested too, since the record is read from it by the same index.
    if (index_ >= components_.size() || mapper_ == nullptr || index_ >= mapper_->GetRecords().size()) {
      active_ = 0;
      return 0;
    }
    const int r = stepper_ != nullptr ? stepper_->Step(components_[index_].get(), nullptr) : 0;
    if (r != 0) return r;
    subPhase_ = 1;
    return 1;
  }
  const TrafficLinkRecord& record = mapper_->GetRecords()[index_];
  if (record.capFlag != 0) {
    TrafficAreaComponent* component = components_[index_].get();
    // Blocks are looked up among those this component holds, not in the registry.
    const auto find = [component](std::uint32_t blockId) { return component->FindHeld(blockId); };
    const std::uint8_t cap = static_cast<std::uint8_t>(std::clamp(record.speedCap, 0, 127));
    const auto apply = [cap](RoutingBlock* block, std::uint32_t link) {
      block->LowerSpeed(link_id::IndexInBlock(link), link_id::IsReversed(link), cap);
    };
    const int r = iterator_.Walk(record, find, apply);
    // Any other result leaves index_ and subPhase_ alone, so the next call continues the same
    // record.
    if (r != 0) return r;
  }
  ++index_;
  subPhase_ = 0;
  return 1;
}

void TrafficSpeedLimiter::Reset() {
  if (stepper_ != nullptr) stepper_->Reset();
  iterator_.Release();
  active_ = 0;
}

// Unlike Reset, this also empties the mapper's list and rewinds its walk.
void TrafficSpeedLimiter::ReleaseComponents() {
  components_.clear();
  if (mapper_ != nullptr) {
    mapper_->ClearRecords();
    mapper_->Restart();
    mapper_->Reset();
  }
  active_ = 0;
  index_ = 0;
  subPhase_ = 0;
}
