// The guidance snapshot: the one record in which the guidance engine publishes the state of
// guidance (distances, times, the next and the following manoeuvre, street and sign texts, lanes,
// speed limit, per-leg progress, route request status and the notice to be spoken). Writers hold
// `lock` and bracket their writes in BeginUpdate/EndUpdate, setting the change flag of every field
// whose value they change; the outermost EndUpdate hands the change set to every listener. Readers
// (screens, voice output, map layers) hold `lock` for as long as they read.
//
// Fields are public and written directly by their writers (the snapshot updater and its rules, the
// route follower and the route request manager); the operations below are the ones with rules of
// their own. Texts are 8-bit in the map's character set, distances whole metres (-1 unknown), times
// whole minutes, directions 0 to 359 relative to the vehicle's heading (367 unknown), speeds km/h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GpsFix.h"
#include "engine/MapPoint.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceLegItem.h"
#include "guidance/MapFileInfoList.h"
#include "guidance/RouteRequestStatus.h"
#include "routing/GuidanceTextItem.h"
#include "routing/ManoeuvreLanes.h"

class Lockable;
class Observer;
class GuidanceNotice;
class RouteRequestManager;
class RouteSegmentNameList;
class TrafficChangeSet;
class TrafficMessageStore;

class GuidanceInfo {
 public:
  static constexpr int kTextSize = 97;      // the three street texts, terminator included
  static constexpr int kMaxTextLength = 96;
  static constexpr int kStatusSlots = 8;
  static constexpr int kInitialLaneItems = 10;

  GuidanceInfo();
  // Calls every listener once with a null source and a null change set, under the lock.
  virtual ~GuidanceInfo();
  GuidanceInfo(const GuidanceInfo&) = delete;
  GuidanceInfo& operator=(const GuidanceInfo&) = delete;

  // Within one update bracket: the traffic store and the value handed with it (the change set's
  // trafficStoreValue), so that listeners see both in that one notification. The batch's traffic
  // change set (may be null) is copied into the change set's trafficChanges, merged with what
  // earlier batches of the same update changed.
  virtual void SetTrafficStore(TrafficMessageStore* store, std::int32_t value,
                               const TrafficChangeSet* trafficChanges = nullptr);

  // Listener protocol. Each takes the lock. The same listener may be added twice; removal takes
  // the first entry that holds it and may be called from inside a notification.
  void AddListener(Observer* listener);
  void RemoveListener(Observer* listener);
  // How often the listener is registered (takes the lock): owners check that they left.
  int CountListener(const Observer* listener);
  int GetListenerCount();
  // Opens an update: the outermost one clears the change flags.
  void BeginUpdate();
  // Closes an update; the outermost close notifies every listener with the union of the flags of
  // the whole nesting, then clears them. A close without an open notifies at once.
  void EndUpdate();
  // Clears the change set and every leg item's changed byte.
  void ClearChangeFlags();
  int GetUpdateDepth() const { return updateDepth; }

  // The notice slot. A different notice (by kind, sub-code and type) is stored and flagged; null
  // removes the current one and flags it when one was current; otherwise noticeChanged is set only
  // when force is non-zero (the current object stays).
  void SetNotice(GuidanceNotice* notice, std::uint8_t force);
  GuidanceNotice* GetNotice() const { return currentNotice; }

  // Route request status slots 0 to 7 (any other slot number addresses slot 0); a slot's record is
  // made on first use and kept until destruction; null only when it cannot be made.
  RouteRequestStatus* GetRouteRequestStatus(int slot);
  // Records the selection and the two flags in the change set and returns the slot's record.
  // Callers bracket it in an update and copy their status in with RouteRequestStatus::Assign.
  RouteRequestStatus* SelectRouteRequestStatus(int slot, std::uint8_t statusChanged, std::uint8_t destinationsChanged);

  // Replace the name lists with copies of a route segment's signs or names (emptied for a null
  // source). A copied typed name whose second text is empty takes its first text as second text.
  void SetDisplayNames(const std::vector<GuidanceTextItem>* source);
  void SetDisplayNamesNext(const std::vector<GuidanceTextItem>* source);
  void SetTypedNames(const std::vector<GuidanceNameItem>* source);
  void SetTypedNamesNext(const std::vector<GuidanceNameItem>* source);
  // Text of the first display name, null when there is none.
  const char* GetCurrentRoadName() const;
  const char* GetNextRoadName() const;
  // Value of the first display name of the next manoeuvre's segment, 0 when none.
  std::int32_t GetNextDisplayNameValue() const;
  // The first typed name of the next manoeuvre's segment when its flag is set: writes its value
  // (as one byte) to outValue and returns its text; else null.
  const char* GetSignpostDirection(std::uint8_t* outValue) const;

  // When text differs from the stored one in its first 96 characters: copy at most 96 characters
  // and set the field's flag. Null clears the field without a flag.
  void SetNextStreetText(const char* text);
  void SetNextDirectionText(const char* text);
  void SetCurrentStreetText(const char* text);
  // No flag: copy at most 96 characters, or clear for null.
  void SetNextExtraText(const char* text);
  const char* GetNextExtraText() const { return nextExtraText; }

  // laneCount = the source's size; lane items are added until there are enough and the three codes
  // of each source lane are copied. A null source counts as empty.
  void SetLaneItems(const std::vector<ManoeuvreLaneItem>* source);
  // laneCount = 0; the items stay.
  void ClearLanes() { laneCount = 0; }

  // Stores item (owned) at index, growing the leg list with empty slots; a former item there is
  // deleted. Negative indexes are refused (item deleted).
  void SetLegItemAt(int index, GuidanceLegItem* item);
  GuidanceLegItem* GetLegItemAt(int index) const;
  int GetLegItemCount() const { return static_cast<int>(legs.size()); }
  // Deletes every leg item (the leg list is rebuilt for a new route job).
  void DeleteLegItems() { legs.clear(); }

  // Totals over the leg items that are present and not passed (legs that report -1, having no
  // route, add nothing); -1 when the current leg's value is unknown. No lock: callers hold it.
  std::int32_t GetTotalRemainingTime() const;
  std::int32_t GetTotalRemainingDistance() const;

  // ---- Fields, with their value after construction ----
  std::uint8_t guidanceRunning = 0;         // follower state 1 or 2
  std::int16_t targetDirection = 367;
  std::int32_t targetDistance = -1;         // valid while targetDistanceValid
  std::int32_t manoeuvreDistance = -1;      // valid while manoeuvreDistanceValid
  std::int8_t manoeuvreExit = 0;            // exit sector 0 to 15 (8 straight on, 0 turning back)
  std::int32_t remainingDistance = -1;      // to the end of the current leg
  std::int16_t routeDirection = 367;
  std::uint8_t manoeuvreRoadClass = 8;      // 7 none
  std::int32_t manoeuvreIndex = 0;          // -1 none
  std::uint8_t followingCode = 0;           // 33 no arrow
  std::int16_t headingDeviation = 0;
  std::uint8_t destinationReached = 0;
  std::uint8_t newRoute = 0;
  std::int32_t announcementRange = 0;
  std::uint8_t manoeuvreFlag200 = 0;
  std::int32_t remainingTime = 0;           // -1 unknown
  std::int32_t followingGap = -1;
  std::uint8_t sideRoadsA = 0;
  std::uint8_t sideRoadsB = 0;
  std::uint8_t followingSideRoadsA = 0;
  std::uint8_t followingSideRoadsB = 0;
  std::int32_t followingFamily = 0;
  std::uint16_t followingArms = 0;
  std::uint8_t followingExit = 0;
  std::uint8_t approachSignal = 0;
  std::uint8_t approaching = 0;
  char nextStreetName[kTextSize] = {};
  char nextDirectionText[kTextSize] = {};
  char currentStreetName[kTextSize] = {};
  std::uint8_t roundaboutHold = 0;
  std::uint16_t manoeuvreArms = 0;          // bit i: a road leaves in sector i of 16
  std::int16_t manoeuvreFamily = 0;
  std::int32_t currentSegmentIndex = -1;
  std::int32_t followingIndex = -1;
  std::uint8_t currentFlag20 = 0;
  std::uint8_t currentFlag400 = 1;
  std::uint8_t sideInfoPresent = 0;
  std::uint8_t routeFlag8 = 0;              // the route's end-of-route flag
  std::uint8_t onLastSegment = 0;
  std::uint8_t holdExitCounted = 0;
  std::uint8_t currentRoadClass = 8;        // 7 none
  std::uint8_t followingRoadClass = 255;    // 7 none
  std::uint8_t sideValue = 0;
  std::int32_t sideRoadDistanceA = 0;
  std::int32_t sideRoadDistanceB = 0;
  std::uint8_t waypointReached = 0;
  std::uint8_t announcementStage = 0;       // 0 none, 1 first, 2 second, 3 last
  std::uint8_t manoeuvreSide = 0;           // 0 straight, 2 and 5 the sides, 33 roundabout
  std::uint8_t followingSide = 0;
  std::uint8_t sideValue2 = 0;
  std::uint8_t inWaypointZone = 0;
  std::uint8_t sideRoadPatternA = 0;        // bit 7 the junction nearest the manoeuvre
  std::uint8_t sideRoadPatternB = 0;
  std::int32_t followedRouteId = -1;        // 0 when there is no route
  std::uint8_t legsAvailable = 0;
  std::int32_t legDistance = -1;
  std::uint8_t followingFlag200 = 0;
  std::uint8_t currentFlag1000 = 0;         // picks the second column of the tuning tables
  std::int32_t routeMatchCount = 0;
  std::uint16_t countryCode = 0;            // dialling code; persisted by the updater
  std::int32_t sectionStart = -1;
  std::int32_t sectionEnd = -1;
  std::int32_t sectionDistance = -1;
  std::int32_t sectionToManoeuvre = -1;
  std::uint8_t sectionCountB = 0;
  std::uint8_t sectionCountA = 0;
  std::int32_t sectionCountdown = -1;
  std::int32_t sectionToFollowing = -1;
  std::uint8_t positionValid = 0;
  std::int32_t routeValue188 = -1;
  std::int32_t routeRevision = -1;
  std::int32_t segmentCount = 0;
  std::int32_t routeValue40 = 0;
  std::int32_t routeKind = 0;
  std::uint8_t afterNextRoadClass = 7;
  std::uint8_t legPositionValid = 0;
  std::int32_t trafficNotice = 0;           // 1 on the route, 2 gone, 3 next ahead; 0 once posted
  std::uint8_t routeFlag9 = 0;              // the route respects a traffic message
  std::uint8_t routeFlag224 = 0;            // the route is the active one being followed
  std::int32_t speedLimitUnit = 0;          // 2 miles per hour, else km/h
  std::uint8_t speedLimit = 255;            // 255 unknown
  std::uint8_t hasRoute = 0;
  std::int32_t legCount = 0;
  std::int32_t currentLeg = 0;              // -1 none
  std::uint8_t manoeuvreDistanceValid = 0;
  // The road the next manoeuvre leads onto is not known yet (its names are still being read): an
  // announcement made now would name none, and a later one the road.
  std::uint8_t nextRoadPending = 0;
  std::uint8_t targetDistanceValid = 0;
  std::uint8_t legFinished = 0;
  char nextExtraText[kTextSize] = {};
  std::int32_t nextExtraValue = 0;
  std::int32_t followState = 0;             // 0 none, 1 on the route, 2 off the route, 3 arrived
  std::int32_t manoeuvreEnd = -1;
  std::uint8_t hasLanes = 0;
  std::uint16_t laneCount = 0;              // valid entries of lanes

  GuidanceChangeSet changes;
  GuidanceNotice* currentNotice = nullptr;  // belongs to a rule
  Lockable* lock = nullptr;                 // recursive; given at wiring
  // The route follower's list of the current leg (not owned); the follower
  // clears it when it drops its lists, and switching guidance off clears it.
  RouteSegmentNameList* currentLegRecord = nullptr;
  RouteRequestStatusList statusList;
  MapFileInfoList mapFiles;
  MapFileInfoList mapFiles2;
  GpsFix position;                          // the last position as received
  GpsFix matchedPosition;
  TrafficMessageStore* trafficStore = nullptr;      // not owned
  RouteRequestManager* activeRequest = nullptr;     // the request running now; not owned
  std::int32_t activeRequestValue = 0;
  // The request whose route was last calculated and handed to guidance; set by the route request
  // manager with that success and cleared, like activeRequest, when the engine is torn down.
  RouteRequestManager* lastSuccessfulRequest = nullptr;
  MapPoint legPosition;                     // target of the current leg
  // Where the vehicle was when it reached the destination, and whether it is still there (near that
  // place, or parked a little further on); set with destinationReached.
  MapPoint arrivalPlace;
  std::uint8_t atArrivalPlace = 0;
  std::int32_t roadClassCurrent = 255;
  std::int32_t roadClassNext = 255;
  std::int32_t roadClassAfter = 255;
  // Display names (signs) and typed names of the current segment and of the next manoeuvre's
  // segment, copied from the route segments' name data.
  std::vector<GuidanceTextItem> displayNames;
  std::vector<GuidanceNameItem> typedNames;
  std::vector<GuidanceTextItem> displayNamesNext;
  std::vector<GuidanceNameItem> typedNamesNext;
  // Lane items (lane number, exit sector served, arrow kind); the first laneCount are valid. The
  // list never shrinks.
  std::vector<ManoeuvreLaneItem> lanes;
  std::int32_t updateDepth = 0;
  std::uint8_t laneExitBase = 0;
  std::uint8_t currentFlag80000 = 0;

 private:
  void NotifyListeners(GuidanceInfo* source, GuidanceChangeSet* changeSet);
  void SetStreetText(char* field, const char* text, std::uint8_t& flag);

  std::vector<Observer*> listeners_;  // in the order of adding
  // While listeners are being called: the next entry to call and the end of this round, both
  // moved by removals so that a listener may remove itself or another.
  bool notifying_ = false;
  std::size_t notifyNext_ = 0;
  std::size_t notifyEnd_ = 0;
  std::vector<std::unique_ptr<GuidanceLegItem>> legs;
  std::array<std::unique_ptr<RouteRequestStatus>, kStatusSlots> requestStatus;
};
