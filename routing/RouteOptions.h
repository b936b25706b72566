// What the user chooses about how a route is calculated: fastest or shortest, which road kinds
// may be used, the vehicle, the use of traffic information and what the online service is asked
// to send. The route request manager persists the options of the current request under names
// beginning with RO in the route-service storage; the route calculator, the online client and the
// screens keep copies.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/LinkedList.h"

class EngineStorage;
class Lockable;

class RouteOptions {
 public:
  enum Optimisation : std::int32_t { kShortest = 0, kFastest = 1 };
  enum NaviMode : std::int32_t { kCar = 0, kPedestrian = 1, kBicycle = 2, kMotorcycle = 3 };

  RouteOptions() = default;
  // Defaults, then Assign: a copy's changed flag is false.
  RouteOptions(const RouteOptions& other) { Assign(other); }
  RouteOptions& operator=(const RouteOptions& other) {
    Assign(other);
    return *this;
  }
  virtual ~RouteOptions() { idList.RemoveAll(); }

  // Copies every member except the changed flag; the id list gets the other's values in order.
  void Assign(const RouteOptions& other);

  // The RO values of the store, each with its default when missing; a flag keeps the low 8 bits
  // of the stored number, the time horizon and the update time the low 16 bits.
  void ReadFromStore(EngineStorage& store);
  void WriteToStore(EngineStorage& store) const;

  // Cars and motorcycles; pedestrians, bicycles and unknown modes are not motor vehicles.
  bool IsMotorVehicle() const { return naviMode == kCar || naviMode == kMotorcycle; }

  std::int32_t optimisation = kFastest;
  bool useTollRoads = true;
  bool useFerries = true;
  bool useTunnels = true;
  bool useTrafficInfo = false;
  bool useTrafficInfoIfPedestrianOrCyclist = false;  // the traffic option stays in force on foot and by bicycle
  bool useCorridorAbroad = false;                    // ask the online service for the corridor abroad
  bool useCorridor = true;                           // ask the online service for the corridor
  std::int16_t timeHorizon = 45;                     // of traffic information
  bool useRoadClass0 = true;                         // motorways may be used
  bool requestStartRegionMap = false;
  bool requestDestinationRegionMap = false;
  bool requestOverviewMap = false;
  std::uint16_t trafficUpdateTime = 0;               // seconds between traffic updates
  std::int32_t dynamicRoutingRadius = 50000;         // radius of dynamic (traffic) routing
  bool changed = false;                              // set by whoever changes an option; cleared only by construction
  LinkedList<std::uint32_t> idList{0, 10};           // values the online route request sends along
  Lockable* lock = nullptr;                          // taken by the screens around reads and changes; not owned
  std::int32_t naviMode = kCar;
  std::int32_t trafficJamAvoidanceMode = 1;          // mode of dynamic rerouting around jams
  std::uint8_t wholeLevelFlag = 0;                   // set by the calculator (not stored): fetch whole levels
};

std::ostream& operator<<(std::ostream& os, const RouteOptions& options);
