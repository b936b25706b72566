// A whole navigation engine driven like the program drives it, without a screen: a private device
// root with the map region file in the program's map folder, the program's host services
// (NavEngineHost) on a test clock, the engine made by CreateNavEngine, a route requested through
// the engine's route request manager, and a recorded drive handed in fix by fix through the
// host's position feed. The fixes' times move the clock; after each fix the session waits until
// every engine worker is idle, so a replay is the same on every run.
//
// After each fix the session reads the guidance snapshot into a DriveStep; a listener of the
// snapshot collects every notice posted for the voice output and every route taken after a
// recalculation, with the fix during which it happened. The session's thread is the program's
// user-interface thread: once the engine is idle it runs the calls the engine posted to it (the
// traffic watchers' deliveries, reroute requests) and waits again. The radio traffic source is
// bound as the host binds it, and its input is there for a receiver.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "tools/drivelog/DriveTrack.h"

class IconRegistry;
class NavEngine;
class PoiTypeCatalog;
class PositionListener;
class PositionRecord;
class RouteOptions;
class TmcInput;
class TtiEventCatalog;

// A row of the route list as the screen shows it: the road and the metres still to drive on it.
struct DriveRouteRow {
  std::string road;   // the entry's sign text ("***" where the country changes; device text)
  int metres = 0;
  int country = 0;
};

// The guidance state after one fix.
struct DriveStep {
  std::size_t index = 0;       // sequence number of the fix handed in (as the replay numbers them)
  std::int64_t timeMs = 0;     // the fix's time
  GeoCoord position;           // the fix
  double speedKmh = 0.0;
  bool reachedEngine = false;  // the fix passed the engine's filters and reached its listeners
  int followState = 0;         // 0 none, 1 on the route, 2 off the route, 3 arrived or not following
  std::string road;            // the road the vehicle is matched to (empty when none)
  int manoeuvreIndex = -1;     // segment of the next manoeuvre on the route (-1 none)
  int manoeuvreDistance = -1;  // metres to it as the screens show it (-1 unknown)
  int manoeuvreMetres = -1;    // metres along the route to it (-1 unknown)
  int manoeuvreFamily = 0;     // 1 junction, 2 and 3 roundabout, ...
  int manoeuvreExit = 0;       // exit sector 0-15 (8 straight on)
  std::string nextRoad;        // road after the next manoeuvre
  int remainingDistance = -1;  // metres to the end of the leg
  int remainingMinutes = -1;
  int routeId = -1;            // the route followed (0 none)
  bool destinationReached = false;
  int requestState = 0;        // the route request's status: state and step
  int requestStep = 0;
  std::vector<DriveRouteRow> routeList;  // the current leg's rows (only while the list is shown)
  // The legs of a route through stop-overs: the leg driven, and each leg's distance as the screens
  // read it (-1 without a route, -2 for a leg already passed).
  int legCount = 0;
  int currentLeg = -1;
  std::vector<int> legDistances;
  int totalRemainingDistance = -1;  // the route's, to its destination, as the map shows it
  int totalRemainingMinutes = -1;
};

std::ostream& operator<<(std::ostream& os, const DriveStep& s);

// A notice of the guidance snapshot, as the voice output would have taken it.
struct DriveNotice {
  std::size_t index = 0;  // sequence number of the fix during which it was posted
  std::int64_t timeMs = 0;
  int kind = 0;     // manoeuvre code, 26/27 leg finished, 32 follow the road
  int subCode = 0;  // the phrase
  int type = 0;     // 1-5 manoeuvre family, 6 approach, 7 waypoint, 8-12 route, 13-15 traffic, 17 speed
  int stage = 0;    // announcement stage of the snapshot: 1 first, 2 second, 3 last
  int manoeuvreIndex = -1;
  int manoeuvreDistance = -1;  // the distance the screens show
  int metres = -1;             // the distance along the route to the manoeuvre (-1 unknown)
  double speedKmh = 0.0;       // the speed of the fix that made the notice
  int distanceKm = 0;
  std::string road;  // the notice's road name or signpost text
  int followUpKind = -1;  // the manoeuvre after this one, said in the same breath (-1 none)
};

std::ostream& operator<<(std::ostream& os, const DriveNotice& n);

// A link of the followed route ahead of the vehicle, with its distance from the vehicle.
struct DriveRouteLink {
  std::uint32_t link = 0;  // directed link id (bit 27: direction of travel)
  double metres = 0.0;     // from the vehicle's place on the route to the start of the link
};

// A stop-over or the destination reached: the update that finished a leg.
struct DriveStop {
  std::size_t index = 0;  // sequence number of the fix during which the leg was finished
  std::int64_t timeMs = 0;
  int leg = -1;           // the leg finished
  bool last = false;      // the destination
};

std::ostream& operator<<(std::ostream& os, const DriveStop& s);

// A route taken by the follower after an accepted recalculation.
struct DriveReroute {
  std::size_t index = 0;
  std::int64_t timeMs = 0;
  int routeId = 0;
};

std::ostream& operator<<(std::ostream& os, const DriveReroute& r);

// A segment of the followed route as a drive along it needs it: its shape in driving order, its
// road and whether a manoeuvre is announced where it ends.
struct DriveRouteSegment {
  int index = 0;
  std::vector<GeoCoord> points;
  double startMetres = 0.0;  // along the route (from the first point of segment 0) to its first point
  double endMetres = 0.0;    // ... to its last point
  int roadClass = 7;         // 0 motorway ... 6 the smallest road, 7 none
  bool named = false;        // its names were loaded
  bool junctionPart = false; // a link inside a junction of several nodes (passed over to the road after it)
  std::string name;          // its own name, else its sign's, as the map holds it (device text; empty when none)
};

// The route the follower follows, whole.
struct DriveRoute {
  int routeId = 0;
  bool complete = false;  // the route reaches its destination (else it was still being built)
  std::vector<DriveRouteSegment> segments;
  double Metres() const { return segments.empty() ? 0.0 : segments.back().endMetres; }
};

// A manoeuvre of a followed route, as the route held it (the guidance writes them into the route a
// few at a time, ahead of the vehicle).
struct DriveManoeuvre {
  int routeId = 0;
  int segment = 0;          // the segment at whose end it lies
  int family = 0;           // junction kind: 1 junction, 2 and 3 roundabout, 16 roundabout exit
  int exit = 0;             // exit sector 0-15 (8 straight on)
  bool inJunction = false;  // a junction-interior segment: the manoeuvre lies at its start
  std::size_t firstSeen = 0;  // the fix after which the route first held it
};

// Where the session hands each fix instead of the host's position feed (a chain in front of the
// engine, as the program's position manager is), and what runs once the engine is idle after it.
class DrivePositionInput {
 public:
  virtual ~DrivePositionInput() = default;
  // The record the session made of the fix; it must reach the host's feed
  // (DriveSession::GetHostPositionFeed).
  virtual void Deliver(const DriveFix& fix, const PositionRecord& record) = 0;
  virtual void AfterFix(const DriveFix& fix) = 0;
};

class DriveSession {
 public:
  // Real-time limit of one wait for the engine's workers.
  static constexpr std::uint32_t kIdleTimeoutMs = 60000;

  DriveSession();
  ~DriveSession();
  DriveSession(const DriveSession&) = delete;
  DriveSession& operator=(const DriveSession&) = delete;

  // The map: a map region file (*.psf), or an OpenStreetMap extract that the map compiler turns
  // into one. cacheFile (optional) keeps the compiled extract: it is used again while it is newer
  // than both the extract and the running program (whose map compiler made it).
  bool OpenMap(const std::string& path, const std::string& cacheFile = std::string());
  // The catalogue of traffic event types the engine gets (the program's map view brings one; none
  // by default). Set before Start.
  void SetTrafficEvents(TtiEventCatalog* catalog) { trafficEvents_ = catalog; }
  // The icon registry the engine's renderers draw the event types' icons from (none by default).
  // Set before Start; it must outlive the engine.
  void SetIcons(IconRegistry* icons) { icons_ = icons; }
  // The POI types the engine's POI and map item layers show (the program's map view brings them;
  // none by default, and then neither layer draws). Set before Start; it must outlive the engine.
  void SetPoiTypes(PoiTypeCatalog* types) { poiTypes_ = types; }
  // Makes the device root, the host and the engine and binds the radio traffic source. False when
  // the engine cannot be made.
  bool Start();
  // A route to the destination through the route request manager (the route over a destination
  // list, confirmed at once); waits until the destination is resolved. The route itself is
  // calculated once a fix has put the vehicle on a road.
  bool RequestRoute(const GeoCoord& destination);
  bool RequestRoute(const GeoCoord& destination, const RouteOptions& options);
  // A route through stop-overs: one leg to each destination in turn.
  bool RequestRoute(const std::vector<GeoCoord>& destinations, const RouteOptions& options);
  // Hands one fix to the engine through the host's position feed (the clock first moves to the
  // fix's time) and waits until the engine is idle; index is the fix's sequence number, which the
  // recorded step, notices and reroutes carry. False when the engine did not become idle.
  bool Feed(const DriveFix& fix, std::size_t index);
  // The shape of the followed route ahead of the vehicle's place on it, at most about `metres`
  // long; empty without a route.
  std::vector<GeoCoord> RouteAhead(double metres);
  // The links of the followed route from the one under the vehicle on, as long as they start
  // within `metres`; empty without a route.
  std::vector<DriveRouteLink> RouteLinksAhead(double metres);
  // The followed route whole, with the names of every segment (asked for and waited for); an
  // empty route without one.
  DriveRoute FollowedRoute();
  // Every manoeuvre that a followed route held after a fix, in the order they appeared (a route
  // is read after every fix from the vehicle's segment on).
  const std::vector<DriveManoeuvre>& Manoeuvres() const { return manoeuvres_; }
  // The host's TMC input (forwarded to the engine's radio source while the engine runs), for a
  // receiver on the session's thread; null before Start.
  TmcInput* GetTmcInput();
  // Runs the calls posted to the user-interface thread and waits until the engine is idle, until
  // none are left. False when the engine did not become idle.
  bool Settle();
  // The route list screen is open (or closed): the engine keeps the lists of roads, and every step
  // records the current leg's rows. Call after Start.
  void ShowRouteList(bool shown);
  // Ends the engine; the session keeps what it recorded.
  void Stop();
  // Fixes go to the input (null: straight to the host's feed). Not owned; set after Start.
  void SetPositionInput(DrivePositionInput* input) { input_ = input; }
  // The host's position feed of the engine; null before Start.
  PositionListener* GetHostPositionFeed();

  NavEngine* GetEngine() const;
  const std::vector<DriveStep>& Steps() const { return steps_; }
  std::vector<DriveNotice> Notices() const;
  std::vector<DriveReroute> Reroutes() const;
  // Every leg finished, in order.
  std::vector<DriveStop> Stops() const;
  const std::string& MapFile() const { return mapFile_; }
  const std::string& Error() const { return error_; }

 private:
  struct Parts;
  class SnapshotTap;

  DriveStep ReadSnapshot(const DriveFix& fix, std::size_t index, bool reached);
  void NoteManoeuvres(std::size_t index);

  std::unique_ptr<Parts> parts_;
  DrivePositionInput* input_ = nullptr;
  TtiEventCatalog* trafficEvents_ = nullptr;
  IconRegistry* icons_ = nullptr;
  PoiTypeCatalog* poiTypes_ = nullptr;
  std::string mapFile_;
  std::vector<std::uint8_t> mapBytes_;
  std::vector<DriveStep> steps_;
  std::vector<DriveNotice> keptNotices_;
  std::vector<DriveReroute> keptReroutes_;
  std::vector<DriveStop> keptStops_;
  std::vector<DriveManoeuvre> manoeuvres_;
  std::string error_;
};
