/*
 * Runs a complete navigation engine in the calling process and drives it with position fixes.
 * Calls go in order: OpenMap loads the map's bytes, Start writes them into a simulated device root
 * and builds host and engine around them, RequestRoute asks for a route, and Feed hands in the
 * fixes one by one. Feed moves the simulated clock, waits until the engine has finished its work
 * and only then copies the guidance snapshot, so a step shows the engine's answer to its own fix.
 * Meanwhile a listener on the engine's threads collects notices, reroutes and stops; Stop keeps
 * these before it takes the engine down.
 */
#include "tools/drivelog/DriveSession.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>

#include "app/NavEngineHost.h"
#include "app/PositionRecord.h"
#include "app/SettingsStoreAccess.h"
#include "engine/NavEngineParams.h"
#include "engine/Observer.h"
#include "engine/ScopedLock.h"
#include "engine/TmcInput.h"
#include "engine/map/MapFileHeader.h"
#include "engine/map/MapIndexPage.h"
#include "navengine/NavEngine.h"
#include "navengine/NavEngineFactory.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "guidance/RouteRequestStatus.h"
#include "guidance/ScreenReadings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "routing/DestinationList.h"
#include "routing/Route.h"
#include "routing/RouteSegment.h"
#include "routing/follow/RouteFollower.h"
#include "routing/follow/RouteSegmentName.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "tools/drivelog/IdleWatchWorkers.h"
#include "tools/mapc/MapCompiler.h"

namespace {

// Paths on the simulated device, not on the machine: a plain file stream needs ce::MapDevicePath
// first, as in Start.
constexpr char16_t kProgramFolder[] = u"\\Nav\\";
constexpr char16_t kMapFolder[] = u"\\Nav\\MapRegions";
constexpr char16_t kMapFile[] = u"\\Nav\\MapRegions\\Drive.psf";
constexpr char16_t kSettingsFile[] = u"\\Nav\\Velomar.reg";
// Fix times are cut by this to the time of day, see Feed.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// The size is compared first, as the subtraction would wrap round for a text shorter than the
// ending. For "a.psf" and ".psf" the comparison starts at 5 - 4 = 1.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Replaces whatever bytes held. An empty file counts as a failure like a missing one, so an empty
// cache leads to a new compilation.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

// The cache is good while it is newer than its extract and than the program that compiled it.
bool CacheIsFresh(const std::string& cache, const std::string& extract) {
  // The overloads with an error code do not throw: a file that is missing or cannot be queried
  // just makes the cache stale. So do equal times, since file times may be too coarse to tell
  // which came first.
  std::error_code error;
  const auto cacheTime = std::filesystem::last_write_time(cache, error);
  if (error) return false;
  const auto extractTime = std::filesystem::last_write_time(extract, error);
  if (error || extractTime >= cacheTime) return false;
  // On Linux this link leads to the running executable, so a rebuilt program, whose map compiler
  // may have changed, does not reuse maps of an earlier build.
  const auto programTime = std::filesystem::last_write_time("/proc/self/exe", error);
  return !error && programTime < cacheTime;
}

// Makes a copy of its own, so the text can still be used after the snapshot's lock is released.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

// One line for logs and failed checks. A manoeuvre distance of -1 means that none was valid, not
// that the manoeuvre is reached.
std::ostream& operator<<(std::ostream& os, const DriveStep& s) {
  return os << "step{#" << s.index << " " << s.timeMs << " ms follow " << s.followState << " road '" << s.road
            << "' manoeuvre " << s.manoeuvreIndex << " at " << s.manoeuvreDistance << " m family "
            << s.manoeuvreFamily << " exit " << s.manoeuvreExit << " onto '" << s.nextRoad << "' remaining " << s.remainingDistance
            << " m " << s.remainingMinutes << " min route " << s.routeId << (s.destinationReached ? " arrived" : "") << " request "
            << s.requestState << "/" << s.requestStep << "}";
}

std::ostream& operator<<(std::ostream& os, const DriveNotice& n) {
  return os << "notice{#" << n.index << " kind " << n.kind << " sub " << n.subCode << " type " << n.type
            << " stage " << n.stage << " manoeuvre " << n.manoeuvreIndex << " at " << n.manoeuvreDistance
            << " m (" << n.metres << " m at " << n.speedKmh << " km/h) '" << n.road << "'}";
}

std::ostream& operator<<(std::ostream& os, const DriveStop& s) {
  return os << "stop{#" << s.index << " leg " << s.leg << (s.last ? " destination" : "") << "}";
}

std::ostream& operator<<(std::ostream& os, const DriveReroute& r) {
  return os << "reroute{#" << r.index << " route " << r.routeId << "}";
}

// Listens to the guidance snapshot: runs on the engine's threads with the snapshot's lock held,
// so it only copies what it needs under a lock of its own.
class DriveSession::SnapshotTap : public Observer {
 public:
  // Reroutes and stops are taken before the check for a changed notice, because an update may
  // carry them without any new notice.
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override {
    if (info == nullptr || changes == nullptr) return;
    std::lock_guard<std::mutex> hold(mutex);
    // The id is compared as well as the flag, so several updates about one route make one entry.
    // With lastNewRoute starting at -1, the first route flagged as new is entered too, not just
    // those that replace it.
    if (info->newRoute != 0 && info->followedRouteId != lastNewRoute) {
      lastNewRoute = info->followedRouteId;
      reroutes.push_back({index.load(), timeMs.load(), info->followedRouteId});
    }
    if (info->legFinished != 0) stops.push_back({index.load(), timeMs.load(), info->currentLeg, info->destinationReached != 0});
    if (changes->noticeChanged == 0) return;
    const GuidanceNotice* notice = info->GetNotice();
    if (notice == nullptr) return;
    DriveNotice n;
    n.index = index.load();
    n.timeMs = timeMs.load();
    n.kind = notice->GetKind();
    n.subCode = notice->GetSubCode();
    n.type = notice->GetType();
    n.stage = info->announcementStage;
    n.manoeuvreIndex = info->manoeuvreIndex;
    // -1 stands for an unknown distance, since 0 is a real one: the car is at the manoeuvre.
    n.manoeuvreDistance = info->manoeuvreDistanceValid != 0 ? info->manoeuvreDistance : -1;
    n.metres = info->manoeuvreDistanceValid != 0 ? info->legDistance : -1;
    n.speedKmh = info->position.speed;
    n.distanceKm = notice->GetDistanceKm();
    n.road = Text(notice->GetRoadName());
    // A notice without a road name is identified by its text instead.
    if (n.road.empty()) n.road = Text(notice->GetText());
    if (const GuidanceNotice* linked = notice->GetLinkedNotice()) n.followUpKind = linked->GetKind();
    notices.push_back(n);
  }

  // Feed sets these two on its own thread before it hands the fix over, and Update reads them on
  // the engine's threads; that is how an entry gets the number and time of the fix that caused it.
  // They are atomic because Feed does not take the mutex for them.
  std::atomic<std::size_t> index{0};
  std::atomic<std::int64_t> timeMs{0};
  std::mutex mutex;
  std::vector<DriveNotice> notices;
  std::vector<DriveReroute> reroutes;
  std::vector<DriveStop> stops;
  std::int32_t lastNewRoute = -1;
};

// The host's TMC adapter as a receiver hands it its deliveries (the program's receiver binding calls
// the adapter's listener and event sides).
class AdapterInput : public TmcInput {
 public:
  // Only borrows the adapter, which belongs to the host, so it must not be called once the host is
  // gone.
  explicit AdapterInput(TmcInputAdapter* adapter) : adapter_(adapter) {}
  void OnData(TmcRecordList* records) override { adapter_->OnData(records); }
  void OnEvent(std::uint32_t serviceMask) override { adapter_->OnEvent(serviceMask); }
  void OnEventWithParam(std::uint32_t serviceMask, std::uint32_t seconds) override {
    adapter_->OnEventWithParam(serviceMask, seconds);
  }

 private:
  TmcInputAdapter* adapter_;
};

// Everything that lives from Start to Stop. Members are destroyed in reverse order, so the device
// root and the clock, declared first, outlast all that may still use them. The engine is a plain
// pointer: Stop ends it with Destroy, and deleting the Parts alone would not.
struct DriveSession::Parts {
  ce::TestDeviceRoot root;
  ce::TestClock clock;
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<SettingsStoreAccess> settings;
  std::unique_ptr<NavEngineHost> host;
  std::unique_ptr<AdapterInput> tmcInput;
  NavEngineParams params;
  std::unique_ptr<IdleWatchWorkers> workers;
  NavEngine* engine = nullptr;
  SnapshotTap tap;
  bool started = false;
  std::int64_t lastFixMs = 0;
};

// Defined here and not in the header, where Parts is still an incomplete type.
DriveSession::DriveSession() = default;

DriveSession::~DriveSession() { Stop(); }

// Only fills mapBytes_; the engine gets them at the next Start, so a map opened while one is
// running does not reach it. A .psf file is taken as it is, anything else is treated as an extract
// to be compiled. The bytes survive Stop, so a session can be started again without opening the
// map anew.
bool DriveSession::OpenMap(const std::string& path, const std::string& cacheFile) {
  mapFile_ = path;
  if (EndsWith(path, ".psf")) {
    if (!ReadBytes(path, mapBytes_)) {
      error_ = "cannot read the map file " + path;
      return false;
    }
    return true;
  }
  // A fresh cache that cannot be read is no error: the code goes on and compiles the extract
  // again.
  if (!cacheFile.empty() && CacheIsFresh(cacheFile, path) && ReadBytes(cacheFile, mapBytes_)) {
    mapFile_ = cacheFile;
    return true;
  }
  // Runs side by side may compile into the same cache: each writes a file of its own and moves it
  // into place, so none reads a half-written map.
  const std::string output =
      !cacheFile.empty() ? cacheFile + "." + std::to_string(::getpid())
                         : (std::filesystem::temp_directory_path() / ("drive-" + std::to_string(::getpid()) + ".psf"))
                               .string();
  // With a cache file "a.psf" and process id 4711 the output is "a.psf.4711", in the same folder
  // and so on the same file system, which the rename below needs to put it in place in one step.
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {path};
  options.output = output;
  CompileSummary summary;
  std::error_code error;
  if (!compiler.Compile(options, summary)) {
    error_ = "map compiler: " + compiler.Error();
    std::filesystem::remove(output, error);
    return false;
  }
  // Read before the rename, so the bytes come from this process's own output even if another run
  // replaces the cache right afterwards.
  bool read = ReadBytes(output, mapBytes_);
  if (!read) error_ = "cannot read the compiled map " + output;
  if (read && !cacheFile.empty()) {
    std::filesystem::rename(output, cacheFile, error);
    // A caller that asked for a cache is told when it could not be kept, although the map itself
    // has been read.
    if (error) {
      error_ = "cannot keep the compiled map in " + cacheFile + ": " + error.message();
      read = false;
    } else {
      mapFile_ = cacheFile;
    }
  }
  // After a successful rename nothing is left under this name and the call does nothing; otherwise
  // it clears away the temporary map. The error is ignored on purpose, as the result is already
  // settled.
  std::filesystem::remove(output, error);
  return read;
}

// A second call builds nothing and just tells whether there is an engine. When an attempt failed
// before the engine was made, parts_ stays set and further calls return false until Stop clears
// it.
bool DriveSession::Start() {
  if (parts_) return parts_->engine != nullptr;
  if (mapBytes_.empty()) {
    error_ = "no map";
    return false;
  }
  // The Parts come first because they hold the device root that the folders, the card and the map
  // file below are put into.
  parts_ = std::make_unique<Parts>();
  Parts& p = *parts_;
  ce::CreateDirectory(kProgramFolder, nullptr);
  ce::CreateDirectory(kMapFolder, nullptr);
  ce::AddStorageCard(u"SD");  // a card is there: the host does not wait for one
  {
    // The inner block closes the stream, so the file is written out in full before the engine is
    // made and opens it.
    std::ofstream out(ce::MapDevicePath(kMapFile), std::ios::binary);
    out.write(reinterpret_cast<const char*>(mapBytes_.data()), static_cast<std::streamsize>(mapBytes_.size()));
    if (!out) {
      error_ = "cannot write the map into the device root";
      return false;
    }
  }
  ce::SetModulePath(u"\\Nav\\Velomar.exe");
  // Built from the bottom up: the settings access points to the store and the host to the settings
  // access. Stop takes them down the other way round.
  p.store = std::make_unique<SettingsStore>(String(u"Velomar"), String(kProgramFolder), nullptr);
  p.settings = std::make_unique<SettingsStoreAccess>(p.store.get());
  p.host = std::make_unique<NavEngineHost>(p.settings.get(), kSettingsFile, kProgramFolder);
  p.host->Configure();
  p.host->FillParams(p.params);
  // Wraps the worker factory the host has just filled in and takes its place, so that WaitIdle can
  // watch the engine's workers. It must therefore stand after FillParams and before
  // CreateNavEngine; workers made by the host's own factory would not be waited for.
  p.workers = std::make_unique<IdleWatchWorkers>(p.params.workerFactory);
  p.params.workerFactory = p.workers.get();
  p.params.ttiLayers = trafficEvents_;
  p.params.icons = icons_;
  p.params.poiLayers = poiTypes_;

  NavEngineApi* api = CreateNavEngine(&p.params);
  if (api == nullptr) {
    error_ = "the engine was not made";
    return false;
  }
  p.engine = api->GetSelf();
  p.engine->Initialize();
  // The tap listens before the first route or fix, so nothing from the drive is missed.
  p.engine->GetGuidanceInfo()->AddListener(&p.tap);
  // Connects the host's position feed to the engine; without this target the records Feed hands to
  // the host would not reach the dispatcher.
  p.host->GetPositionFeed().SetTarget(p.engine->GetPositionDispatcher());
  // As the host binds the receiver service once it runs.
  p.engine->BindTrafficSources(true);
  p.host->GetTmcInputAdapter().SetTarget(p.engine->GetTmcInput());
  p.tmcInput = std::make_unique<AdapterInput>(&p.host->GetTmcInputAdapter());
  // Work begun by the creation is finished first, so it does not mix with the first request or
  // fix.
  if (!p.workers->WaitIdle(kIdleTimeoutMs)) {
    error_ = "the engine did not settle after its creation";
    return false;
  }
  return true;
}

bool DriveSession::RequestRoute(const GeoCoord& destination) { return RequestRoute(destination, RouteOptions()); }

bool DriveSession::RequestRoute(const GeoCoord& destination, const RouteOptions& options) {
  return RequestRoute(std::vector<GeoCoord>{destination}, options);
}

// Starts the request, lets it go on and waits for the engine before reading how it stands. True
// means that the request is running or ready, not that a route exists: a car that has no position
// yet gets its route while fixes are fed. Without an engine it returns false and leaves Error
// unchanged.
bool DriveSession::RequestRoute(const std::vector<GeoCoord>& destinations, const RouteOptions& options) {
  if (!parts_ || parts_->engine == nullptr) return false;
  // A map the engine refused is said as such, at once, instead of as a route that failed.
  switch (parts_->engine->GetMapFileSet().GetInfo()->state) {
    case MapFilesInfo::kUsable:
      break;
    case MapFilesInfo::kWrongVersion:
      error_ = "the map file was refused: its format version is not " + std::to_string(kMapFileVersion);
      return false;
    case MapFilesInfo::kBadLevelCount:
      error_ = "the map file was refused: its header counts more block index levels than its index holds (" +
               std::to_string(IndexDirectoryWord::kDetailLevels) + ")";
      return false;
    default:
      error_ = "the map file was refused: its header or index tables are damaged";
      return false;
  }
  RouteRequestManager* requests = parts_->engine->GetRouteRequestManager();
  // The places are added in the caller's order, which is the order in which the route is to visit
  // them.
  DestinationList list;
  for (const GeoCoord& destination : destinations) {
    DestinationRecord record;
    record.latitude = destination.latitude;
    record.longitude = destination.longitude;
    record.geocodeType = 0;
    list.AddCopy(record);
  }
  if (!requests->StartWithDestinations(list, options, false)) {
    error_ = "the route request was refused";
    return false;
  }
  requests->ContinueRequest();
  if (!parts_->workers->WaitIdle(kIdleTimeoutMs)) {
    error_ = "the destination was not resolved";
    return false;
  }
  GuidanceInfo* info = parts_->engine->GetGuidanceInfo();
  // The status belongs to the snapshot, which the engine's threads update, so the lock is held for
  // as long as the pointer is used.
  ScopedLock hold(info->lock);
  const RouteRequestStatus* status = info->GetRouteRequestStatus(requests->GetId());
  // A car already on a road (a new destination chosen on the way) may have its route before the
  // wait ends.
  if (status == nullptr ||
      (status->state != RouteRequestManager::kRunning && status->state != RouteRequestManager::kReady)) {
    error_ = "the route request failed";
    return false;
  }
  return true;
}

// Handles one fix from start to end: clock, record, delivery, settling, snapshot. The caller
// chooses index, which links the step with the notices, reroutes and manoeuvres noted under the
// same number. False means no engine or one that did not become idle; in the second case the step
// is still stored.
bool DriveSession::Feed(const DriveFix& fix, std::size_t index) {
  if (!parts_ || parts_->engine == nullptr) return false;
  Parts& p = *parts_;
  // The clock moves by the gap between fixes, so the engine sees recorded time however fast the
  // replay runs: fixes at 1000 and 2000 ms advance it by 1000. The first fix has no gap, and an
  // earlier time never turns the clock back.
  if (p.started && fix.timeMs > p.lastFixMs) p.clock.Advance(static_cast<std::uint64_t>(fix.timeMs - p.lastFixMs));
  p.started = true;
  p.lastFixMs = fix.timeMs;
  // Set before the delivery, since the engine may answer on its threads at once and its notices
  // would otherwise carry the previous fix's number.
  p.tap.index.store(index);
  p.tap.timeMs.store(fix.timeMs);

  PositionRecord record;
  record.latitude = fix.position.latitude;
  record.latitudeValid = 1;
  record.longitude = fix.position.longitude;
  record.longitudeValid = 1;
  record.course = fix.course;
  record.courseValid = 1;
  record.speed = fix.speedKmh;
  record.speedValid = 1;
  record.satellites = fix.satellites;
  // A count of 0 is passed on as not known rather than as no satellites in view.
  record.satellitesValid = fix.satellites > 0 ? 1 : 0;
  record.fixStatus = PositionRecord::kValidFix;
  // Read after the clock has moved, as this tick is what recognises the record again below. Fixes
  // need rising times for that, or two of them would share a tick.
  record.tick = ce::GetTickCount();
  // For 45296789 ms into the day: 45296789 / 3600000 = 12 hours, 754 whole minutes % 60 = 34,
  // 45296 whole seconds % 60 = 56, so 12:34:56. The remaining 789 ms are dropped.
  const std::int64_t ofDay = fix.timeMs % kDayMs;
  // A year of 0 marks a fix without a date; the time of day is filled in all the same.
  record.dateValid = fix.year != 0 ? 1 : 0;
  record.utc.year = fix.year;
  record.utc.month = static_cast<std::int16_t>(fix.month);
  record.utc.day = static_cast<std::int16_t>(fix.day);
  record.utc.hour = static_cast<std::int16_t>(ofDay / 3600000);
  record.utc.minute = static_cast<std::int16_t>(ofDay / 60000 % 60);
  record.utc.second = static_cast<std::int16_t>(ofDay / 1000 % 60);
  // An input set by the caller takes over the delivery and decides itself how the record gets to
  // the engine.
  if (input_ != nullptr) {
    input_->Deliver(fix, record);
  } else {
    p.host->GetPositionFeed().OnPosition(record);
  }

  // A fix that the filters let through is the dispatcher's current position now.
  bool reached = false;
  {
    ScopedLock hold(&p.host->GetSharedLock());
    reached = p.engine->GetPositionDispatcher()->GetCurrentPosition()->tick == record.tick;
  }
  // Settling comes before the snapshot is read; otherwise the step could show the state from
  // before this fix or one half updated.
  const bool idle = Settle();
  steps_.push_back(ReadSnapshot(fix, index, reached));
  NoteManoeuvres(index);
  // Called once the step is stored, so what it sets off cannot change the step of this fix.
  if (input_ != nullptr) input_->AfterFix(fix);
  if (!idle) error_ = "the engine did not become idle after fix " + std::to_string(index);
  return idle;
}

// Waits for the workers, then runs the calls they posted to the host's queue on this thread, and
// repeats while new ones turn up. The result tells whether the last wait found the workers idle;
// after the last round calls may still be queued.
bool DriveSession::Settle() {
  if (!parts_ || parts_->engine == nullptr) return false;
  Parts& p = *parts_;
  // Each round of calls may make the engine work (a reroute calculates) and post again; a few
  // rounds settle it.
  constexpr int kMaxRounds = 20;
  bool idle = p.workers->WaitIdle(kIdleTimeoutMs);
  for (int round = 0; idle && round < kMaxRounds && p.host->GetCallQueue().GetPendingCount() > 0; ++round) {
    p.host->GetCallQueue().RunPending();
    idle = p.workers->WaitIdle(kIdleTimeoutMs);
  }
  return idle;
}

void DriveSession::ShowRouteList(bool shown) {
  if (parts_ && parts_->engine != nullptr) parts_->engine->SetGuidanceActive(shown);
}

// Null before Start. The pointer belongs to the session and ends with Stop, so callers should not
// keep it.
TmcInput* DriveSession::GetTmcInput() { return parts_ ? parts_->tmcInput.get() : nullptr; }

// Copies everything under one hold of the snapshot's lock, so the values of a step belong
// together. It does not check for an engine; Feed has done so before calling it.
DriveStep DriveSession::ReadSnapshot(const DriveFix& fix, std::size_t index, bool reached) {
  DriveStep s;
  s.index = index;
  s.timeMs = fix.timeMs;
  s.position = fix.position;
  s.speedKmh = fix.speedKmh;
  s.reachedEngine = reached;
  GuidanceInfo* info = parts_->engine->GetGuidanceInfo();
  RouteRequestManager* requests = parts_->engine->GetRouteRequestManager();
  ScopedLock hold(info->lock);
  s.followState = info->followState;
  s.road = info->currentStreetName;
  // The street name comes first and the road name only fills in when it is empty; the next road
  // below follows the same rule.
  if (s.road.empty()) s.road = Text(info->GetCurrentRoadName());
  s.manoeuvreIndex = info->manoeuvreIndex;
  s.manoeuvreDistance = info->manoeuvreDistanceValid != 0 ? info->manoeuvreDistance : -1;
  s.manoeuvreMetres = info->manoeuvreDistanceValid != 0 ? info->legDistance : -1;
  s.manoeuvreFamily = info->manoeuvreFamily;
  s.manoeuvreExit = info->manoeuvreExit;
  s.nextRoad = info->nextStreetName;
  if (s.nextRoad.empty()) s.nextRoad = Text(info->GetNextRoadName());
  s.remainingDistance = info->remainingDistance;
  s.remainingMinutes = info->remainingTime;
  s.routeId = info->followedRouteId;
  s.destinationReached = info->destinationReached != 0;
  // A count of 0 says that the legs are not available, whatever the snapshot's own count holds.
  s.legCount = info->legsAvailable != 0 ? info->legCount : 0;
  s.currentLeg = info->currentLeg;
  for (int i = 0; i < info->GetLegItemCount(); ++i) {
    const GuidanceLegItem* item = info->GetLegItemAt(i);
    // One entry per leg item, so positions match the legs: -1 for a missing item, -2 for a leg
    // already passed, else its distance. A tour with its first stop behind the car could give -2,
    // 4200, 9100.
    s.legDistances.push_back(item == nullptr ? -1 : item->passed != 0 ? -2 : item->distance);
  }
  s.totalRemainingDistance = info->GetTotalRemainingDistance();
  s.totalRemainingMinutes = info->GetTotalRemainingTime();
  if (const RouteRequestStatus* status = info->GetRouteRequestStatus(requests->GetId())) {
    s.requestState = status->state;
    s.requestStep = status->code;
  }
  if (const RouteSegmentNameList* streets = screen_readings::GetCurrentLegStreetList(*info)) {
    // One value per street row, matched with the names by index in the loop below.
    const std::vector<std::int32_t> metres =
        screen_readings::GetStreetRowMetres(*streets, screen_readings::GetLegRemainingDistance(*info));
    for (int i = 0; i < streets->GetCount(); ++i) {
      const RouteSegmentName& item = *streets->GetAt(i);
      s.routeList.push_back({item.text, metres[static_cast<std::size_t>(i)], item.country});
    }
  }
  return s;
}

// Gives the line from the car's matched place on the route onward. Whole pieces are added until
// the length is reached, so it may run over: for 30 m with points 20 m apart it returns 0, 20 and
// 40 m. Near the end of the route it is shorter, and it can hold the matched place alone, so
// callers check for two points, as DriveReplay does. Empty without an active route.
std::vector<GeoCoord> DriveSession::RouteAhead(double metres) {
  std::vector<GeoCoord> ahead;
  if (!parts_ || parts_->engine == nullptr) return ahead;
  RouteFollower& follower = parts_->engine->GetFollower();
  // The follower's lock, then the route's (shared): the order in which the follower takes them.
  ScopedLock hold(follower.lock.get());
  Route* route = follower.activeRoute;
  if (route == nullptr) return ahead;
  RwLock* routeLock = route->GetLock();
  if (routeLock != nullptr) routeLock->LockShared();
  GeoCoord at;
  at.SetFromMapPoint(follower.matchedPoint);
  ahead.push_back(at);
  double total = 0;
  const int count = route->GetSegmentCount();
  // A negative current segment is raised to 0, so the walk then starts with the route's first
  // segment.
  for (int k = std::max(route->position.currentSegment, 0); k < count && total < metres; ++k) {
    const RouteSegment* segment = route->GetSegmentAt(k);
    // Ends the line here: going on past a segment without geometry would draw a straight line
    // across the gap.
    if (segment == nullptr || !segment->HasGeometry()) break;
    // On the current segment the points up to shapeIndex lie behind the car. On later ones point 0
    // is skipped, being the joint with the segment before.
    const int first = k == route->position.currentSegment ? route->position.shapeIndex + 1 : 1;
    for (int i = std::max(first, 0); i < segment->GetShapeCount() && total < metres; ++i) {
      GeoCoord c;
      c.SetFromMapPoint(segment->ShapeAt(i));
      total += GroundMetres(ahead.back(), c);
      ahead.push_back(c);
    }
  }
  // Released by hand, unlike the follower's lock, so the code above must leave its loops with
  // break and not return.
  if (routeLock != nullptr) routeLock->UnlockShared();
  return ahead;
}

// Lists the map links ahead, each with the distance from the car at which it begins. Segments of
// 50 and 30 m on link A followed by link B give A at 0 and B at 80; asked for only 60 m, the walk
// stops before B.
std::vector<DriveRouteLink> DriveSession::RouteLinksAhead(double metres) {
  std::vector<DriveRouteLink> ahead;
  if (!parts_ || parts_->engine == nullptr) return ahead;
  RouteFollower& follower = parts_->engine->GetFollower();
  // The follower's lock, then the route's (shared), as in RouteAhead.
  ScopedLock hold(follower.lock.get());
  Route* route = follower.activeRoute;
  if (route == nullptr) return ahead;
  RwLock* routeLock = route->GetLock();
  if (routeLock != nullptr) routeLock->LockShared();
  GeoCoord last;
  last.SetFromMapPoint(follower.matchedPoint);
  double total = 0;
  const int count = route->GetSegmentCount();
  for (int k = std::max(route->position.currentSegment, 0); k < count && total < metres; ++k) {
    const RouteSegment* segment = route->GetSegmentAt(k);
    if (segment == nullptr) break;
    // Neighbouring segments on the same link share an entry, while a link the route comes back to
    // later gets a new one.
    if (ahead.empty() || ahead.back().link != segment->linkId) ahead.push_back({segment->linkId, total});
    // A segment without geometry is still listed but adds no length, so the distances after it
    // come out shorter by that segment.
    if (!segment->HasGeometry()) continue;
    const int first = k == route->position.currentSegment ? route->position.shapeIndex + 1 : 1;
    // Measured to the segment's end even beyond metres, because the total is where the next link
    // begins.
    for (int i = std::max(first, 0); i < segment->GetShapeCount(); ++i) {
      GeoCoord c;
      c.SetFromMapPoint(segment->ShapeAt(i));
      total += GroundMetres(last, c);
      last = c;
    }
  }
  if (routeLock != nullptr) routeLock->UnlockShared();
  return ahead;
}

// Runs after each fix and looks at the whole route still ahead, since segments may get their
// manoeuvre only as the drive goes on. Each is noted once, with the fix at which it was first
// seen. Like ReadSnapshot it relies on Feed's check for an engine.
void DriveSession::NoteManoeuvres(std::size_t index) {
  RouteFollower& follower = parts_->engine->GetFollower();
  ScopedLock hold(follower.lock.get());
  Route* route = follower.activeRoute;
  if (route == nullptr) return;
  RwLock* routeLock = route->GetLock();
  if (routeLock != nullptr) routeLock->LockShared();
  const int id = route->routeRef;
  for (int k = std::max(route->position.currentSegment, 0); k < route->GetSegmentCount(); ++k) {
    const RouteSegment* segment = route->GetSegmentAt(k);
    if (segment == nullptr || !segment->manoeuvre.IsSet()) continue;
    // Route id and segment number together identify a manoeuvre, as the numbers start again at 0
    // on a new route. The search runs from the back, where the entries of the current route are.
    const bool known = std::any_of(manoeuvres_.rbegin(), manoeuvres_.rend(), [&](const DriveManoeuvre& m) {
      return m.routeId == id && m.segment == k;
    });
    if (known) continue;
    DriveManoeuvre m;
    m.routeId = id;
    m.segment = k;
    m.family = static_cast<std::uint8_t>(segment->manoeuvre.junction.junctionType);
    m.exit = segment->manoeuvre.junction.exitSector;
    m.inJunction = segment->flags.IsFlag200();
    m.firstSeen = index;
    manoeuvres_.push_back(m);
  }
  if (routeLock != nullptr) routeLock->UnlockShared();
}

// Returns the whole route from its first segment, not just the part ahead. It may run the engine
// several times to fetch names, so it takes longer than the other readers and can move guidance
// work along.
DriveRoute DriveSession::FollowedRoute() {
  DriveRoute out;
  if (!parts_ || parts_->engine == nullptr) return out;
  // The names come from the map some segments at a time: asked for, answered once the engine has
  // settled, and taken into the route by its leg at its next call (as when the vehicle moves on).
  constexpr int kRounds = 200;
  std::size_t named = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Built anew in each round, because the engine may have changed or replaced the route while it
    // settled.
    out = DriveRoute();
    bool missing = false;
    std::size_t namedNow = 0;
    {
      // This block releases both locks before Settle is called: the engine's threads may need
      // them, and waiting for those threads while holding them could block until the timeout.
      RouteFollower& follower = parts_->engine->GetFollower();
      ScopedLock hold(follower.lock.get());
      Route* route = follower.activeRoute;
      if (route == nullptr) return out;
      // Called before the shared lock is taken, since it lets the route take in the names that
      // have arrived.
      if (round > 0 && route->GetListener() != nullptr) route->GetListener()->OnPositionAdvanced(route);
      RwLock* routeLock = route->GetLock();
      if (routeLock != nullptr) routeLock->LockShared();
      out.routeId = route->routeRef;
      out.complete = route->complete != 0;
      double along = 0.0;
      GeoCoord last;
      for (int k = 0; k < route->GetSegmentCount(); ++k) {
        const RouteSegment* segment = route->GetSegmentAt(k);
        if (segment == nullptr || !segment->HasGeometry()) {
          // The segments after this one would have wrong distances, so the list ends here and the
          // next round tries again.
          missing = true;
          break;
        }
        DriveRouteSegment d;
        d.index = k;
        for (int i = 0; i < segment->GetShapeCount(); ++i) {
          GeoCoord c;
          c.SetFromMapPoint(segment->ShapeAt(i));
          // Only the very first point has no predecessor to measure from. Any gap between two
          // segments is counted before startMetres is set: after a first segment of 100 m, one
          // that joins it directly starts at 100.
          if (k > 0 || i > 0) along += GroundMetres(last, c);
          if (i == 0) d.startMetres = along;
          d.points.push_back(c);
          last = c;
        }
        d.endMetres = along;
        d.roadClass = segment->nameData.GetClass();
        d.junctionPart = segment->flags.IsFlag20000();
        if (segment->flags.IsFlag8000()) {
          d.named = true;
          // Its own (short) name, else the name on its sign, as the screens show the road.
          d.name = Text(segment->nameData.GetOwnName());
          if (d.name.empty()) d.name = Text(segment->nameData.GetFirstSign());
          ++namedNow;
        } else {
          route->RequestSegmentNames(k);
          missing = true;
        }
        out.segments.push_back(std::move(d));
      }
      if (routeLock != nullptr) routeLock->UnlockShared();
    }
    // Stops when every name is there, or when a round brought none.
    if (!missing || (round > 1 && namedNow == named) || !Settle()) break;
    named = namedNow;
  }
  return out;
}

// Can be called at any time and more than once. The feeds are cut off first so that nothing new
// enters the engine, then the tap is removed, and only then is the engine destroyed; the tap lives
// in Parts and must not be called after they are gone.
void DriveSession::Stop() {
  if (!parts_) return;
  Parts& p = *parts_;
  if (p.engine != nullptr) {
    p.host->GetPositionFeed().SetTarget(nullptr);
    p.host->GetTmcInputAdapter().SetTarget(nullptr);
    p.engine->GetGuidanceInfo()->RemoveListener(&p.tap);
    p.engine->Destroy();
    p.engine = nullptr;
  }
  // What was recorded stays readable after the engine is gone.
  {
    std::lock_guard<std::mutex> hold(p.tap.mutex);
    keptNotices_ = p.tap.notices;
    keptReroutes_ = p.tap.reroutes;
    keptStops_ = p.tap.stops;
  }
  p.host.reset();
  p.settings.reset();
  p.store.reset();
  // The module path is not part of Parts, so it has to be cleared separately.
  ce::SetModulePath(u"");
  parts_.reset();
}

NavEngine* DriveSession::GetEngine() const { return parts_ ? parts_->engine : nullptr; }

PositionListener* DriveSession::GetHostPositionFeed() { return parts_ ? &parts_->host->GetPositionFeed() : nullptr; }

// Returns a copy made under the tap's lock, since the engine's threads may add entries at any
// moment. After Stop it comes from the kept list, which needs no lock; Stops and Reroutes work the
// same way.
std::vector<DriveNotice> DriveSession::Notices() const {
  if (!parts_) return keptNotices_;
  std::lock_guard<std::mutex> hold(parts_->tap.mutex);
  return parts_->tap.notices;
}

std::vector<DriveStop> DriveSession::Stops() const {
  if (!parts_) return keptStops_;
  std::lock_guard<std::mutex> hold(parts_->tap.mutex);
  return parts_->tap.stops;
}

std::vector<DriveReroute> DriveSession::Reroutes() const {
  if (!parts_) return keptReroutes_;
  std::lock_guard<std::mutex> hold(parts_->tap.mutex);
  return parts_->tap.reroutes;
}
