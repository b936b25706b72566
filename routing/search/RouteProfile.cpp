/*
 * Turns the route options into an avoidance mask and a speed cap, and prices travel from them.
 * SetOptions has to run before the speed and cost methods, since SpeedFor limits link speeds by
 * the cap it sets. TravelCost and ReturnCost switch on the evaluator's mode, so their results
 * share one unit and StartChoiceMargin can add them.
 */
#include "routing/search/RouteProfile.h"

#include <algorithm>

#include "engine/LinkId.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/LinkCostParameters.h"
#include "routing/search/LinkCostEvaluator.h"
#include "engine/map/MapAttributeEntry.h"

namespace {
// Attribute-word bits (bytes 4 and 5 of a link record) that route options avoid.
constexpr std::uint32_t kAvoidFerry = 0x0001;
// The shift by 8 moves these one-byte flags into the word's upper byte; the ferry bit lies in the
// lower one.
constexpr std::uint32_t kAvoidRoadClass0 = std::uint32_t{MapAttributeEntry::kFlagRoadClass0} << 8;
constexpr std::uint32_t kAvoidTunnel = std::uint32_t{MapAttributeEntry::kFlagTunnel} << 8;
constexpr std::uint32_t kAvoidToll = std::uint32_t{MapAttributeEntry::kFlagToll} << 8;
}  // namespace

void RouteProfile::SetOptions(RouteOptions* options) {
  options_ = options;
  // Cleared before the null check, so null options leave nothing avoided and a cap of 0.
  avoidMask_ = 0;
  maximumSpeed_ = 0;
  if (options == nullptr) return;
  if (options->naviMode == RouteOptions::kPedestrian)
    maximumSpeed_ = static_cast<std::uint32_t>(pedestrianSpeed_);
  else if (options->naviMode == RouteOptions::kBicycle)
    maximumSpeed_ = static_cast<std::uint32_t>(bicycleSpeed_);
  else
    maximumSpeed_ = static_cast<std::uint32_t>(motorVehicleSpeedLimit_);
  if (!options->useRoadClass0) avoidMask_ |= kAvoidRoadClass0;
  if (!options->useTollRoads) avoidMask_ |= kAvoidToll;
  if (!options->useFerries) avoidMask_ |= kAvoidFerry;
  if (!options->useTunnels) avoidMask_ |= kAvoidTunnel;
  if (evaluator_ != nullptr) evaluator_->SetMode();
}



std::uint32_t RouteProfile::SpeedFor(std::uint32_t linkSpeed, bool noSpeedInfo) const {
  if (GetNaviMode() == RouteOptions::kPedestrian) return static_cast<std::uint32_t>(pedestrianSpeed_);
  if (noSpeedInfo) return static_cast<std::uint32_t>(noInformationSpeed_);
  // With a cap of 90, a link speed of 120 gives 90 and 50 stays 50.
  return linkSpeed < maximumSpeed_ ? linkSpeed : maximumSpeed_;
}

std::int32_t RouteProfile::TurnTimePenalty(const std::uint32_t* linkA, int sectorA, const std::uint32_t* linkB,
                                           int sectorB) const {
  if (!IsMotorVehicle() || evaluator_ == nullptr || linkA == nullptr || linkB == nullptr) return 0;
  if (link_id::RoadLevel(*linkA) >= 7 || link_id::RoadLevel(*linkB) >= 7) return 0;
  return evaluator_->GetParameters().Lookup(*linkA, sectorA, *linkB, sectorB).time;
}

std::uint32_t RouteProfile::ReturnCost(std::uint32_t link) const {
  if (!IsMotorVehicle() || evaluator_ == nullptr || link_id::RoadLevel(link) >= 7) return 0;
  const TurnPenalty turn = evaluator_->GetParameters().Get(0, link_id::RoadLevel(link));
  // Negative penalties become 0 first; converted to unsigned they would turn into huge costs.
  const std::uint64_t distance = turn.distance > 0 ? static_cast<std::uint64_t>(turn.distance) : 0;
  const std::uint64_t time = turn.time > 0 ? static_cast<std::uint64_t>(turn.time) : 0;
  // Time is 3 x length / speed; the blended modes add (length << shift) / speed.
  switch (evaluator_->GetMode()) {
    case 0:
      return static_cast<std::uint32_t>(distance);
    case 1:
    case 2:
    case 3:
      // Dividing by 3 takes the factor 3 out of the time: distance 100, time 30 and shift 2 give
      // 100 + 120 / 3 = 140.
      return static_cast<std::uint32_t>(distance + (time << evaluator_->GetTimeShift()) / 3);
    case 4:
      return static_cast<std::uint32_t>(time);
    default:
      return 0;
  }
}

std::uint64_t RouteProfile::TravelCost(std::uint32_t length, std::uint32_t speed, bool noSpeedInfo) const {
  if (evaluator_ == nullptr) return length;
  std::uint64_t l = length;
  std::uint64_t v = SpeedFor(speed, noSpeedInfo);
  // Makes a link without speed information dearer for motor vehicles, even in mode 0, which
  // ignores speed.
  if (IsMotorVehicle() && noSpeedInfo) l += 1000;
  // Keeps the divisions below from dividing by zero.
  if (v == 0) v = 1;
  switch (evaluator_->GetMode()) {
    case 0:
      return l;
    case 1:
    case 2:
    case 3:
      // Length 1000, speed 50 and shift 4 give 1000 + 16000 / 50 = 1320.
      return l + (l << evaluator_->GetTimeShift()) / v;
    case 4:
      return 3 * l / v;
    default:
      return 0;
  }
}

std::uint64_t RouteProfile::StartChoiceMargin(std::uint32_t link, std::uint32_t length, std::uint32_t speed,
                                              bool noSpeedInfo, bool startHeading) const {
  // The 1 keeps the margin above 0 where the division truncates: in mode 4, length 10 at speed 50
  // costs 30 / 50 = 0.
  return TravelCost(length, speed, noSpeedInfo) + (startHeading ? ReturnCost(link) : 0) + 1;
}
