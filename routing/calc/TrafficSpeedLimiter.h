// Keeps a recalculation that uses traffic information away from jammed stretches: before the
// search it fetches the blocks around every traffic record through a traffic stretch component
// of its own and lowers the speeds of the record's links to the record's cap (records without a
// cap are passed over), so that the search avoids them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "routing/TrafficComponentHolder.h"
#include "routing/calc/BlockLinkIterator.h"

class RouteCalcJob;
class RouterStepper;
class RoutingBlockRegistry;
class TrafficAreaComponent;
class TrafficLinkMapper;

class TrafficSpeedLimiter : public TrafficComponentHolder {
 public:
  TrafficSpeedLimiter(RouterStepper* stepper, TrafficLinkMapper* mapper, RoutingBlockRegistry* registry);
  ~TrafficSpeedLimiter() override;
  TrafficSpeedLimiter(const TrafficSpeedLimiter&) = delete;
  TrafficSpeedLimiter& operator=(const TrafficSpeedLimiter&) = delete;

  BlockLinkIterator& GetIterator() { return iterator_; }

  // One component per record of the mapper, reset with the job's options and retry count.
  void Start(RouteCalcJob* job);
  // 0 when done (or inactive), 1 to be called again, 3 while map data loads.
  int Step(RouteCalcJob* job);
  // Abort: the stepper is reset, the iterator released, inactive.
  void Reset();
  // The components are destroyed; the mapper forgets its records.
  void ReleaseComponents() override;

  bool IsActive() const { return active_ != 0; }
  std::size_t GetComponentCount() const { return components_.size(); }

 private:
  RouterStepper* stepper_;
  TrafficLinkMapper* mapper_;
  RoutingBlockRegistry* registry_;
  std::vector<std::unique_ptr<TrafficAreaComponent>> components_;
  BlockLinkIterator iterator_;
  std::int32_t active_ = 0;
  std::int32_t subPhase_ = 0;
  std::uint32_t index_ = 0;
};
