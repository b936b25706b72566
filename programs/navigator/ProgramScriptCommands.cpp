/*
 * Carries out the script commands that start a route, replay a drive, play a wave, place a traffic
 * message and append readings of the running program to text files. Register gives the script one
 * closure per command, each sharing ownership of the command object; a handler gets the split
 * words, the command's own name first, and returns false with a reason in why. The component
 * pointers are borrowed and guarded by lock_: the setters fill them in, and Detach stops the
 * background work and clears them. Handlers that read the engine take lock_ first and the guidance
 * info's own lock inside it, an order new code has to keep. Commands about the screen find their
 * elements through SkinManager.
 */
#include "programs/navigator/ProgramScriptCommands.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <thread>
#include <utility>

#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PositionManager.h"
#include "foundation/AppServices.h"
#include "foundation/CalendarTime.h"
#include "foundation/ElementCallback.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SoundService.h"
#include "engine/GeoCoord.h"
#include "engine/ScopedLock.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidanceui/RouteListEntryRecord.h"
#include "guidance/RouteRequestStatus.h"
#include "guidance/ScreenReadings.h"
#include "mapview/MapViewElement.h"
#include "navengine/NavEngine.h"
#include "platform/Script.h"
#include "routing/DestinationList.h"
#include "routing/DestinationRecord.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateIcon.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"
#include "traffic/sources/SegmentItem.h"
#include "traffic/sources/SegmentTrafficSource.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/TextFit.h"
#include "skin/SkinForm.h"

namespace {

// A whole word as a number within [low, high].
bool ReadDegrees(const std::string& word, double low, double high, double& value) {
  // from_chars reports where it stopped, so the whole word must be used up: "48.137" is taken,
  // "48.137N" is not. It also takes no leading blank or plus sign.
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  // from_chars accepts "nan" and "inf" as numbers, hence the isfinite test. A word that parses but
  // lies out of range has already changed value, so callers may use value only after a true
  // result.
  return error == std::errc() && stop == end && std::isfinite(value) && value >= low && value <= high;
}

// Plays the wave named by the call's data on the user-interface thread, which owns the sound
// manager's player and its timers.
class PlayOnUiThread : public ElementCallback {
 public:
  // Runs after Play has returned, with the copied file name as data; the queued call owns that
  // copy, so it is not freed here. When there are no services or no sound manager the wave is
  // dropped silently and the script is not told.
  void OnCallback(std::int32_t, std::int32_t, std::int32_t, void* data) override {
    AppServices* services = AppServices::Get();
    SoundService* sound = services != nullptr ? services->GetSoundManager() : nullptr;
    if (sound != nullptr && data != nullptr) sound->PlayWave(static_cast<const char*>(data), kValidityMs, true);
  }

 private:
  static constexpr std::int32_t kValidityMs = 9000;  // as long as the start chime may wait
};

// One target serves all posts. It is made on the first call and never deleted, so the address held
// by a queued call stays valid until the process ends.
PlayOnUiThread& PlayTarget() {
  static PlayOnUiThread* target = new PlayOnUiThread;  // queued calls may outlive any owner
  return *target;
}

// Used when the await command names no seconds of its own.
constexpr int kDefaultAwaitSeconds = 60;
constexpr auto kAwaitPoll = std::chrono::milliseconds(10);

// Appends the line to the file; false, with the reason, when it cannot.
bool AppendReading(const std::string& file, const std::string& line, std::string& why) {
  // Append mode keeps the readings of earlier calls and creates a file that does not exist yet;
  // binary mode keeps each line end a single byte on every platform.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << '\n';
  // Output is buffered, so a full disk may show only here; testing the stream without the flush
  // could report success too early. A failed open is caught by the same test, since the writes
  // then do nothing.
  out.flush();
  if (!out) why = "cannot write " + file;
  return static_cast<bool>(out);
}

}  // namespace

// Runs only when the last shared_ptr is gone, and each registered closure holds one. An owner
// whose components go earlier has to call Detach itself.
ProgramScriptCommands::~ProgramScriptCommands() { Detach(); }

// The closures copy the shared_ptr, so a command the script still holds never calls into a deleted
// object, even after the caller has dropped its own share. A new command needs a handler of the
// Handler signature and a row in this table.
bool ProgramScriptCommands::Register(const std::shared_ptr<ProgramScriptCommands>& commands) {
  using Handler = bool (ProgramScriptCommands::*)(const std::vector<std::string>&, std::string&);
  const std::pair<const char*, Handler> table[] = {{"route", &ProgramScriptCommands::Route},
                                                   {"drive", &ProgramScriptCommands::Drive},
                                                   {"guidance", &ProgramScriptCommands::Guidance},
                                                   {"tmc", &ProgramScriptCommands::Tmc},
                                                   {"mapview", &ProgramScriptCommands::MapView},
                                                   {"clock", &ProgramScriptCommands::Clock},
                                                   {"await", &ProgramScriptCommands::Await},
                                                   {"play", &ProgramScriptCommands::Play},
                                                   {"notices", &ProgramScriptCommands::Notices},
                                                   {"target", &ProgramScriptCommands::Target},
                                                   {"routelist", &ProgramScriptCommands::RouteList},
                                                   {"elements", &ProgramScriptCommands::Elements},
                                                   {"screentexts", &ProgramScriptCommands::ScreenTexts},
                                                   {"textfit", &ProgramScriptCommands::TextFit},
                                                   {"trafficahead", &ProgramScriptCommands::TrafficAhead},
                                                   {"trafficroute", &ProgramScriptCommands::TrafficRoute}};
  bool all = true;
  for (const auto& entry : table) {
    const auto handler = entry.second;  // a structured binding cannot be captured before clang 16
    // The compound assignment evaluates its right side even when all is already false, so one
    // refused name does not keep the later commands from being registered; the result only tells
    // that at least one was refused.
    all &= ce::RegisterScriptCommand(entry.first, [commands, handler](const std::vector<std::string>& words, int,
                                                               std::string& why) {
      return ((*commands).*handler)(words, why);
    });
  }
  return all;
}

// Borrowed, not owned. Null is a valid value: EngineLocked then returns null and the commands
// report that the engine is not running.
void ProgramScriptCommands::SetNavigation(NavigationComponent* navigation) {
  std::lock_guard<std::mutex> hold(lock_);
  navigation_ = navigation;
}

// Borrowed as well; Tmc passes the pointer on to its readings as it stands, null included.
void ProgramScriptCommands::SetTmc(TmcComponent* tmc) {
  std::lock_guard<std::mutex> hold(lock_);
  tmc_ = tmc;
}

void ProgramScriptCommands::SetPositionManager(PositionManager* positions) {
  std::lock_guard<std::mutex> hold(lock_);
  // The running drive was started with the old manager's pointer, so it has to stop before that
  // pointer is replaced. Setting the same manager again leaves the drive running.
  if (positions != positions_) drive_.Stop();
  positions_ = positions;
  // Wakes a Drive command that waits for its manager. After a null the waiter tests its condition
  // again and goes on waiting.
  positionsChanged_.notify_all();
}

// Cuts the commands off from the components: a command that comes later finds null pointers and
// fails with a reason or writes dashes. Call it while the components still exist, because the
// drive and the notices were started with pointers into them.
void ProgramScriptCommands::Detach() {
  std::lock_guard<std::mutex> hold(lock_);
  drive_.Stop();
  notices_.Stop();
  navigation_ = nullptr;
  positions_ = nullptr;
  tmc_ = nullptr;
  // Without this flag a Drive waiting for a position manager would sit out its full time limit, as
  // the null pointer alone does not end the wait.
  detached_ = true;
  positionsChanged_.notify_all();
}

// hold must own lock_ on entry. The wait releases it while asleep, which lets SetPositionManager
// and Detach in, and owns it again on return, so positions_ can be used straight after a true
// result.
bool ProgramScriptCommands::WaitForPositionsLocked(std::unique_lock<std::mutex>& hold) {
  // The script starts with the display, before the program has made its components: a drive on
  // its first line waits for the position manager instead of failing on a loaded machine. The
  // limit only ends a start that never comes.
  positionsChanged_.wait_for(hold, std::chrono::minutes(5), [this] { return positions_ != nullptr || detached_; });
  // The wait also ends on Detach or when its time is up, so the pointer decides and not the reason
  // for waking.
  return positions_ != nullptr;
}

// Call with lock_ held and use the result only while holding it, since Detach may clear
// navigation_ as soon as the lock is free. Null when the component, its host or the engine is
// missing.
NavEngine* ProgramScriptCommands::EngineLocked() {
  NavEngineHost* host = navigation_ != nullptr ? navigation_->GetEngineHost() : nullptr;
  return host != nullptr ? host->GetEngine() : nullptr;
}

// Needs lock_ held. why is written only on failure, so a caller may add a reason of its own when
// it is still empty.
GuidanceInfo* ProgramScriptCommands::GuidanceInfoLocked(std::string& why) {
  NavEngine* engine = EngineLocked();
  GuidanceInfo* info = engine != nullptr ? engine->GetGuidanceInfo() : nullptr;
  if (info == nullptr) why = "the navigation engine is not running";
  return info;
}

// Needs lock_ held. A non-null result also shows that navigation_, its engine host and the engine
// exist, which is why Route and Guidance then walk that chain without testing it again.
RouteRequestManager* ProgramScriptCommands::RequestsLocked(std::string& why) {
  NavEngine* engine = EngineLocked();
  RouteRequestManager* requests = engine != nullptr ? engine->GetRouteRequestManager() : nullptr;
  if (requests == nullptr) why = "the navigation engine is not running";
  return requests;
}

bool ProgramScriptCommands::Route(const std::vector<std::string>& words, std::string& why) {
  double latitude = 0.0;
  double longitude = 0.0;
  // A fourth word is accepted only when it is exactly "traffic"; any other one fails the size test
  // below.
  const bool traffic = words.size() == 4 && words[3] == "traffic";
  if ((words.size() != 3 && !traffic) || !ReadDegrees(words[1], -90.0, 90.0, latitude) ||
      !ReadDegrees(words[2], -180.0, 180.0, longitude)) {
    why = "wants a latitude and a longitude in degrees, and optionally \"traffic\"";
    return false;
  }
  std::lock_guard<std::mutex> hold(lock_);
  RouteRequestManager* requests = RequestsLocked(why);
  if (requests == nullptr) return false;
  DestinationRecord record;
  record.latitude = latitude;
  record.longitude = longitude;
  record.geocodeType = 0;
  DestinationList list;
  list.AddCopy(record);
  RouteOptions options;
  // Without the extra word the options keep the defaults they were constructed with. TrafficRoute
  // writes both of these settings back out as use and jam-mode.
  if (traffic) {
    options.useTrafficInfo = true;
    options.trafficJamAvoidanceMode = 0;
  }
  if (!requests->StartWithDestinations(list, options, false)) {
    why = "the route request was refused";
    return false;
  }
  // Continues the request just accepted. The command's true result says no more than that; the
  // request-state and step fields of the guidance reading tell how the request fares.
  requests->ContinueRequest();
  // The destination input suspends the guidance updates while it is shown (the start screen is
  // one); a route started from it ends on the guidance screens, which resume them. This command
  // stands in for that path.
  navigation_->GetEngineHost()->GetEngine()->ResumeGuidanceUpdates();
  return true;
}

// Starts the drive and returns without waiting for its end. The shift stays 0 when the third word
// is left out.
bool ProgramScriptCommands::Drive(const std::vector<std::string>& words, std::string& why) {
  int shift = 0;
  if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && !ScriptDrive::ParseShift(words[2], shift))) {
    why = "wants an NMEA file and an optional shift +HH:MM";
    return false;
  }
  std::vector<PositionRecord> records;
  // The log is read before lock_ is taken: a bad file fails at once instead of after the wait for
  // the position manager, and a long one does not hold up the setters.
  if (!ScriptDrive::ReadLog(words[1], shift, records, why)) return false;
  // A unique_lock rather than a lock_guard, because the wait below has to release it and take it
  // again.
  std::unique_lock<std::mutex> hold(lock_);
  if (!WaitForPositionsLocked(hold)) {
    why = "the position manager is not running";
    return false;
  }
  // The records are moved into the drive, while the manager is passed as a plain pointer. That is
  // why SetPositionManager and Detach stop the drive before positions_ changes.
  if (!drive_.Start(std::move(records), positions_)) {
    why = "the drive's thread did not start";
    return false;
  }
  return true;
}

// Appends one line of guidance state. The line is built under the locks and written after they are
// released, so a slow disk does not hold up the engine or the setters.
bool ProgramScriptCommands::Guidance(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2) {
    why = "wants one file";
    return false;
  }
  std::string line;
  {
    std::lock_guard<std::mutex> hold(lock_);
    RouteRequestManager* requests = RequestsLocked(why);
    if (requests == nullptr || positions_ == nullptr) {
      // RequestsLocked has already filled why when the engine is what is missing, so an empty why
      // points to the position manager. This counts on why being empty on entry.
      if (why.empty()) why = "the position manager is not running";
      return false;
    }
    const PositionRecord fix = positions_->GetCurrentPosition();
    GuidanceInfo* info = navigation_->GetEngineHost()->GetEngine()->GetGuidanceInfo();
    // Held while the whole line is built, so that distance, road names and route numbers belong to
    // the same moment.
    ScopedLock snapshot(info->lock);
    line = GuidanceLine(*info, fix, requests->GetId());
  }
  std::ofstream out(words[1], std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  if (!out) {
    why = "cannot write " + words[1];
    return false;
  }
  return true;
}

// Appends one line with the vehicle's place on the screen, the texts of a fixed set of elements
// and the night flag. It fails, writing nothing, unless the map element is found.
bool ProgramScriptCommands::MapView(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2) {
    why = "wants one file";
    return false;
  }
  SkinManager* skin = SkinManager::Instance();
  // The cast gives null both when the form has no such element and when the element is of another
  // class, so one test covers both.
  auto* map = skin != nullptr ? dynamic_cast<MapViewElement*>(skin->FindElementInForm("MapViewArea", 42)) : nullptr;
  if (map == nullptr) {
    why = "the map screen is not shown";
    return false;
  }
  GpsFix matched;
  {
    std::lock_guard<std::mutex> hold(lock_);
    NavEngineHost* host = navigation_ != nullptr ? navigation_->GetEngineHost() : nullptr;
    GuidanceInfo* info = host != nullptr && host->GetEngine() != nullptr ? host->GetEngine()->GetGuidanceInfo() : nullptr;
    if (info != nullptr) {
      ScopedLock snapshot(info->lock);
      // The fix is copied out here, so the screen work below runs with neither lock held.
      matched = screen_readings::GetDisplayedFix(*info);
    }
  }
  int x = 0;
  int y = 0;
  std::string line = "vehicle=";
  // A fix of another kind, or a point the map cannot convert, gives "vehicle=-", so the field is
  // present in every line.
  if (matched.fixKind == 2 && map->MapPointToScreen(matched.mercatorX, matched.mercatorY, x, y)) {
    line += std::to_string(x) + "," + std::to_string(y);
  } else {
    line += "-";
  }
  // The ids are written in this fixed order, and a missing element gives the same empty quotes as
  // one without text, for example 44="". A reader can count on the fields but cannot tell those
  // two cases apart.
  for (int id : {44, 45, 49, 50, 54, 55, 56}) {
    SkinElement* element = skin->FindElementInForm("MapViewArea", id);
    const char* text = element != nullptr ? element->GetText() : nullptr;
    line += " " + std::to_string(id) + "=\"" + (text != nullptr ? text : "") + "\"";
  }
  NavAppObject* application = NavAppObject::Get();
  const NightFlagSource* dayNight = application != nullptr ? application->GetDayNightSwitch() : nullptr;
  // Also 0 when there is no application object or no day and night switch.
  line += std::string(" night=") + (dayNight != nullptr && dayNight->IsNight() ? "1" : "0");
  std::ofstream out(words[1], std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  if (!out) {
    why = "cannot write " + words[1];
    return false;
  }
  return true;
}

bool ProgramScriptCommands::Tmc(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2) {
    why = "wants one file";
    return false;
  }
  std::string line;
  {
    std::lock_guard<std::mutex> hold(lock_);
    NavEngineHost* host = navigation_ != nullptr ? navigation_->GetEngineHost() : nullptr;
    // Either argument can be null at this point: tmc_ before SetTmc or after Detach, the engine
    // until it runs. The readings object is a member, so its use stays under lock_ too.
    line = tmcReadings_.Line(tmc_, host != nullptr ? host->GetEngine() : nullptr);
  }
  std::ofstream out(words[1], std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  if (!out) {
    why = "cannot write " + words[1];
    return false;
  }
  return true;
}

// Polls a file until it contains the text or the time is up. No lock is held, so components can be
// set or detached meanwhile.
bool ProgramScriptCommands::Await(const std::vector<std::string>& words, std::string& why) {
  int seconds = kDefaultAwaitSeconds;
  if (words.size() == 4) {
    const char* end = words[3].data() + words[3].size();
    const auto [stop, error] = std::from_chars(words[3].data(), end, seconds);
    // -1 marks a number that does not parse, such as "5s" or one too large for an int; the check
    // below refuses it together with negative input. Zero is allowed and means a single look.
    if (error != std::errc() || stop != end || seconds < 0) seconds = -1;
  }
  if (words.size() < 3 || words.size() > 4 || seconds < 0 || words[2].empty()) {
    why = "wants a file, a text and optional seconds";
    return false;
  }
  // The steady clock keeps the limit right when the system time is changed during the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // The file is opened afresh and read whole each round. One that does not exist yet reads as
    // empty and is simply tried again, while a text left there by an earlier command matches at
    // once.
    std::ifstream in(words[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find(words[2]) != std::string::npos) return true;
    // Tested after the search, so the file is read at least once even with 0 seconds, and once
    // more after the last sleep.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kAwaitPoll);
  }
  why = "\"" + words[2] + "\" never appeared in " + words[1];
  return false;
}

bool ProgramScriptCommands::Notices(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2) {
    why = "wants one file";
    return false;
  }
  std::lock_guard<std::mutex> hold(lock_);
  GuidanceInfo* info = GuidanceInfoLocked(why);
  if (info == nullptr) return false;
  // Hands over the engine's guidance info as a plain pointer; Detach stops the notices before the
  // component pointers are cleared.
  notices_.Start(info, words[1]);
  return true;
}

bool ProgramScriptCommands::Target(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2) {
    why = "wants one file";
    return false;
  }
  // Stays as it is when no target is known; the line is still written and the command succeeds, so
  // only a missing engine or a failed write counts as an error.
  std::string line = "target=-";
  {
    std::lock_guard<std::mutex> hold(lock_);
    GuidanceInfo* info = GuidanceInfoLocked(why);
    if (info == nullptr) return false;
    ScopedLock snapshot(info->lock);
    // Both are needed: a valid leg position and a followed route, whose id is above zero.
    if (info->legPositionValid != 0 && info->followedRouteId > 0) {
      GeoCoord at;
      at.SetFromMapPoint(info->legPosition);
      // The longest result for valid degrees, "target=-90.000000,-180.000000", has 29 characters
      // and fits. Six decimals resolve about a tenth of a metre in latitude.
      char text[64];
      std::snprintf(text, sizeof text, "target=%.6f,%.6f", at.latitude, at.longitude);
      line = text;
    }
  }
  return AppendReading(words[1], line, why);
}

bool ProgramScriptCommands::RouteList(const std::vector<std::string>& words, std::string& why) {
  SkinManager* skin = SkinManager::Instance();
  if (words.size() != 2 || skin == nullptr) {
    why = "wants one file";
    return false;
  }
  auto* list = dynamic_cast<ListBox*>(skin->FindElementInForm("RouteOverviewArea", 1));
  // A list that is missing or hidden is a valid reading, not an error: it gives a dash instead of
  // the count, then the closing line.
  if (list == nullptr || !list->IsVisible()) return AppendReading(words[1], "routelist=-\n--", why);
  const int count = list->GetEntryCount();
  std::string lines = "routelist=" + std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) {
    ListEntry* entry = list->GetEntry(i);
    // The cast checks nothing. It relies on the entries of this list carrying a pointer to a
    // RouteListEntryRecord in userData, so a change to what the list stores has to be made here as
    // well. An entry without one gives a line with a dash, which keeps the number of rows equal to
    // the count.
    const auto* row = entry != nullptr ? reinterpret_cast<const RouteListEntryRecord*>(entry->userData) : nullptr;
    if (row == nullptr) {
      lines += "-\n";
    } else if (row->legIndex != 0) {
      // A non-zero legIndex marks a row that stands for a leg, so its distance and name are left
      // out: legIndex 2 gives "leg=2", while a road row of 350 gives "metres=350" and its name.
      lines += "leg=" + std::to_string(row->legIndex) + "\n";
    } else {
      lines += "metres=" + std::to_string(row->distance) + " name=\"" + row->name.value_or("") + "\"\n";
    }
  }
  // The closing "--" has a line of its own, so a reader can tell a finished block from one still
  // being written.
  return AppendReading(words[1], lines + "--", why);
}

bool ProgramScriptCommands::Play(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2 || words[1].empty()) {
    why = "wants one wave file";
    return false;
  }
  // The queued call owns its data and frees it with the global operator delete. A refused post
  // may have queued it all the same, so the name is never freed here: the script ends anyway.
  void* name = ::operator new(words[1].size() + 1);
  // The size includes the terminating null, which the receiver needs to read the data as a C
  // string. A copy is required because words may be gone by the time the call runs.
  std::memcpy(name, words[1].c_str(), words[1].size() + 1);
  // Zero means refused. Any other result only means that the call is queued, not that the wave has
  // been played.
  if (MainThreadInvoker::Instance()->Post(&PlayTarget(), 0, 0, 0, name) == 0) {
    why = "the user-interface thread takes no calls";
    return false;
  }
  return true;
}

// The caller must hold info.lock throughout, as Guidance does, because the text pointers and
// numbers are read from info one after another. Values that are not available are written as a
// dash, empty quotes or 0 rather than left out, so the order of the fields stays the same.
std::string ProgramScriptCommands::GuidanceLine(GuidanceInfo& info, const PositionRecord& lastFix, int requestSlot) {
  using namespace screen_readings;
  char utc[64];
  const CalendarTime& t = lastFix.utc;
  std::snprintf(utc, sizeof utc, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(t.year), t.month, t.day, t.hour,
                t.minute, t.second);
  // Carries its own valid flag: 350 metres gives "manoeuvre=350", an invalid distance gives
  // "manoeuvre=-", and so a true 0 stays distinct from no value.
  const ScreenDistance manoeuvre = GetDistanceToManoeuvre(info);
  // May be null when the slot has no status; request-state and step then both become a dash.
  const RouteRequestStatus* status = info.GetRouteRequestStatus(requestSlot);
  // The road after the manoeuvre as the turn-by-turn screen names it: its own name, else its sign.
  const char* street = GetNextStreetText(info);
  if (street == nullptr || street[0] == '\0') street = info.GetNextRoadName();
  std::string line = std::string("utc=") + utc + " UTC date-valid=" + std::to_string(lastFix.dateValid) +
                     " guidance-active=" + std::to_string(IsGuidanceActive(info) ? 1 : 0) +
                     " on-route=" + std::to_string(IsOnRoute(info) ? 1 : 0) +
                     " manoeuvre=" + (manoeuvre.valid ? std::to_string(manoeuvre.metres) : std::string("-")) +
                     " next-street=\"" + (street != nullptr ? street : "") + "\"" +
                     " leg-remaining=" + std::to_string(GetLegRemainingDistance(info)) +
                     " request-state=" + (status != nullptr ? std::to_string(status->state) : std::string("-")) +
                     " step=" + (status != nullptr ? std::to_string(status->code) : std::string("-")) +
                     " arrived=" + std::to_string(info.destinationReached) +
                     // A route through stop-overs: its legs, the leg driven and what is left of the
                     // whole route, as the map shows it.
                     " legs=" + std::to_string(info.legsAvailable != 0 ? info.legCount : 0) +
                     " leg=" + std::to_string(info.currentLeg) +
                     " route-remaining=" + std::to_string(info.GetTotalRemainingDistance());
  char where[64];
  std::snprintf(where, sizeof where, " position=%.6f,%.6f", lastFix.latitude, lastFix.longitude);
  // What a drive's check holds against the road driven: the route and the manoeuvre by their
  // numbers (and its kind: 5 is the destination, no manoeuvre to take), the follower's state and
  // the road shown.
  const char* road = GetCurrentStreetText(info);
  // The same fallback as for the next street: the shown text first, then the road name, and empty
  // quotes when neither exists.
  if (road == nullptr || road[0] == '\0') road = info.GetCurrentRoadName();
  return line + where + " route=" + std::to_string(info.followedRouteId) + " follow=" +
         std::to_string(info.followState) + " manoeuvre-index=" + std::to_string(info.manoeuvreIndex) +
                     " manoeuvre-family=" + std::to_string(info.manoeuvreFamily) +
                     " manoeuvre-exit=" + std::to_string(info.manoeuvreExit) + " road=\"" +
         (road != nullptr ? road : "") + "\"";
}

bool ProgramScriptCommands::Clock(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2) {
    why = "wants one file";
    return false;
  }
  CalendarTime local;
  local.SetToLocalNow();
  std::ofstream out(words[1], std::ios::app | std::ios::binary);
  // This is the device's local clock, whereas the utc field of the guidance reading comes from the
  // last position, so the two need not agree.
  out << "local=" << local.ToSecondsSince1970() << '\n';
  out.flush();
  if (!out) {
    why = "cannot write " + words[1];
    return false;
  }
  return true;
}

// Appends one line with the state or text of each listed element. Nothing is written until all ids
// have been read, so one bad id leaves the file untouched.
bool ProgramScriptCommands::Elements(const std::vector<std::string>& words, std::string& why) {
  SkinManager* skin = SkinManager::Instance();
  if (words.size() < 4 || skin == nullptr) {
    why = "wants a file, a form and element ids";
    return false;
  }
  std::string line = "form=" + words[2];
  for (std::size_t i = 3; i < words.size(); ++i) {
    int id = 0;
    const auto [end, error] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), id);
    if (error != std::errc() || end != words[i].data() + words[i].size()) {
      why = "not an element id: " + words[i];
      return false;
    }
    SkinElement* element = skin->FindElementInForm(words[2].c_str(), id);
    line += " " + words[i] + "=";
    // A hidden element and one the form does not have both read as a dash.
    if (element == nullptr || !element->IsVisible()) {
      line += "-";
    } else if (auto* icon = dynamic_cast<NStateIcon*>(element)) {
      // An icon's state is written bare and a text in quotes, so 7=3 is state 3 of element 7 and
      // 7="3" is a text.
      line += std::to_string(icon->GetState());
    } else {
      line += "\"" + std::string(element->GetText() != nullptr ? element->GetText() : "") + "\"";
    }
  }
  return AppendReading(words[1], line, why);
}

namespace {

// The top element of the active form's screen for a command of words "NAME FILE [STOP]"; null,
// with the reason, when there is none or the words are wrong.
SkinElement* ScreenTop(const std::vector<std::string>& words, std::string& why) {
  SkinManager* skin = SkinManager::Instance();
  SkinForm* form = skin != nullptr ? skin->GetActiveForm() : nullptr;
  // The form's root container can itself sit inside other elements; the loop below climbs to the
  // one without a parent, so that the whole screen is covered.
  SkinElement* top = form != nullptr ? form->GetRootContainer() : nullptr;
  if (words.size() < 2 || words.size() > 3 || top == nullptr) {
    // The missing form is named first, even when the words are wrong as well.
    why = top != nullptr ? "wants a file and a name" : "no form is shown";
    return nullptr;
  }
  while (top->GetParent() != nullptr) top = top->GetParent();
  return top;
}

}  // namespace

bool ProgramScriptCommands::TextFit(const std::vector<std::string>& words, std::string& why) {
  SkinElement* top = ScreenTop(words, why);
  if (top == nullptr) return false;
  // The optional third word heads the block, so "menu" gives the line "[menu]" and several blocks
  // in one file can be told apart.
  std::string lines = words.size() == 3 ? "[" + words[2] + "]\n" : "";
  // A screen without problems adds no lines, so its block is just the optional heading and the
  // closing "--".
  for (const std::string& problem : TextFitProblems(*top)) lines += problem + "\n";
  return AppendReading(words[1], lines + "--", why);
}

bool ProgramScriptCommands::ScreenTexts(const std::vector<std::string>& words, std::string& why) {
  SkinElement* top = ScreenTop(words, why);
  if (top == nullptr) return false;
  std::string lines = words.size() == 3 ? "[" + words[2] + "]\n" : "";
  // An explicit stack replaces recursion: elements come out depth first, each container before its
  // children.
  std::vector<SkinElement*> open{top};
  while (!open.empty()) {
    SkinElement* element = open.back();
    open.pop_back();
    // Skipping here also drops everything inside the hidden element, because its children are
    // never put on the stack.
    if (!element->IsVisible()) continue;
    const char* name = element->GetName() != nullptr ? element->GetName() : "?";
    const char* text = element->GetText();
    if (text != nullptr && *text != '\0') {
      lines += std::string(name) + "=\"" + text + "\"\n";
    } else if (const char* id = element->GetProperty("textid")) {
      // Reached only when the element shows no text: one that names a textid is reported as empty,
      // one without a textid is passed over.
      lines += std::string(name) + "=<empty textid " + id + ">\n";
    }
    if (element->IsContainer()) {
      const std::vector<SkinElement*>& children = static_cast<SkinContainer*>(element)->GetChildren();
      // Children go on in reverse because the stack is read from its end: for A and B, B is pushed
      // first and A is taken next, so the lines follow the order of the children.
      open.insert(open.end(), children.rbegin(), children.rend());
    }
  }
  return AppendReading(words[1], lines + "--", why);
}

bool ProgramScriptCommands::TrafficAhead(const std::vector<std::string>& words, std::string& why) {
  int metres = 0;
  if (words.size() != 2 || std::from_chars(words[1].data(), words[1].data() + words[1].size(), metres).ec != std::errc() ||
      metres <= 0) {
    why = "wants the metres ahead";
    return false;
  }
  std::lock_guard<std::mutex> hold(lock_);
  NavEngineHost* host = navigation_ != nullptr ? navigation_->GetEngineHost() : nullptr;
  NavEngine* engine = host != nullptr ? host->GetEngine() : nullptr;
  const std::vector<TrafficSource*>* sources = engine != nullptr ? &engine->GetTrafficSources() : nullptr;
  // The engine's third source is the segment source.
  auto* segments = sources != nullptr && sources->size() > 2 ? dynamic_cast<SegmentTrafficSource*>((*sources)[2]) : nullptr;
  // Covers a missing engine, fewer than three sources and a third source of another class.
  if (segments == nullptr) {
    why = "the engine has no segment source";
    return false;
  }
  GuidanceInfo* info = engine->GetGuidanceInfo();
  auto* item = new SegmentItem(metres);
  std::vector<SegmentItem*> items{item};
  // The batch and its relevance (a speed for a road class) under one hold of the lock, so that the
  // delivery that chooses the next messages on the route sees it relevant.
  ScopedLock snapshot(info->lock);
  if (!segments->BuildMessages(items) || item->message == nullptr) {
    // Only an item that got no message is deleted here; once BuildMessages has attached one, the
    // item is left alone.
    if (item->message == nullptr) delete item;
    why = "no followed route to put the message on";
    return false;
  }
  if (item->message->detail != nullptr) item->message->detail->classValues.Add(30);
  // TrafficRoute looks the message up by this id. A second call replaces it, so the reading
  // follows the message placed last.
  placedMessage_ = item->message->id;
  return true;
}

bool ProgramScriptCommands::TrafficRoute(const std::vector<std::string>& words, std::string& why) {
  if (words.size() != 2) {
    why = "wants one file";
    return false;
  }
  std::string line;
  {
    std::lock_guard<std::mutex> hold(lock_);
    NavEngineHost* host = navigation_ != nullptr ? navigation_->GetEngineHost() : nullptr;
    NavEngine* engine = host != nullptr ? host->GetEngine() : nullptr;
    if (engine == nullptr) {
      why = "the navigation engine is not running";
      return false;
    }
    GuidanceInfo* info = engine->GetGuidanceInfo();
    ScopedLock snapshot(info->lock);
    // The active request comes first; once there is none, the last successful one still tells
    // which options the route was made with.
    const RouteRequestManager* request =
        info->activeRequest != nullptr ? info->activeRequest : info->lastSuccessfulRequest;
    if (request == nullptr) {
      line = "request=-";
    } else {
      line = "use=" + std::to_string(request->GetOptions().useTrafficInfo ? 1 : 0) +
             " jam-mode=" + std::to_string(request->GetOptions().trafficJamAvoidanceMode);
    }
    // Looked up by id each time instead of keeping a pointer, since the store may have dropped the
    // message in between; that reads as "message=-", as does an id of 0, when none was placed.
    const TrafficMessage* message =
        info->trafficStore != nullptr && placedMessage_ != 0 ? info->trafficStore->FindMessage(placedMessage_) : nullptr;
    if (message == nullptr || message->detail == nullptr) {
      line += " message=-";
    } else {
      line += " on-route=" + std::to_string(message->detail->onRoute) +
              " reroute-requested=" + std::to_string(message->detail->rerouteRequested) +
              " avoid=" + std::to_string(message->detail->avoid);
      // Compares addresses: 1 only when the store's next relevant message is this very object. The
      // store cannot be null here, because the message was found in it.
      line += " next=" + std::to_string(info->trafficStore->nextRelevant == message ? 1 : 0);
      // Which route is followed: a new route for the message changes the id or the revision.
      line += " route=" + std::to_string(info->followedRouteId) + "/" + std::to_string(info->routeRevision);
    }
  }
  return AppendReading(words[1], line, why);
}
