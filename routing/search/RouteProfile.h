// How the route options turn into link speeds and avoided attributes for the link costs: the
// speeds of walking, cycling and of links without speed information, the speed limit of motor
// vehicles, and the mask of attribute-word bits that the options avoid (ferry, road class 0,
// tunnel, toll road). Speeds and lengths are in the map's units; a travel time is 3 x length /
// speed.
#pragma once

#include <cstdint>

#include "routing/RouteOptions.h"

class LinkCostEvaluator;

class RouteProfile {
 public:
  RouteProfile() = default;
  virtual ~RouteProfile() = default;

  void SetEvaluator(LinkCostEvaluator* evaluator) { evaluator_ = evaluator; }
  // Keeps the options (null: none), clears the avoid mask and the maximum speed, and with options
  // sets both from them and lets the evaluator choose its mode.
  void SetOptions(RouteOptions* options);
  // The pedestrian speed on foot; else the no-information speed for a link without speed
  // information; else the smaller of the link's speed and the mode's maximum speed.
  std::uint32_t SpeedFor(std::uint32_t linkSpeed, bool noSpeedInfo) const;
  // The time penalty of the turn from link b into link a for a motor vehicle (0 otherwise).
  std::int32_t TurnTimePenalty(const std::uint32_t* linkA, int sectorA, const std::uint32_t* linkB, int sectorB) const;

  // What turning back onto the same link costs a motor vehicle in the search's cost units on the
  // link's level (0 for other modes): how much cheaper the way back from the start must be before
  // a route that may leave either way starts against the start link's direction.
  std::uint32_t ReturnCost(std::uint32_t link) const;
  // How much more the other way off the start link must cost than the cheaper one before the
  // route assembly cannot take it: more than driving the whole link the cheaper way (its length,
  // its speed that way) and, where the start has a heading (a vehicle under way), turning round
  // on it. A planned route weighs no turn.
  std::uint64_t StartChoiceMargin(std::uint32_t link, std::uint32_t length, std::uint32_t speed, bool noSpeedInfo,
                                  bool startHeading) const;
  // The search's cost of driving a whole link of this length and directed speed, without turns.
  std::uint64_t TravelCost(std::uint32_t length, std::uint32_t speed, bool noSpeedInfo) const;

  const RouteOptions* GetOptions() const { return options_; }
  // Asked for every link the search evaluates: inline.
  bool IsMotorVehicle() const { return options_ != nullptr && options_->IsMotorVehicle(); }
  std::int32_t GetNaviMode() const { return options_ ? options_->naviMode : RouteOptions::kCar; }
  std::uint32_t GetAvoidMask() const { return avoidMask_; }
  std::uint32_t GetMaximumSpeed() const { return maximumSpeed_; }
  std::int32_t GetPedestrianSpeed() const { return pedestrianSpeed_; }

 private:
  std::int32_t pedestrianSpeed_ = 3;
  std::int32_t bicycleSpeed_ = 12;
  std::int32_t motorVehicleSpeedLimit_ = 99;
  std::int32_t noInformationSpeed_ = 6;
  RouteOptions* options_ = nullptr;
  LinkCostEvaluator* evaluator_ = nullptr;
  std::uint32_t avoidMask_ = 0;
  std::uint32_t maximumSpeed_ = 0;
};
