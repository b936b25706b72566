// One leg of a route job as the job drives it: the way from one route point to the next, with its
// own calculation and route. The job builds its legs through a RouteJobLegFactory, so that the
// calculation service and the map data the legs need stay with the factory.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"

class GuidanceController;
class PositionSample;
class Route;
class RouteHolder;
class RouteLegListener;
class RouteOptions;

// What a leg is built from.
struct RouteJobLegSetup {
  bool hasStart = false;               // false: the leg starts at the first position
  MapPoint startPosition;              // map units
  std::int32_t startLink = 0;          // link of the start point's first map reference
  std::int32_t startPercent = -1;      // where the start lies on that link, in its direction; -1 unknown
  MapPoint endPosition;                // map units
  std::vector<MapReference> endReferences;  // the end point's map references
  const RouteOptions* options = nullptr;    // copied by the leg
  std::int32_t kind = 0;               // the calculation kind, passed through
  std::int32_t jobNumber = 0;          // the job's number, carried by the leg's routes
};

std::ostream& operator<<(std::ostream& os, const RouteJobLegSetup& setup);

class RouteJobLeg {
 public:
  virtual ~RouteJobLeg() = default;

  virtual MapPoint GetEndPosition() const = 0;
  virtual void SetStart(const MapPoint& position, std::int32_t link) = 0;
  virtual void SetStartLink(std::int32_t link) = 0;
  // startRequested: build the route from the start when it is calculated. attachGuidance: its
  // route goes to the controller. False when the leg cannot start (services missing).
  virtual bool StartCalculation(bool startRequested, bool attachGuidance, GuidanceController* controller) = 0;
  virtual bool IsGuidanceAttached() const = 0;
  virtual void AttachGuidance(GuidanceController* controller) = 0;
  virtual void DetachGuidance() = 0;
  // Cancels the leg's calculation and drops its routes.
  virtual void Reset() = 0;
  // The link at the end of the leg's route; false when the leg cannot tell it yet.
  virtual bool GetEndLink(std::int32_t* link) = 0;
  // The leg has passed its first calculation states (it has a calculation result).
  virtual bool HasResult() const = 0;
  // Its start moved since it was calculated (the previous leg's route ends on another link).
  virtual bool IsStartChanged() const = 0;
  virtual void SetStartChanged(bool changed) = 0;
  // The per-position step.
  virtual void OnPosition(const PositionSample& sample) = 0;
  // Recalculation with a value (a traffic message).
  virtual void RequestRecalculation(std::int32_t value) = 0;
  virtual void SetOptions(const RouteOptions& options) = 0;
  // The ready route, held for the holder until ReleaseRoute; false when none is ready.
  virtual bool TakeRoute(Route** route, RouteHolder* holder, int flag) = 0;
  virtual void ReleaseRoute(Route* route, RouteHolder* holder) = 0;
  virtual bool IsKnownRoute(const Route* route) = 0;
};

class RouteJobLegFactory {
 public:
  virtual ~RouteJobLegFactory() = default;
  // listener: the job. Null when the leg cannot be made.
  virtual std::unique_ptr<RouteJobLeg> CreateLeg(const RouteJobLegSetup& setup, RouteLegListener* listener) = 0;
};
