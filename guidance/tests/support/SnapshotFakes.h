// Test doubles for the snapshot updater: a route, a route job with its provider and a route
// follower whose answers the tests script, a reader/writer lock that counts its holds, and an
// in-memory settings section.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/support/NoFileStorage.h"
#include "engine/Lockable.h"
#include "engine/PositionSample.h"
#include "guidance/snapshot/SnapshotFollower.h"
#include "guidance/snapshot/SnapshotRoute.h"
#include "guidance/snapshot/SnapshotRouteJob.h"
#include "routing/ManoeuvreSignal.h"

// Counts holds instead of blocking, so that a hold that would wait for the holding thread itself
// shows up as a count rather than a hung test.
class HoldCountingRwLock : public RwLock {
 public:
  int LockShared() override {
    ++shared;
    return 1;
  }
  int LockExclusive() override {
    if (shared > 0 || exclusive > 0) ++selfDeadlocks;
    ++exclusive;
    return 1;
  }
  int UnlockShared() override {
    --shared;
    return 1;
  }
  int UnlockExclusive() override {
    --exclusive;
    return 1;
  }
  bool IsHeld() const { return shared != 0 || exclusive != 0; }

  int shared = 0;
  int exclusive = 0;
  int selfDeadlocks = 0;
};

class FakeRoute : public SnapshotRoute {
 public:
  RwLock* GetLock() override { return &lock; }
  SnapshotRouteValues GetValues() override { return values; }
  const RoutePosition& GetPosition() override { return position; }
  int GetRemainingDistance(const MapPoint& point) override {
    lastRemainingPoint = point;
    position.remainingValid = measured;
    return remainingDistance;
  }
  int GetLegLength() override { return legLength; }
  int GetRemainingTime() override { return remainingTime; }
  std::int16_t FillGuidanceState(const PositionSample&) override { return guidanceDirection; }
  int GetDistanceTo(const MapPoint&) override { return distanceToTarget; }
  std::int16_t GetCurrentHeading() override { return heading; }
  std::uint16_t GetCurrentWaypointValue() override { return countryCode; }
  bool GetCurrentSegmentInfo(int* limit, int* unit) override {
    *limit = speedLimit;
    *unit = speedUnit;
    return speedLimit != 255;
  }
  const std::vector<GuidanceTextItem>* GetCurrentNameRecord() override { return Or(signs); }
  const std::vector<GuidanceTextItem>* GetNextManoeuvreNameRecord() override { return Or(nextSigns); }
  bool IsNextRoadPending() override { return nextRoadPending; }
  const std::vector<GuidanceNameItem>* GetCurrentSegmentData() override { return Or(names); }
  const std::vector<GuidanceNameItem>* GetNextManoeuvreSegmentData() override { return Or(nextNames); }
  int GetNamedSegmentClass(int i) override {
    const auto found = namedClasses.find(i);
    return found == namedClasses.end() ? 255 : found->second;
  }
  bool GetNextManoeuvreFlag() override { return nextFlag200; }
  int GetNextManoeuvreDetails(int* gap, int* family, int* arms, int* exit) override {
    *gap = followingGap;
    *family = followingFamily;
    *arms = followingArms;
    *exit = followingExit;
    return followingCode;
  }
  bool IsFollowingSegmentFlag200() override { return followingFlag200; }
  int GetNextManoeuvreKind() override { return nextKind; }
  int GetFollowingManoeuvreKind() override { return followingKind; }
  int GetCurrentSegmentKind() override { return currentKind; }
  int GetAfterNextManoeuvreKind() override { return afterNextKind; }
  bool IsCurrentSegmentFlag20() override { return flag20; }
  bool IsCurrentSegmentFlag400() override { return flag400; }
  bool IsCurrentSegmentFlag1000() override { return flag1000; }
  bool IsCurrentSegmentFlag80000() override { return flag80000; }
  bool IsOnLastSegment() override { return onLastSegment; }
  bool GetCurrentStreetName(char* buffer, int capacity) override { return Copy(currentStreet, buffer, capacity); }
  bool GetNextStreetName(char* buffer, int capacity) override { return Copy(nextStreet, buffer, capacity); }
  bool GetNextExtraText(char* buffer, int capacity, std::int32_t* value) override {
    *value = extraValue;
    return Copy(extraText, buffer, capacity);
  }
  bool GetManoeuvreSide(std::uint8_t* side, std::uint8_t* side2) override {
    *side = sideValue;
    *side2 = sideValue2;
    return sidePresent;
  }

  // Makes the next manoeuvre a junction of this family, exit and arms at segment index, whose
  // junction ends at segment `end` (the road it leads onto starts there too).
  void SetNextManoeuvre(int index, int family, int exit, int arms, int end) {
    signal.isSet = 1;
    signal.junction.junctionType = family;
    signal.junction.exitSector = static_cast<std::uint16_t>(exit);
    signal.junction.armMask = static_cast<std::uint16_t>(arms);
    signal.firstSegment = end;
    signal.targetIndex = end;
    position.nextManoeuvre = index;
    position.nextManoeuvreRecord = &signal;
    position.nextManoeuvreFound = 1;
  }

  HoldCountingRwLock lock;
  SnapshotRouteValues values;
  RoutePosition position;
  ManoeuvreSignal signal;
  std::uint8_t measured = 1;
  int remainingDistance = 0;
  MapPoint lastRemainingPoint;
  int legLength = 0;
  int remainingTime = 0;
  std::int16_t guidanceDirection = 0;
  int distanceToTarget = 0;
  std::int16_t heading = 0;
  std::uint16_t countryCode = 0;
  int speedLimit = 255;
  int speedUnit = 0;
  std::vector<GuidanceTextItem> signs, nextSigns;
  std::vector<GuidanceNameItem> names, nextNames;
  std::map<int, int> namedClasses;
  bool nextFlag200 = false;
  int followingCode = 33;
  int followingGap = 0;
  int followingFamily = 0;
  int followingArms = 0;
  int followingExit = 0;
  bool followingFlag200 = false;
  int nextKind = 7;
  bool nextRoadPending = false;
  int followingKind = 7;
  int currentKind = 7;
  int afterNextKind = 7;
  bool flag20 = false;
  bool flag400 = false;
  bool flag1000 = false;
  bool flag80000 = false;
  bool onLastSegment = false;
  std::string currentStreet, nextStreet, extraText;
  std::int32_t extraValue = 0;
  bool sidePresent = false;
  std::uint8_t sideValue = 0;
  std::uint8_t sideValue2 = 1;

 private:
  template <class T>
  static const std::vector<T>* Or(const std::vector<T>& list) {
    return list.empty() ? nullptr : &list;
  }
  static bool Copy(const std::string& text, char* buffer, int capacity) {
    if (text.empty()) return false;
    std::strncpy(buffer, text.c_str(), static_cast<std::size_t>(capacity - 1));
    buffer[capacity - 1] = 0;
    return true;
  }
};

class FakeRouteJob : public SnapshotRouteJob {
 public:
  struct Leg {
    FakeRoute* route = nullptr;
    MapPoint target;
  };

  std::int32_t GetJobId() override { return id; }
  MapPoint GetCurrentTarget() override {
    return current < static_cast<int>(legs.size()) ? legs[static_cast<std::size_t>(current)].target : MapPoint();
  }
  int GetLegCount() override { return static_cast<int>(legs.size()); }
  int GetCurrentLegIndex() override { return current; }
  void GetLegTargets(std::vector<MapPoint>* targets) override {
    for (const Leg& leg : legs) targets->push_back(leg.target);
  }
  SnapshotRoute* LendCurrentRoute(SnapshotRouteUser* user) override { return LendLegRoute(current, user); }
  SnapshotRoute* LendLegRoute(int leg, SnapshotRouteUser*) override {
    if (leg < 0 || leg >= static_cast<int>(legs.size())) return nullptr;
    FakeRoute* route = legs[static_cast<std::size_t>(leg)].route;
    if (route != nullptr) ++lent;
    return route;
  }
  void TakeBackRoute(SnapshotRoute*, SnapshotRouteUser*) override {
    --lent;
    // Once let go, a route goes back through the owner, which takes the job's lock again: no
    // route lock may be held then.
    if (!held) {
      for (FakeRoute* route : watched) {
        if (route->lock.IsHeld()) ++backUnderRouteLock;
      }
    }
  }
  void LetGo() override { held = false; }

  std::int32_t id = 1;
  int current = 0;
  std::vector<Leg> legs;
  int lent = 0;  // routes lent and not yet given back
  bool held = false;  // handed out by the provider and not yet let go
  std::vector<FakeRoute*> watched;  // routes whose locks must be free when a route goes back late
  int backUnderRouteLock = 0;
};

class FakeJobProvider : public SnapshotJobProvider {
 public:
  SnapshotRouteJob* TakeCurrentJob() override {
    if (job == nullptr) return nullptr;
    ++taken;
    if (auto* fake = dynamic_cast<FakeRouteJob*>(job)) fake->held = true;
    return job;
  }
  void ReleaseJob(SnapshotRouteJob*) override {
    --taken;
    if (auto* fake = dynamic_cast<FakeRouteJob*>(job)) fake->held = false;
  }

  SnapshotRouteJob* job = nullptr;
  int taken = 0;  // jobs handed out and not yet given back
};

// Behaves like the route follower where it matters to the updater's locking: every call takes
// the follower's own lock, and arrival takes the followed route's lock exclusively. A call made
// while a watched route lock is held is counted.
class FakeFollower : public SnapshotFollower {
 public:
  int GetManagerState() override { return Call(), managerState; }
  bool IsFinished() override { return Call(), finished; }
  int Update(const PositionSample& sample) override {
    Call();
    ++updates;
    lastSample = sample;
    return state;
  }
  SnapshotJobProvider* GetRouteJobInterface() override { return Call(), provider; }
  void UpdateLegItem(SnapshotRoute*) override { Call(); }
  RouteSegmentNameList* GetLegItem(SnapshotRoute*) override { return Call(), legRecord; }
  bool CheckWaypointReached(std::uint8_t* nearOut, std::uint8_t* reachedOut) override {
    Call();
    *nearOut = near;
    *reachedOut = reached;
    if (reached != 0 && followedRoute != nullptr) {
      // Arrival marks the route under its exclusive lock.
      followedRoute->lock.LockExclusive();
      followedRoute->values.arrived = 1;
      followedRoute->lock.UnlockExclusive();
    }
    return legFinished;
  }
  void OnLegFinished(bool last) override {
    Call();
    legsFinished.push_back(last);
  }
  std::uint8_t TakeNewRouteFlag() override {
    Call();
    const std::uint8_t v = newRouteFlag;
    newRouteFlag = 0;
    return v;
  }
  std::uint8_t TakeNewRouteByte() override {
    Call();
    const std::uint8_t v = newRouteByte;
    newRouteByte = 0;
    return v;
  }
  bool GetNextDirectionText(char* buffer, int capacity) override {
    Call();
    if (directionText.empty()) return false;
    std::strncpy(buffer, directionText.c_str(), static_cast<std::size_t>(capacity - 1));
    buffer[capacity - 1] = 0;
    return true;
  }
  std::int16_t ComputeGuidanceValues() override { return Call(), directionToRoute; }
  bool GetMatchedPosition(MapPoint* point, std::uint8_t* headingValid, std::int16_t* heading) override {
    Call();
    if (!hasMatched) return false;
    *point = matchedPoint;
    *headingValid = matchedHeadingValid;
    *heading = matchedHeading;
    return true;
  }
  int GetRouteState() override { return Call(), routeState; }
  std::int32_t GetFollowedRouteId() override { return Call(), followedRouteId; }
  std::int32_t GetRouteMatchCount() override { return Call(), matchCount; }
  std::int32_t GetDistanceFromRoute() override { return Call(), distanceFromRoute; }
  void SetGuidanceInfo(GuidanceInfo* value) override {
    Call();
    info = value;
  }

  std::vector<FakeRoute*> watched;  // routes whose locks must be free during every call
  FakeRoute* followedRoute = nullptr;
  int callsUnderRouteLock = 0;
  // The real follower takes the route job's lock under its own, so the job must not be held
  // during any call.
  FakeRouteJob* watchedJob = nullptr;
  int callsUnderJob = 0;

  int managerState = 1;
  bool finished = false;
  int state = 1;
  int updates = 0;
  PositionSample lastSample;
  SnapshotJobProvider* provider = nullptr;
  RouteSegmentNameList* legRecord = nullptr;
  bool legFinished = false;
  std::uint8_t near = 0;
  std::uint8_t reached = 0;
  std::vector<bool> legsFinished;
  std::uint8_t newRouteFlag = 0;
  std::uint8_t newRouteByte = 0;
  std::string directionText;
  std::int16_t directionToRoute = 367;
  bool hasMatched = true;
  MapPoint matchedPoint;
  std::uint8_t matchedHeadingValid = 1;
  std::int16_t matchedHeading = 90;
  int routeState = 1;
  std::int32_t followedRouteId = 0;
  std::int32_t matchCount = 0;
  std::int32_t distanceFromRoute = 0;
  GuidanceInfo* info = nullptr;

 private:
  void Call() {
    for (FakeRoute* route : watched) {
      if (route->lock.IsHeld()) ++callsUnderRouteLock;
    }
    if (watchedJob != nullptr && watchedJob->held) ++callsUnderJob;
  }
};

// The guidance settings section in memory (32-bit values only).
class MemorySettings : public NoFileStorage {
 public:
  bool WriteValue(const char* name, std::uint32_t value) override {
    values[name] = value;
    ++writes;
    return true;
  }
  bool ReadValue(const char* name, std::uint32_t& value, std::uint32_t defaultValue) override {
    const auto found = values.find(name);
    value = found == values.end() ? defaultValue : found->second;
    return found != values.end();
  }

  std::map<std::string, std::uint32_t> values;
  int writes = 0;
};
