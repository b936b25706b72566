// A stand-in for the engine's writers of the guidance snapshot, for the screens' tests: it fills a
// real GuidanceInfo on a worker thread of its own, under the snapshot's lock and inside one
// BeginUpdate/EndUpdate, and sets the change flags as the engine's writers do (a field's flag when
// its value changes, the route-position flags with the route's indexes and size). The snapshot's
// listeners therefore run as they run under the engine: on a thread other than the test's, with
// the lock held, once per write with the union of its flags.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/GpsFix.h"
#include "engine/MapPoint.h"
#include "engine/tests/support/RecursiveTestLock.h"
#include "routing/GuidanceTextItem.h"
#include "routing/ManoeuvreLanes.h"

class GuidanceInfo;
class RouteRequestManager;
class RouteSegmentNameList;
class TrafficMessageStore;

// What one write puts into the snapshot. The defaults are the snapshot's values after
// construction, so a default write changes nothing.
struct SnapshotValues {
  // One leg of the route job.
  struct Leg {
    std::int32_t distance = -1;  // remaining metres
    std::int32_t time = -1;      // remaining minutes
    std::uint8_t passed = 0;
    std::uint8_t reached = 0;
    MapPoint target;
    RouteSegmentNameList* record = nullptr;  // the leg's street list; not owned
  };
  // A route request status slot, written through SelectRouteRequestStatus.
  struct Status {
    int slot = 0;
    std::int32_t state = 0;
    std::int32_t code = 0;
    std::uint8_t progress = 0;
    std::int32_t resultCode = 0;
    std::uint8_t destinationsChanged = 0;
  };

  std::uint8_t guidanceRunning = 0;
  std::int32_t followState = 0;  // 1 on the route, 2 off it, 3 not following (arrived, or a recalculation refused)
  std::uint8_t hasRoute = 0;
  std::uint8_t legFinished = 0;
  std::uint8_t waypointReached = 0;
  std::uint8_t positionValid = 0;
  std::uint8_t destinationReached = 0;
  std::uint8_t atArrivalPlace = 0;
  std::uint8_t onLastSegment = 0;
  std::uint8_t approaching = 0;
  std::uint8_t approachSignal = 0;

  std::int32_t manoeuvreDistance = -1;
  std::uint8_t manoeuvreDistanceValid = 0;
  std::int32_t targetDistance = -1;
  std::uint8_t targetDistanceValid = 0;
  std::int32_t remainingDistance = -1;
  std::int32_t remainingTime = 0;  // minutes of the current leg; -1 unknown

  GpsFix position;
  GpsFix matchedPosition;
  MapPoint legPosition;
  std::uint8_t legPositionValid = 0;

  std::int16_t manoeuvreFamily = 0;
  std::int8_t manoeuvreExit = 0;
  std::uint16_t manoeuvreArms = 0;
  std::uint8_t manoeuvreSide = 0;
  std::int16_t routeDirection = 367;
  std::int16_t targetDirection = 367;
  std::uint8_t announcementStage = 0;
  std::int32_t announcementRange = 0;
  std::uint8_t sideRoadPatternA = 0;
  std::uint8_t sideRoadPatternB = 0;

  std::int32_t roadClassCurrent = 255;
  std::int32_t roadClassNext = 255;
  std::int32_t roadClassAfter = 255;
  std::uint8_t speedLimit = 255;
  std::uint16_t countryCode = 0;
  std::string currentStreetName;
  std::string nextStreetName;
  std::string nextDirectionText;
  std::vector<GuidanceTextItem> displayNames;
  std::vector<GuidanceNameItem> typedNames;
  std::vector<GuidanceTextItem> displayNamesNext;
  std::vector<GuidanceNameItem> typedNamesNext;

  std::uint8_t hasLanes = 0;
  std::vector<ManoeuvreLaneItem> lanes;
  std::uint8_t laneExitBase = 0;

  // The route and the vehicle's place on it.
  std::int32_t followedRouteId = -1;
  std::int32_t segmentCount = 0;
  std::int32_t routeRevision = -1;
  std::int32_t currentSegmentIndex = -1;
  std::int32_t manoeuvreIndex = 0;
  std::uint8_t newRouteTaken = 0;  // the follower's new-route value, handed over in this write only

  std::int32_t currentLeg = 0;
  std::vector<Leg> legs;
  RouteSegmentNameList* currentLegRecord = nullptr;

  TrafficMessageStore* trafficStore = nullptr;
  std::int32_t trafficValue = 0;  // handed with the store in this write only

  RouteRequestManager* activeRequest = nullptr;
  RouteRequestManager* lastSuccessfulRequest = nullptr;
  std::vector<Status> statuses;  // written in this order
};

class SnapshotWriter {
 public:
  // Gives the snapshot a lock of the writer's own when it has none.
  explicit SnapshotWriter(GuidanceInfo& info);
  // Finishes every queued write first.
  ~SnapshotWriter();
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;

  // Queues one write and returns at once.
  void Post(const SnapshotValues& values);
  // Waits until every queued write is done (its listeners have returned).
  void WaitIdle();
  // Post and WaitIdle.
  void Write(const SnapshotValues& values);
  // The worker's thread, to tell that listeners ran there.
  std::thread::id WorkerId() const { return worker_.get_id(); }

 private:
  void Run();
  void Apply(const SnapshotValues& values);

  GuidanceInfo& info_;
  std::unique_ptr<RecursiveTestLock> ownLock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<SnapshotValues> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};
