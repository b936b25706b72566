// Turns every position the engine accepts into a new state of the guidance snapshot: lets the
// route follower follow the active route, reads the route job, the current leg's route and every
// other leg's route, writes the snapshot field by field with its change flags, runs the snapshot
// rules in their order and ends the update, which notifies the snapshot's listeners. It also keeps
// the persisted guidance settings (stopped mode, the country code) and lets the engine suspend
// the refresh of the snapshot.
//
// Locks: the snapshot's lock, then updateLock, then the current route's lock (shared). The route's
// lock is released around every call into the follower: the follower takes its own lock and then
// the route's (arrival takes it exclusively), so calling it with the route held would invert that
// order or wait for ourselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/PositionSample.h"
#include "guidance/snapshot/SnapshotRouteJob.h"

class AnnouncementTracker;
class EngineStorage;
class GpsFix;
class GuidanceInfo;
class GuidanceLegItem;
class GuidanceRule;
class Lockable;
class RwLock;
class SnapshotFollower;
class SnapshotRoute;
class TickSource;

class GuidanceInfoUpdater : public PositionSampleListener, public SnapshotRouteUser {
 public:
  static constexpr const char* kStoppedModeKey = "StoppedMode";
  static constexpr const char* kCountryCodeKey = "CountryCode";
  // Minutes per metre travelled when only a distance is known: a rough 35 m per minute near a
  // target, 0.002 minutes per metre to get back to the route.
  static constexpr double kMetresPerMinuteNearTarget = 35.0;
  static constexpr double kMinutesPerMetreToRoute = 0.002;

  GuidanceInfoUpdater();
  // Deletes every rule.
  ~GuidanceInfoUpdater() override;
  GuidanceInfoUpdater(const GuidanceInfoUpdater&) = delete;
  GuidanceInfoUpdater& operator=(const GuidanceInfoUpdater&) = delete;

  // Wiring (none is owned).
  void SetGuidanceInfo(GuidanceInfo* snapshot) { info = snapshot; }
  void SetFollower(SnapshotFollower* value) { follower = value; }
  void SetTracker(AnnouncementTracker* value) { tracker = value; }
  // The guidance settings section.
  void SetSettingsStore(EngineStorage* value) { store = value; }
  void SetUpdateLock(Lockable* value) { updateLock = value; }
  // The clock of the position records; without one they carry tick 0.
  void SetTickSource(TickSource* value) { ticks = value; }
  // Appends a rule (owned); rules run in the order they were added.
  void AddRule(GuidanceRule* rule);
  int GetRuleCount() const { return static_cast<int>(rules.size()); }

  // Suspension and stopped mode stop the refresh of the snapshot, not the route following.
  void SetSuspended(std::uint8_t value) { suspended.store(value != 0 ? 1 : 0); }
  bool IsSuspended() const { return suspended.load() != 0; }
  // Stores the mode and writes it under StoppedMode when a store is set.
  void SetStoppedMode(std::uint8_t value);
  std::uint8_t GetStoppedMode() const { return stoppedMode.load(); }

  // Reads StoppedMode and CountryCode (when a store is set; the country code goes into the
  // snapshot with its flag when it differs), then hands the snapshot to the follower.
  void LoadSettings();
  // Writes the snapshot's country code (when a store is set), then takes the snapshot away from
  // the follower.
  void SaveSettings();

  // One update for one position sample.
  void Update(const PositionSample& sample);
  void OnPositionSample(const PositionSample* sample) override {
    if (sample != nullptr) Update(*sample);
  }
  // Waits for an update in progress: takes updateLock and releases it at once.
  void Sync() override;

  // Building blocks.
  // The remaining distance from the point, 100 m or more rounded down to a multiple of 100; 0
  // without a route.
  static int GetRemainingDistance(SnapshotRoute* route, const MapPoint& point);
  // Distance to the route's next manoeuvre; 0 without a route.
  static int GetLegDistance(SnapshotRoute* route);
  // Route state 1 gives 1, 2 gives 2, anything else 0.
  static int MapRouteKind(int routeState) { return routeState == 1 || routeState == 2 ? routeState : 0; }
  // Whole minutes, halves away from zero.
  static int RoundMinutes(double minutes);
  // A position record: map x and y, heading, speed (km/h), fix values, the two source bytes,
  // fix kind 2 and the tick count.
  static void SetPositionDisplay(GpsFix& record, const PositionSample& sample, std::uint8_t source1,
                                 std::uint8_t source2, std::uint32_t tick);

 private:
  struct Pass;
  class RouteLockGap;

  void ReadLegs(Pass& pass);
  // The follower's records of the other legs' routes, read after the job was let go.
  void ReadLegRecords(Pass& pass);
  void WriteRouteValues(Pass& pass);
  void WriteOnRoute(Pass& pass);
  void WriteRouteAhead(Pass& pass);
  void WriteWaypoints(Pass& pass);
  void WriteOffRoute(Pass& pass);
  void TellLegFinished(Pass& pass);
  // The destination was reached with the vehicle at `where`; and, after that, a position of the
  // vehicle: whether it is still at the destination, until it has driven off.
  void NoteArrival(const MapPoint& where);
  void NoteDeparture(const PositionSample& sample);
  void TakeLegRecord(Pass& pass);
  // The matched position record from the follower's matched point (source bytes 0).
  void SetMatchedPositionDisplay(const MapPoint& point, std::uint8_t headingValid, std::int16_t heading);

  void LockRoute(SnapshotRoute* route);
  void UnlockRoute();

  void ResetGuidance();
  void ManoeuvreReset();
  void SectionReset();
  void IndexReset();
  void SideReset();
  void FollowingReset();
  void EmptyLists();

  std::atomic<std::uint8_t> suspended{0};
  std::atomic<std::uint8_t> stoppedMode{0};
  std::int32_t lastJobId = 0;
  bool drivenOff = false;  // the vehicle has driven off from where it reached the destination
  // The route (its identity) and its segment the vehicle was last on while on the route: off the
  // route, where it left the route.
  std::int32_t lastOnRouteId = 0;
  int lastOnRouteSegment = -1;
  GuidanceInfo* info = nullptr;
  SnapshotFollower* follower = nullptr;
  std::vector<std::unique_ptr<GuidanceRule>> rules;
  AnnouncementTracker* tracker = nullptr;
  EngineStorage* store = nullptr;
  Lockable* updateLock = nullptr;
  TickSource* ticks = nullptr;
  // The current route's lock while this updater holds it shared.
  RwLock* heldRouteLock_ = nullptr;
};
