// The two route components at the ends of a calculation: the start component (corridor,
// identifier -1) gathers the blocks around the start points and along the way, the target
// component (destination area, identifier -2) the blocks around the destination and the target
// links. Setup fills them from the calculation and sizes the registry for their expected blocks;
// the router stepper reads them (kind-4 squares need both ends).
//
// Lifetime: the components are created by the first Setup and kept for later calculations (each
// Setup resets them, which lets go of the blocks of the previous calculation). Release does not
// destroy them: it clears the stepper's state, has the traffic components released and resets
// the labels of every registered block, so that the blocks keep their data for the next
// calculation. The components go with the seed setup.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MapPoint.h"

class CorridorComponent;
class DestinationAreaComponent;
class RouteOptions;
class RouterStepper;
class RoutingBlockRegistry;
class TrafficComponentHolder;
struct RoutePointsHolder;

// What the calculation hands to Setup.
struct SearchSeedInput {
  const RoutePointsHolder* start = nullptr;  // id, start positions, trailing value
  MapPoint destination;
  const std::uint32_t* targetLinks = nullptr;  // the links of the calculation's targets
  std::size_t targetCount = 0;
  const RouteOptions* options = nullptr;
  int retry = 0;  // non-zero: the calculation is widened
};

class SearchSeedSetup {
 public:
  SearchSeedSetup(RouterStepper* stepper, RoutingBlockRegistry* registry, TrafficComponentHolder* limiter = nullptr);
  virtual ~SearchSeedSetup();
  SearchSeedSetup(const SearchSeedSetup&) = delete;
  SearchSeedSetup& operator=(const SearchSeedSetup&) = delete;

  void SetLimiter(TrafficComponentHolder* limiter) { limiter_ = limiter; }

  void Setup(const SearchSeedInput& input);
  void Release();
  // The registry's map files are usable.
  bool IsUsable() const;

  // Null until the first Setup.
  CorridorComponent* GetStartComponent() const { return start_.get(); }
  DestinationAreaComponent* GetTargetComponent() const { return target_.get(); }

 private:
  TrafficComponentHolder* limiter_;
  RouterStepper* stepper_;
  std::unique_ptr<CorridorComponent> start_;
  std::unique_ptr<DestinationAreaComponent> target_;
  RoutingBlockRegistry* registry_;
};
