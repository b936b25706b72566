/*
 * Copies the options of a route calculation, moves them to and from named numbers in an
 * EngineStorage, and prints them for diagnosis. ReadFromStore fetches each value through two local
 * helpers that supply a default, then narrows it to the width of its member. WriteToStore uses the
 * same names, so a name changed in one of the two must change in the other, or the saved value is
 * no longer found. The id list, the lock pointer, the whole-level flag and the changed flag never
 * reach the store.
 */
#include "routing/RouteOptions.h"

#include <ostream>

#include "engine/EngineStorage.h"

namespace {

std::uint32_t ReadNumber(EngineStorage& store, const char* name, std::uint32_t defaultValue) {
  // Starts at the default so that the result is defined even if ReadValue leaves it untouched.
  std::uint32_t value = defaultValue;
  store.ReadValue(name, value, defaultValue);
  return value;
}

// A flag is 8 bits wide: 256 reads as false.
bool ReadFlag(EngineStorage& store, const char* name, bool defaultValue) {
  // The default travels as 1 or 0, which the mask leaves intact, so a missing value comes back as
  // the default given.
  return (ReadNumber(store, name, defaultValue ? 1u : 0u) & 0xFF) != 0;
}

}  // namespace

void RouteOptions::Assign(const RouteOptions& other) {
  // Without this check a self-assignment would empty the id list below before copying from it.
  if (&other == this) return;
  optimisation = other.optimisation;
  useTollRoads = other.useTollRoads;
  useFerries = other.useFerries;
  useTunnels = other.useTunnels;
  useTrafficInfo = other.useTrafficInfo;
  useTrafficInfoIfPedestrianOrCyclist = other.useTrafficInfoIfPedestrianOrCyclist;
  useCorridorAbroad = other.useCorridorAbroad;
  useCorridor = other.useCorridor;
  timeHorizon = other.timeHorizon;
  useRoadClass0 = other.useRoadClass0;
  requestStartRegionMap = other.requestStartRegionMap;
  requestDestinationRegionMap = other.requestDestinationRegionMap;
  requestOverviewMap = other.requestOverviewMap;
  trafficUpdateTime = other.trafficUpdateTime;
  dynamicRoutingRadius = other.dynamicRoutingRadius;
  // AddTail appends, so the old ids must go first: a list of 7 assigned from 3, 4 becomes 3, 4 and
  // not 7, 3, 4. The loop has no step of its own because GetNextAt moves node on, to null after
  // the last entry.
  idList.RemoveAll();
  for (auto* node = other.idList.GetHeadPosition(); node != nullptr;) idList.AddTail(other.idList.GetNextAt(node));
  // Only the pointer is copied: both objects then refer to the same lock, and neither owns it.
  lock = other.lock;
  naviMode = other.naviMode;
  trafficJamAvoidanceMode = other.trafficJamAvoidanceMode;
  wholeLevelFlag = other.wholeLevelFlag;
}

// Replaces the stored options and leaves the other members, changed among them, as they were.
// Numbers are not checked against their enums: a stored RONaviMode of 9 is kept as 9, and
// IsMotorVehicle then answers false.
void RouteOptions::ReadFromStore(EngineStorage& store) {
  optimisation = static_cast<std::int32_t>(ReadNumber(store, "ROOptimation", kFastest));
  useTollRoads = ReadFlag(store, "ROUseTollRoads", true);
  useFerries = ReadFlag(store, "ROUseFerries", true);
  useTunnels = ReadFlag(store, "ROUseTunnels", true);
  useTrafficInfo = ReadFlag(store, "ROUseTrafficInfo", false);
  useTrafficInfoIfPedestrianOrCyclist = ReadFlag(store, "ROUseTrafficInfoOptionIfPedestrianOrCyclist", false);
  useCorridor = ReadFlag(store, "ROUseCorridor", true);
  useCorridorAbroad = ReadFlag(store, "ROUseCorridorAbroad", false);
  // The signed cast follows the mask, so 45 stays 45 while a stored 65535 reads as -1.
  timeHorizon = static_cast<std::int16_t>(ReadNumber(store, "ROTimeHorizon", 45) & 0xFFFF);
  useRoadClass0 = ReadFlag(store, "ROUseRoadClass0", true);
  requestStartRegionMap = ReadFlag(store, "RORequestStartRegionMap", false);
  requestDestinationRegionMap = ReadFlag(store, "RORequestDestinationRegionMap", false);
  requestOverviewMap = ReadFlag(store, "RORequestOverviewMap", false);
  // Unsigned, unlike the horizon: 65535 stays 65535, but 70000 wraps to 4464.
  trafficUpdateTime = static_cast<std::uint16_t>(ReadNumber(store, "ROTTIUpdateTime", 0) & 0xFFFF);
  naviMode = static_cast<std::int32_t>(ReadNumber(store, "RONaviMode", kCar));
  dynamicRoutingRadius = static_cast<std::int32_t>(ReadNumber(store, "RODynamicRoutingRadius", 50000));
  trafficJamAvoidanceMode = static_cast<std::int32_t>(ReadNumber(store, "ROTJAMode", 1));
}

void RouteOptions::WriteToStore(EngineStorage& store) const {
  // Negative values are stored as their 32-bit two's complement: a horizon of -1 is written as
  // 4294967295, and the mask and cast in ReadFromStore turn it back into -1.
  auto number = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  store.WriteValue("ROOptimation", number(optimisation));
  store.WriteValue("ROUseTollRoads", useTollRoads);
  store.WriteValue("ROUseFerries", useFerries);
  store.WriteValue("ROUseTunnels", useTunnels);
  store.WriteValue("ROUseTrafficInfo", useTrafficInfo);
  store.WriteValue("ROUseTrafficInfoOptionIfPedestrianOrCyclist", useTrafficInfoIfPedestrianOrCyclist);
  store.WriteValue("ROUseCorridor", useCorridor);
  store.WriteValue("ROUseCorridorAbroad", useCorridorAbroad);
  store.WriteValue("ROTimeHorizon", number(timeHorizon));
  store.WriteValue("ROUseRoadClass0", useRoadClass0);
  store.WriteValue("RORequestStartRegionMap", requestStartRegionMap);
  store.WriteValue("RORequestDestinationRegionMap", requestDestinationRegionMap);
  store.WriteValue("RORequestOverviewMap", requestOverviewMap);
  store.WriteValue("ROTTIUpdateTime", trafficUpdateTime);
  store.WriteValue("RONaviMode", number(naviMode));
  store.WriteValue("RODynamicRoutingRadius", number(dynamicRoutingRadius));
  store.WriteValue("ROTJAMode", number(trafficJamAvoidanceMode));
}

// The three map flags are printed without separators, in the order start, destination, overview:
// with default stream formatting, 010 means that only the destination region map is requested. Of
// the id list only the count appears.
std::ostream& operator<<(std::ostream& os, const RouteOptions& o) {
  os << "RouteOptions{optimisation " << o.optimisation << ", toll " << o.useTollRoads << ", ferries " << o.useFerries
     << ", tunnels " << o.useTunnels << ", traffic " << o.useTrafficInfo << '/' << o.useTrafficInfoIfPedestrianOrCyclist
     << ", corridor " << o.useCorridor << '/' << o.useCorridorAbroad << ", horizon " << o.timeHorizon << ", class0 "
     << o.useRoadClass0 << ", maps " << o.requestStartRegionMap << o.requestDestinationRegionMap << o.requestOverviewMap
     << ", tti " << o.trafficUpdateTime << ", radius " << o.dynamicRoutingRadius << ", mode " << o.naviMode << ", tja "
     << o.trafficJamAvoidanceMode << ", ids " << o.idList.GetCount() << ", changed " << o.changed << '}';
  return os;
}
