// The routing manager as one of the engine's long-lived components: creation wires it and
// tear-down shuts it down and deletes it through this interface. Switching it on lists the route
// map layers (3, 4 and 5) among the registry's active layers.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/EngineComponent.h"

class ComponentRegistry;
class RoutingManager;

class RoutingManagerComponent : public EngineComponent {
 public:
  static constexpr std::uint32_t kLayerIds[3] = {3, 4, 5};

  // Takes the manager over.
  RoutingManagerComponent(RoutingManager* manager, ComponentRegistry* registry);
  ~RoutingManagerComponent() override;

  RoutingManager* GetManager() const { return manager_.get(); }

  int GetState() override { return 1; }
  void Shutdown() override;
  bool GetPositionSample(PositionSample&) override { return false; }
  void Activate() override;
  void Deactivate() override;
  void Stop() override;
  int GetKind() override { return kRoutingManager; }
  RouteJobAccess* GetJobAccess() override;
  bool IsActive() override { return active_; }
  RouteFollower* GetRouteFollower() override { return follower_; }
  void SetRouteFollower(RouteFollower* follower) override {
    if (follower != nullptr) follower_ = follower;
  }

 private:
  std::unique_ptr<RoutingManager> manager_;
  ComponentRegistry* registry_;
  RouteFollower* follower_ = nullptr;
  bool active_ = false;
};
