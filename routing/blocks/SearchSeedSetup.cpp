/*
 * Connects the two end components with the stepper and the registry for each calculation. Setup
 * opens the registry's hand-over, refills and resets both components, then sizes the registry from
 * what they expect. Release clears the search state but leaves the components in place. The
 * stepper holds a pointer to this object from construction to destruction, so stepper and registry
 * must both outlive it.
 */
#include "routing/blocks/SearchSeedSetup.h"

#include "engine/ClampedInt.h"
#include "engine/map/MapFileEntry.h"
#include "routing/RouteCalcRequester.h"
#include "routing/TrafficComponentHolder.h"
#include "routing/blocks/CorridorComponent.h"
#include "routing/blocks/DestinationAreaComponent.h"
#include "routing/blocks/RouterStepper.h"
#include "routing/blocks/RoutingBlockRegistry.h"

SearchSeedSetup::SearchSeedSetup(RouterStepper* stepper, RoutingBlockRegistry* registry, TrafficComponentHolder* limiter)
    : limiter_(limiter), stepper_(stepper), registry_(registry) {
  if (stepper_ != nullptr) stepper_->SetSeeds(this);
}

SearchSeedSetup::~SearchSeedSetup() {
  // The stepper drops its state and its pointer to this object while the components still exist;
  // they are destroyed right after this body.
  if (stepper_ != nullptr) {
    stepper_->Reset();
    stepper_->ClearLevel0List();
    stepper_->SetSeeds(nullptr);
  }
}

void SearchSeedSetup::Setup(const SearchSeedInput& input) {
  // The blocks of the calculation before stay for the new components (the calculator ends the
  // hand-over before the search).
  if (registry_ != nullptr) registry_->BeginHandOver();
  if (!start_) start_ = std::make_unique<CorridorComponent>(registry_);
  if (input.start != nullptr) {
    start_->SetStart(input.start->id, input.start->positions, input.start->trailing, 0);
  } else {
    // Id -1 and no positions replace the start points of the calculation before, which the kept
    // component would otherwise still hold.
    start_->SetStart(-1, {}, 0, 0);
  }
  start_->SetDestination(input.destination);
  start_->Reset(input.options, input.retry != 0);
  if (!target_) target_ = std::make_unique<DestinationAreaComponent>(registry_);
  target_->SetDestination(input.destination);
  target_->SetTargets(input.targetLinks, input.targetCount);
  target_->Reset(input.options, input.retry != 0);
  if (registry_ != nullptr) {
    // Added in 64 bits, so that two large counts cannot overflow before the clamp.
    registry_->SizeFor(ClampToInt32(std::int64_t{start_->GetExpectedBlocks()} + target_->GetExpectedBlocks()));
  }
}

void SearchSeedSetup::Release() {
  if (stepper_ != nullptr) {
    stepper_->Reset();
    stepper_->ClearLevel0List();
  }
  if (limiter_ != nullptr) limiter_->ReleaseComponents();
  if (registry_ != nullptr) registry_->ResetLabels();
}

bool SearchSeedSetup::IsUsable() const {
  const MapFilesInfo* info = registry_ != nullptr ? registry_->GetMapFilesInfo() : nullptr;
  return info != nullptr && info->IsUsable();
}
