// The screens' read functions over the guidance snapshot, filled by the test writer as the engine
// fills it and read inside the snapshot's notification, as the screens read it. One row per read
// function (a second row where a function has a case of its own): what the writer set comes back
// under the screen's name, and the row's value is not what an untouched snapshot reads.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Observer.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "routing/RouteOptions.h"
#include "routing/follow/RouteSegmentName.h"
#include "routing/request/RouteRequestManager.h"
#include "support/SnapshotWriter.h"
#include "traffic/model/TrafficMessageStore.h"

using namespace screen_readings;

namespace {

// Objects the snapshot points at, named so that a failing row shows which one it got.
struct Targets {
  Targets() {
    // The mode is all that sets this request apart from A and B. The vehicle kind rows read it
    // through the snapshot and expect 2.
    bicycleRequest.options.naviMode = RouteOptions::kBicycle;
  }
  // Turns a pointer into a fixed name by comparing addresses, so that rows can expect plain text.
  // A pointer to something outside this struct gives "unknown", which no row expects.
  std::string Name(const void* p) const {
    if (p == nullptr) return "none";
    if (p == &requestA) return "request A";
    if (p == &requestB) return "request B";
    if (p == &bicycleRequest) return "bicycle request";
    if (p == &streetsA) return "streets A";
    if (p == &streetsB) return "streets B";
    if (p == &store) return "traffic store";
    return "unknown";
  }
  // The snapshot is given bare pointers to these objects, so a Targets must outlive the snapshot.
  // The test declares it first for that reason.
  RouteRequestManager requestA;
  RouteRequestManager requestB;
  RouteRequestManager bicycleRequest;
  RouteSegmentNameList streetsA;
  RouteSegmentNameList streetsB;
  TrafficMessageStore store;
};

template <typename T>
std::string Str(const T& value) {
  std::ostringstream os;
  // The unary plus promotes small integer types to int. Without it a std::int8_t of 12 would be
  // written as a control character and not as "12"; a bool comes out as 0 or 1.
  os << +value;
  return os.str();
}

// A std::string must not be built from a null pointer, so null gets a text of its own, which the
// row for a road number without its flag expects.
std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// The stream writes six significant digits, so rows use short values such as 53.5 and 13.25, which
// come out unchanged. The word "valid" depends on latitudeValid alone.
std::string FixText(const GpsFix& fix) {
  std::ostringstream os;
  os << fix.latitude << "," << fix.longitude << (fix.latitudeValid != 0 ? " valid" : "");
  return os.str();
}

// Writes number, class and display text of each item through the screens' own read functions, for
// example "B96/3/Stralsund;". Order counts, and an empty list gives an empty string.
std::string NumberItems(const std::vector<GuidanceNameItem>& items) {
  std::string out;
  for (const GuidanceNameItem& item : items) {
    out += std::string(GetNumberText(item)) + "/" + Str(GetNumberClass(item)) + "/" +
           Text(GetNumberDisplayText(item)) + ";";
  }
  return out;
}

// Reads the item fields directly, since these items are plain text and value: {"Lindenring", 4}
// becomes "Lindenring/4;".
std::string NameItems(const std::vector<GuidanceTextItem>& items) {
  std::string out;
  for (const GuidanceTextItem& item : items) out += item.text + "/" + Str(item.value) + ";";
  return out;
}

using Read = std::function<std::string(GuidanceInfo&, const GuidanceChangeSet&, const Targets&)>;

// One row of the table. set changes a default set of values before it is written, read runs inside
// the notification, and its text is compared with expected. Rows that leave out the last field
// also have to differ from what an untouched snapshot reads.
struct ReadingCase {
  const char* name;
  std::function<void(SnapshotValues&, Targets&)> set;
  Read read;
  std::string expected;
  // Set to false for rows about an absent or refused value, such as "none" or "0", because there
  // the expected text is the default as well.
  bool differsFromUntouched = true;  // false where the row's value is also the untouched one
};

// Reads inside every notification, on the writer's thread with the lock held.
class ReadingListener : public Observer {
 public:
  // Takes over the read function but keeps only a reference to the targets, so they must live as
  // long as the listener.
  ReadingListener(Read r, const Targets& t) : read(std::move(r)), targets(t) {}
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
    if (source == nullptr || changes == nullptr) return;
    // Each notification overwrites the text, so last shows the latest write. The change set is
    // used here, during the call, because the change rows read their flags from it.
    last = read(*source, *changes, targets);
  }
  Read read;
  const Targets& targets;
  std::string last;
};

// Variadic: braced lists in the arguments hold commas.
#define FLAG(...) [](GuidanceInfo& i, const GuidanceChangeSet& c, const Targets& t) -> std::string { \
    (void)i; (void)c; (void)t; return Str(__VA_ARGS__); }
// Passes on an expression that already gives text; the fixed return type also turns a string
// literal into a std::string. The voids silence warnings for parameters a row does not use.
#define READ(...) [](GuidanceInfo& i, const GuidanceChangeSet& c, const Targets& t) -> std::string { \
    (void)i; (void)c; (void)t; return __VA_ARGS__; }
// Several statements go in with semicolons between them; the macro adds the last one. The targets
// are there for rows that store a pointer, such as &t.streetsA.
#define SET(...) [](SnapshotValues& v, Targets& t) { (void)t; __VA_ARGS__; }

// Builds the whole table anew. Rows do not depend on each other's order, because the test gives
// each one its own snapshot. Where two fields are easily swapped, a row sets both to different
// values, as with the side road patterns 0x40 and 0x80, so reading the wrong one fails.
std::vector<ReadingCase> Cases() {
  return {
      // Route and guidance state.
      {"IsRouteActive", SET(v.guidanceRunning = 1), FLAG(IsRouteActive(i)), "1"},
      {"IsOnRoute", SET(v.guidanceRunning = 1), FLAG(IsOnRoute(i)), "1"},
      {"IsGuidanceActive", SET(v.hasRoute = 1), FLAG(IsGuidanceActive(i)), "1"},
      {"IsRoutePresent", SET(v.hasRoute = 1), FLAG(IsRoutePresent(i)), "1"},
      {"IsRouteValid", SET(v.hasRoute = 1), FLAG(IsRouteValid(i)), "1"},
      // Arrival.
      {"IsStopReached", SET(v.legFinished = 1), FLAG(IsStopReached(i)), "1"},
      {"IsArrival", SET(v.waypointReached = 1), FLAG(IsArrival(i)), "1"},
      {"IsArrived", SET(v.waypointReached = 1), FLAG(IsArrived(i)), "1"},
      {"IsPositionValid", SET(v.positionValid = 1), FLAG(IsPositionValid(i)), "1"},
      {"IsAtDestination", SET(v.destinationReached = 1), FLAG(IsAtDestination(i)), "1"},
      {"IsInDestinationArea", SET(v.onLastSegment = 1), FLAG(IsInDestinationArea(i)), "1"},
      {"IsLegEndNext", SET(v.manoeuvreFamily = 5), FLAG(IsLegEndNext(i)), "1"},
      {"IsLegEndNext at a junction", SET(v.manoeuvreFamily = 1), FLAG(IsLegEndNext(i)), "0", false},
      // Off the route.
      {"IsOffRoute", SET(v.approaching = 1), FLAG(IsOffRoute(i)), "1"},
      {"IsRouteUpdateOffered", SET(v.approachSignal = 1), FLAG(IsRouteUpdateOffered(i)), "1"},
      // Distances.
      {"GetDistanceToManoeuvre", SET(v.manoeuvreDistance = 350; v.manoeuvreDistanceValid = 1),
       READ(testing::PrintToString(GetDistanceToManoeuvre(i))), "350 m"},
      {"GetDistanceToManoeuvre not valid", SET(v.manoeuvreDistance = 350),
       READ(testing::PrintToString(GetDistanceToManoeuvre(i))), "350 m (not valid)"},
      {"GetDistanceToRoute", SET(v.targetDistance = 230; v.targetDistanceValid = 1),
       READ(testing::PrintToString(GetDistanceToRoute(i))), "230 m"},
      {"GetDistanceToDestination", SET(v.targetDistance = 1900; v.targetDistanceValid = 1),
       READ(testing::PrintToString(GetDistanceToDestination(i))), "1900 m"},
      {"GetLegRemainingDistance", SET(v.remainingDistance = 4200), FLAG(GetLegRemainingDistance(i)), "4200"},
      // Positions.
      {"GetRawFix", SET(v.position.latitude = 53.5; v.position.longitude = 13.25; v.position.latitudeValid = 1),
       READ(FixText(GetRawFix(i))), "53.5,13.25 valid"},
      {"GetDisplayedFix", SET(v.matchedPosition.latitude = 53.75; v.matchedPosition.longitude = 13.5),
       READ(FixText(GetDisplayedFix(i))), "53.75,13.5"},
      {"GetDestinationPoint", SET(v.legPosition = MapPoint(1200, 3400); v.legPositionValid = 1), READ([&] {
         // The inner lambda is called on the spot, so capturing i by reference is harmless. The
         // point counts only if the function returns true; here legPositionValid is set and the
         // text is "1200,3400".
         MapPoint p;
         return GetDestinationPoint(i, p) ? Str(p.x) + "," + Str(p.y) : std::string("none");
       }()),
       "1200,3400"},
      {"GetDestinationPoint not valid", SET(v.legPosition = MapPoint(1200, 3400)), READ([&] {
         // The same point without its valid flag: the coordinates are in the snapshot, but the
         // function must refuse them. An untouched snapshot refuses too, hence the false at the
         // end of the row.
         MapPoint p;
         return GetDestinationPoint(i, p) ? Str(p.x) + "," + Str(p.y) : std::string("none");
       }()),
       "none", false},
      // The next manoeuvre.
      {"GetManoeuvreKind", SET(v.manoeuvreFamily = 2), FLAG(GetManoeuvreKind(i)), "2"},
      {"GetExitLeg", SET(v.manoeuvreExit = 12), FLAG(GetExitLeg(i)), "12"},
      {"GetLegMask", SET(v.manoeuvreArms = 0x1101), FLAG(GetLegMask(i)), "4353"},
      {"GetDirectionCode", SET(v.manoeuvreSide = 5), FLAG(GetDirectionCode(i)), "5"},
      {"GetTravelDirection", SET(v.routeDirection = 45), FLAG(GetTravelDirection(i)), "45"},
      {"GetDestinationAngle", SET(v.targetDirection = 270), FLAG(GetDestinationAngle(i)), "270"},
      {"GetAnnouncementStage", SET(v.announcementStage = 2), FLAG(GetAnnouncementStage(i)), "2"},
      {"GetManoeuvreDisplayRange", SET(v.announcementRange = 800), FLAG(GetManoeuvreDisplayRange(i)), "800"},
      // Side A is the right: each side reads its own pattern.
      {"GetSideStreetBitsLeft", SET(v.sideRoadPatternA = 0x40; v.sideRoadPatternB = 0x80),
       FLAG(GetSideStreetBitsLeft(i)), "128"},
      {"GetSideStreetBitsRight", SET(v.sideRoadPatternA = 0x40; v.sideRoadPatternB = 0x80),
       FLAG(GetSideStreetBitsRight(i)), "64"},
      // Roads.
      {"GetRoadClassCurrent", SET(v.roadClassCurrent = 1; v.roadClassNext = 2; v.roadClassAfter = 3),
       FLAG(GetRoadClassCurrent(i)), "1"},
      {"GetRoadClassNext", SET(v.roadClassCurrent = 1; v.roadClassNext = 2; v.roadClassAfter = 3),
       FLAG(GetRoadClassNext(i)), "2"},
      {"GetRoadClassAfter", SET(v.roadClassCurrent = 1; v.roadClassNext = 2; v.roadClassAfter = 3),
       FLAG(GetRoadClassAfter(i)), "3"},
      {"GetSpeedLimit", SET(v.speedLimit = 50), FLAG(GetSpeedLimit(i)), "50"},
      {"GetCountryCode", SET(v.countryCode = 49), FLAG(GetCountryCode(i)), "49"},
      {"GetCurrentStreetText", SET(v.currentStreetName = "Friedrich-Engels-Ring"), READ(Text(GetCurrentStreetText(i))),
       "Friedrich-Engels-Ring"},
      {"GetNextStreetText", SET(v.nextStreetName = "Neustrelitzer Strasse"), READ(Text(GetNextStreetText(i))),
       "Neustrelitzer Strasse"},
      {"GetDirectionText", SET(v.nextDirectionText = "Penzlin"), READ(Text(GetDirectionText(i))), "Penzlin"},
      {"GetCurrentRoadNameItems", SET(v.displayNames = {{"Lindenring", 4}}; v.displayNamesNext = {{"Ring", 5}}),
       READ(NameItems(GetCurrentRoadNameItems(i))), "Lindenring/4;"},
      {"GetNextRoadNameItems", SET(v.displayNames = {{"Lindenring", 4}}; v.displayNamesNext = {{"Ring", 5}}),
       READ(NameItems(GetNextRoadNameItems(i))), "Ring/5;"},
      // A number item without a display text takes its number as display text when copied in.
      {"GetCurrentRoadNumberItems", SET(v.typedNames = {{"B96", 3, "Stralsund", 1}, {"E251", 7, "", 0}}),
       READ(NumberItems(GetCurrentRoadNumberItems(i))), "B96/3/Stralsund;E251/7/E251;"},
      {"GetNextRoadNumberItems", SET(v.typedNamesNext = {{"B104", 3, "Malchin", 0}}),
       READ(NumberItems(GetNextRoadNumberItems(i))), "B104/3/Malchin;"},
      {"GetNextRoadNumber", SET(v.typedNamesNext = {{"B104", 3, "Malchin", 1}}), READ([&] {
         // Starts at 0 so that the 3 in the expected text can only have been put there by the
         // call.
         std::uint8_t roadClass = 0;
         const char* number = GetNextRoadNumber(i, &roadClass);
         return Text(number) + " class " + Str(roadClass);
       }()),
       "B104 class 3"},
      {"GetNextRoadNumber without its flag", SET(v.typedNamesNext = {{"B104", 3, "Malchin", 0}}), READ([&] {
         // The same item as in the row above, except that its last field is 0. Then the number is
         // null, and the class must not come out as 3 either.
         std::uint8_t roadClass = 0;
         const char* number = GetNextRoadNumber(i, &roadClass);
         return Text(number) + " class " + Str(roadClass);
       }()),
       "(null) class 0", false},
      // Lanes.
      {"HasLaneInformation", SET(v.hasLanes = 1), FLAG(HasLaneInformation(i)), "1"},
      {"GetLaneCount", SET(v.lanes = {{1, 8, 0}, {2, 12, 1}, {3, 12, 1}}), FLAG(GetLaneCount(i)), "3"},
      {"GetLaneItem", SET(v.lanes = {{1, 8, 0}, {2, 12, 1}, {3, 12, 1}}), READ([&] {
         // The index counts from zero: 1 is the second entry, {2, 12, 1}, shown as lane, arm and
         // arrow. In the row after this one the list has a single entry, so the same index gives
         // null.
         const ManoeuvreLaneItem* lane = GetLaneItem(i, 1);
         return lane != nullptr ? Str(lane->lane) + "/" + Str(lane->arm) + "/" + Str(lane->arrow) : "none";
       }()),
       "2/12/1"},
      {"GetLaneItem beyond the count", SET(v.lanes = {{1, 8, 0}}), READ(GetLaneItem(i, 1) != nullptr ? "lane" : "none"),
       "none", false},
      {"GetRecommendedLaneDirection", SET(v.laneExitBase = 12), FLAG(GetRecommendedLaneDirection(i)), "12"},
      // Legs.
      {"GetCurrentLeg", SET(v.currentLeg = 1), FLAG(GetCurrentLeg(i)), "1"},
      {"GetLegItemCount", SET(v.legs.resize(2)), FLAG(GetLegItemCount(i)), "2"},
      {"GetLegItem", SET(v.legs.resize(2); v.legs[1].distance = 5300; v.legs[1].time = 9), READ([&] {
         // Leg 0 is left at its defaults, so reading the wrong leg would not give 5300 m and 9
         // min.
         const GuidanceLegItem* leg = GetLegItem(i, 1);
         return leg != nullptr ? Str(leg->distance) + " m " + Str(leg->time) + " min" : "none";
       }()),
       "5300 m 9 min"},
      {"GetLegStreetList", SET(v.legs.resize(2); v.legs[0].record = &t.streetsA; v.legs[1].record = &t.streetsB),
       READ(t.Name(GetLegStreetList(i, 1))), "streets B"},
      {"GetCurrentLegStreetList", SET(v.currentLegRecord = &t.streetsA), READ(t.Name(GetCurrentLegStreetList(i))),
       "streets A"},
      // Traffic and requests.
      {"GetTrafficStore", SET(v.trafficStore = &t.store), READ(t.Name(GetTrafficStore(i))), "traffic store"},
      {"GetRequestInProgress", SET(v.activeRequest = &t.requestA), READ(t.Name(GetRequestInProgress(i))),
       "request A"},
      // The active request of the screens is the followed one, not the one in progress.
      {"GetActiveRouteRequest", SET(v.hasRoute = 1; v.activeRequest = &t.requestA; v.lastSuccessfulRequest = &t.requestB),
       READ(t.Name(GetActiveRouteRequest(i))), "request B"},
      {"GetActiveRouteRequest once the route is cleared", SET(v.lastSuccessfulRequest = &t.requestB),
       READ(t.Name(GetActiveRouteRequest(i))), "none", false},
      {"IsRouteCalculating", SET(v.statuses = {{4, RouteRequestManager::kRunning, RouteRequestManager::kCalculating}}),
       FLAG(IsRouteCalculating(i, 4)), "1"},
      {"IsRouteCalculating while resolving",
       SET(v.statuses = {{4, RouteRequestManager::kRunning, RouteRequestManager::kResolving}}),
       FLAG(IsRouteCalculating(i, 4)), "0", false},
      {"IsRouteCalculating of a failed request",
       SET(v.statuses = {{4, RouteRequestManager::kFailed, RouteRequestManager::kNoStep, 0, 211}}),
       FLAG(IsRouteCalculating(i, 4)), "0", false},
      {"GetCalculationProgress", SET(v.statuses = {{4, RouteRequestManager::kRunning, RouteRequestManager::kCalculating, 40}}),
       FLAG(GetCalculationProgress(i, 4)), "40"},
      // Values without a field.
      {"GetVehicleKind", SET(v.hasRoute = 1; v.lastSuccessfulRequest = &t.bicycleRequest), FLAG(GetVehicleKind(i)), "2"},
      {"GetVehicleKind without a route", SET(v.lastSuccessfulRequest = &t.bicycleRequest), FLAG(GetVehicleKind(i)), "0",
       false},
      {"GetRouteSuppress", SET(v.hasRoute = 1), FLAG(GetRouteSuppress(i)), "0", false},
      // Change flags.
      {"ActiveRouteChanged", SET(v.followedRouteId = 7), FLAG(ActiveRouteChanged(c)), "1"},
      {"RouteReferenceChanged", SET(v.newRouteTaken = 1), FLAG(RouteReferenceChanged(c)), "1"},
      {"NextManoeuvreChanged", SET(v.manoeuvreIndex = 4), FLAG(NextManoeuvreChanged(c)), "1"},
      {"LegMaskChanged", SET(v.manoeuvreArms = 257), FLAG(LegMaskChanged(c)), "1"},
      {"RequestStatusChanged", SET(v.statuses = {{4, RouteRequestManager::kRunning}}), FLAG(RequestStatusChanged(c)), "1"},
      {"RequestDestinationsChanged", SET(v.statuses = {{4, RouteRequestManager::kCandidates}}; v.statuses[0].destinationsChanged = 1),
       FLAG(RequestDestinationsChanged(c)), "1"},
      {"GetChangedStatusSlot", SET(v.statuses = {{6, RouteRequestManager::kRunning}}), FLAG(GetChangedStatusSlot(c)), "6"},
      {"OffRouteChanged", SET(v.approaching = 1), FLAG(OffRouteChanged(c)), "1"},
      {"ManoeuvreDistanceChanged", SET(v.manoeuvreDistance = 90), FLAG(ManoeuvreDistanceChanged(c)), "1"},
      {"DestinationDistanceChanged", SET(v.targetDistance = 90), FLAG(DestinationDistanceChanged(c)), "1"},
      {"LegRemainingDistanceChanged", SET(v.remainingDistance = 900), FLAG(LegRemainingDistanceChanged(c)), "1"},
      {"LegStreetsChanged", SET(v.legs.resize(1)), FLAG(LegStreetsChanged(c)), "1"},
      {"GetTrafficChangeValue", SET(v.trafficStore = &t.store; v.trafficValue = 3), FLAG(GetTrafficChangeValue(c)), "3"},
  };
}

#undef FLAG
#undef READ
#undef SET

}  // namespace

// Runs each row through two writes on a snapshot of its own: first the defaults, then the defaults
// with the row's change. The second reading must match the row, and for most rows it must also
// differ from the first.
TEST(ScreenReadings, EachReadFunctionGivesBackWhatTheWriterSet) {
  for (const ReadingCase& row : Cases()) {
    SCOPED_TRACE(row.name);
    // Targets come first and are destroyed last, since the snapshot may still hold pointers to
    // them. The writer is declared last, so it is gone before the listener and the snapshot it
    // works on.
    Targets targets;
    GuidanceInfo info;
    ReadingListener listener(row.read, targets);
    info.AddListener(&listener);
    SnapshotWriter writer(info);

    // The first write sets the base for the second. The change rows need it: their flags then
    // stand for the row's own field and not for the first filling of the snapshot.
    writer.Write(SnapshotValues());
    const std::string untouched = listener.last;
    SnapshotValues values;
    // Starts again from default values, so a row changes only the fields it names.
    row.set(values, targets);
    writer.Write(values);
    // The listener runs on the writer's thread and last is read here without a lock. That is sound
    // only while Write returns after the notification has ended.
    EXPECT_EQ(listener.last, row.expected);
    // Guards against a row that would pass without its value reaching the snapshot. If a new row
    // expects the default text, it has to say so with false, or it fails here.
    if (row.differsFromUntouched) {
      EXPECT_NE(untouched, row.expected) << "the row does not show the value";
    }
    // The listener is declared after info and is destroyed before it, so it must be taken off the
    // list first.
    info.RemoveListener(&listener);
  }
}

// The route geometry has no flag of its own: the flag that comes with the route's size and revision
// also comes with every step of the vehicle along the route.
TEST(ScreenReadings, OnlyANewRouteSizeOrRevisionIsARouteGeometryChange) {
  GuidanceInfo info;
  struct GeometryListener : Observer {
    void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
      if (source == nullptr || changes == nullptr) return;
      positionFlag = changes->routePositionChanged != 0;
      // Changed gets the current snapshot only and compares it with what the look kept from the
      // call before. It has to be asked in each notification: a skipped call would move the change
      // to a later one.
      geometry = look.Changed(*source);
      // Kept so that the test can compare the calling thread with the writer's worker.
      thread = std::this_thread::get_id();
    }
    // Lives in the listener, not in Update, because it must remember the route from one
    // notification to the next.
    RouteGeometryLook look;
    // Both results are overwritten at each notification and are not cleared between steps by the
    // test.
    bool positionFlag = false;
    bool geometry = false;
    std::thread::id thread;
  } listener;
  info.AddListener(&listener);
  SnapshotWriter writer(info);

  SnapshotValues v;
  writer.Write(v);
  EXPECT_FALSE(listener.geometry) << "an untouched snapshot has no route to change";
  EXPECT_EQ(listener.thread, writer.WorkerId()) << "listeners run on the writer's thread";

  // A step changes the values left by the step before it, and states both flags expected after the
  // write: the snapshot's position flag and the answer of the geometry look.
  struct Step {
    const char* what;
    std::function<void(SnapshotValues&)> change;
    bool positionFlag;
    bool geometry;
  };
  // The order matters, because each row is judged against the one before. "The same revision
  // again" still has revision 2 and moves only the vehicle, so the position flag is set and the
  // geometry is unchanged. The last row shows that losing the route counts as a geometry change as
  // well.
  const Step steps[] = {
      {"a route", [](SnapshotValues& s) { s.segmentCount = 40; s.routeRevision = 1; s.currentSegmentIndex = 0; s.manoeuvreIndex = 3; }, true, true},
      {"nothing", [](SnapshotValues&) {}, false, false},
      {"the next segment", [](SnapshotValues& s) { s.currentSegmentIndex = 1; }, true, false},
      {"the next manoeuvre", [](SnapshotValues& s) { s.manoeuvreIndex = 7; }, true, false},
      {"both indexes", [](SnapshotValues& s) { s.currentSegmentIndex = 4; s.manoeuvreIndex = 9; }, true, false},
      {"a new revision", [](SnapshotValues& s) { s.routeRevision = 2; }, true, true},
      {"the same revision again", [](SnapshotValues& s) { s.currentSegmentIndex = 5; }, true, false},
      {"a new size", [](SnapshotValues& s) { s.segmentCount = 38; }, true, true},
      {"no route", [](SnapshotValues& s) { s.segmentCount = 0; s.routeRevision = -1; s.currentSegmentIndex = -1; }, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // v is never reset, so the changes add up: after "a new size" it holds 38 segments together
    // with revision 2 from two steps earlier.
    step.change(v);
    writer.Write(v);
    // The step "nothing" expects false after "a route" left true, so a write that changes no value
    // must still reach the listener; otherwise the old result would stand and fail here.
    EXPECT_EQ(listener.positionFlag, step.positionFlag);
    EXPECT_EQ(listener.geometry, step.geometry);
  }
  // Taken off before the scope ends, for the listener is destroyed before info.
  info.RemoveListener(&listener);
}

