/*
 * Passes stopping and shutdown on to the owned routing manager and keeps the route layer ids in
 * the registry's active list; without a registry only the active flag changes.
 */
#include "engine/nav/RoutingManagerComponent.h"

#include "engine/ComponentRegistry.h"
#include "routing/job/RoutingManager.h"

RoutingManagerComponent::RoutingManagerComponent(RoutingManager* manager, ComponentRegistry* registry)
    : manager_(manager), registry_(registry) {}

// Defined here because the unique_ptr's deletion needs the complete RoutingManager, which the
// header only declares.
RoutingManagerComponent::~RoutingManagerComponent() = default;

void RoutingManagerComponent::Shutdown() {
  manager_->CancelRouteJob();
  Deactivate();
  manager_->Shutdown();
}

void RoutingManagerComponent::Activate() {
  if (registry_ != nullptr) {
    for (std::uint32_t id : kLayerIds) registry_->activeIds.Add(id);
  }
  active_ = true;
}

void RoutingManagerComponent::Deactivate() {
  if (registry_ != nullptr) {
    for (std::uint32_t id : kLayerIds) {
      const int index = registry_->activeIds.Find(id);
      // An id that is not listed is skipped, so Shutdown also works on a component that was never
      // activated.
      if (index >= 0) registry_->activeIds.RemoveAt(index);
    }
  }
  active_ = false;
}

void RoutingManagerComponent::Stop() { manager_->StopCurrentJob(nullptr); }

RouteJobAccess* RoutingManagerComponent::GetJobAccess() { return manager_.get(); }
