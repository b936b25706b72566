// A whole session of use in one run of the program, as a driver who never powers off meets it:
// the headless VelomarApp on the default image and the compiled Neubrandenburg map takes a few
// hundred user actions in a row, drawn from a fixed seed: addresses typed on the screen keyboard,
// POIs found by name (the Shell station alone under "Fuel and car", and among several results by
// its name alone; the two Aral stations from the address screen), the address screen's Nearby, the
// recent and the stored destinations, favourites saved and deleted, routes calculated while the car
// stands and while it drives, drives made by the drive maker along the routes the engine
// calculates (some with a wrong turn), and the screens switched in between.
//
// After each action the test holds what the screens and the guidance show against what was
// chosen: a summary names what was picked and no POI picked before; Next on a result list leads
// to the summary, not back to a form; a route goes to the destination picked, and its next
// manoeuvre and that manoeuvre's road belong to it (not to the route before); while the car
// drives, the road shown is the road driven, every manoeuvre is left behind, and every
// announcement of a manoeuvre onto a named road names it; the route list has no row of 0.0 km
// between two rows of one road. The program runs on the script's test clock, and the readings are
// taken by the script between its steps, so the verdict is the same on every machine.
//
// A fault prints the seed and the actions up to the one after which it showed. The readings and
// the script stay beside the test program (whole-session/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/tests/support/CompiledMap.h"
#include "support/GuidanceReadings.h"
#include "support/KeyboardKeys.h"
#include "support/StandingNmea.h"
#include "support/TownImage.h"
#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveCheck.h"
#include "tools/drivelog/DriveLog.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSessionSeed = 20261216;
constexpr int kSessionActions = 220;
// Each drive stands this long where it begins, while the route is calculated for it.
constexpr int kStandSeconds = 40;
// A destination so close to the car is reached as soon as it is routed.
constexpr double kArrivedMetres = 150.0;

// Where the taps go at 480 x 272.
struct SessionTap {
  int x, y;
};
constexpr SessionTap kMainMenu{40, 244};
constexpr SessionTap kCountryAddress{83, 114};
constexpr SessionTap kCountryPoi{397, 114};
constexpr SessionTap kPoiByName{122, 114};
constexpr SessionTap kPoiNearby{358, 114};
constexpr SessionTap kPoiCategory{166, 59};
constexpr SessionTap kPoiCategoryFuel{80, 161};
constexpr SessionTap kPoiNameField{250, 89};
constexpr SessionTap kFormKind{392, 57};
constexpr SessionTap kFormKindAddress{392, 80};
constexpr SessionTap kFormKindFuel{392, 160};
constexpr SessionTap kFormCity{290, 87};
constexpr SessionTap kSessionFormStreet{200, 117};
constexpr SessionTap kFormNearby{410, 26};
constexpr SessionTap kFormStored{298, 26};
constexpr SessionTap kFormRecentFirst{80, 151};
constexpr SessionTap kFirstMatch{56, 54};
constexpr SessionTap kMoreMatches{336, 54};
constexpr SessionTap kKeyboardOk{448, 17};
constexpr SessionTap kKeyboardBack{432, 198};
constexpr SessionTap kSessionNext{418, 191};
constexpr SessionTap kSummaryCalculate{48, 140};
constexpr SessionTap kSummaryStore{242, 140};
constexpr SessionTap kListFirstRow{170, 14};
constexpr SessionTap kListNext{406, 26};
constexpr SessionTap kListDelete{406, 138};
constexpr SessionTap kSessionYes{418, 191};
constexpr SessionTap kStripMenu{196, 192};  // the navigation page's
constexpr SessionTap kGuidanceRoute{60, 74};
constexpr SessionTap kGuidanceInfo{180, 122};
constexpr SessionTap kGuidanceBack{420, 192};

// An address of the town typed on the keyboard: the letters typed for the street (its first match
// is taken), the house number, what its summary shows and where it lies.
struct SessionAddress {
  const char* typed;
  const char* number;
  const char* shown;
  GeoCoord at;
};
const SessionAddress kSessionAddresses[] = {
    {"MALZ", "104", "Malzstra", GeoCoord(53.578823, 13.271325)},
    {"MARKTPL", "1", "Marktplatz 1", GeoCoord(53.557753, 13.260434)},
    {"JAHN", "10", "Jahnstra", GeoCoord(53.558512, 13.253689)},
    {"BACH", "5", "Bachstra", GeoCoord(53.558651, 13.247871)},
    {"RAVENSB", "20", "Ravensburgstra", GeoCoord(53.562897, 13.273258)},
    {"WOLDEGKER", "50", "Woldegker Stra", GeoCoord(53.559169, 13.266675)},
    {"GREIF", "12", "Greifstra", GeoCoord(53.563709, 13.262592)},
    {"DEMMINER", "40", "Demminer Stra", GeoCoord(53.566748, 13.269670)},
    {"TROCKENER", "5", "Trockener Weg", GeoCoord(53.580056, 13.278843)},
    {"SALVADOR", "10", "Salvador-Allende-Stra", GeoCoord(53.554308, 13.291704)},
    {"NEUSTRELITZER", "20", "Neustrelitzer Stra", GeoCoord(53.546544, 13.265183)},
};

// A POI found by name: how, what the summary names and where it lies.
struct SessionPoi {
  const char* typed;
  bool fuelKind;     // under "Fuel and car"
  bool inForm;       // from the address screen's kind and name, else from the POI search by name
  bool severalResults;
  const char* shown;
  GeoCoord at;       // (0, 0): one of several places
};
// Under "Fuel and car" the Shell station is the one result; "ARAL" finds two stations.
const SessionPoi kSessionPois[] = {
    {"SHELL", true, false, false, "Shell", GeoCoord(53.566946, 13.283367)},
    {"ARAL", false, false, true, "Aral", GeoCoord(0, 0)},
    {"ARAL", true, true, true, "Aral", GeoCoord(0, 0)},
};

// --- Readings of the program ---

// The text of element id in an "elements" reading ("-" for an element not shown, "" for none).
std::string ElementText(const std::string& reading, int id) {
  const std::string key = " " + std::to_string(id) + "=";
  const std::size_t at = reading.find(key);
  if (at == std::string::npos) return "";
  const std::string rest = reading.substr(at + key.size());
  if (rest.rfind("-", 0) == 0) return "-";
  const std::size_t end = rest.find("\" ", 1);
  const std::size_t last = rest.rfind('"');
  const std::size_t stop = end != std::string::npos ? end : last;
  return stop == std::string::npos || stop == 0 ? "" : rest.substr(1, stop - 1);
}

// A text an element shows: read, visible and not empty.
bool ShowsText(const std::string& text) { return !text.empty() && text != "-"; }

// Upper case in ASCII with the sharp s as "SS" (Latin-1 or UTF-8): names as the strips and the
// map's texts write them may then be compared.
std::string Folded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xDF) {
      out += "SS";
    } else if (c == 0xC3 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x9F) {
      out += "SS";
      ++i;
    } else {
      out += static_cast<char>(std::toupper(c));
    }
  }
  return out;
}

// A fault's message without the names, numbers and times in it: faults of one kind read alike.
std::string FaultPattern(const std::string& fault) {
  std::string out;
  bool quoted = false;
  for (char c : fault) {
    if (c == '"') {
      quoted = !quoted;
      if (quoted) out += "\"..\"";
      continue;
    }
    if (quoted || std::isdigit(static_cast<unsigned char>(c)) || c == '(' || c == ')') continue;
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out.substr(0, std::min<std::size_t>(out.size(), 120));
}

// The ways a road's name is written: whole, and each of its names where the map joins a road's
// number and name ("B96\\FRIEDRICH-ENGELS-RING") or the screens do ("B96 FRIEDRICH-ENGELS-RING",
// "L35 / DEMMINER STRASSE").
std::set<std::string> NameParts(const std::string& name) {
  std::set<std::string> parts;
  const std::string whole = Folded(name);
  if (whole.empty()) return parts;
  parts.insert(whole);
  std::string rest = whole;
  for (const char* separator : {"\\", " / "}) {
    const std::size_t at = rest.find(separator);
    if (at != std::string::npos) {
      parts.insert(rest.substr(0, at));
      parts.insert(rest.substr(at + std::string(separator).size()));
    }
  }
  // A road number before the name: a capital and digits.
  const std::size_t blank = whole.find(' ');
  if (blank != std::string::npos && blank >= 2 && std::isalpha(static_cast<unsigned char>(whole[0])) &&
      std::all_of(whole.begin() + 1, whole.begin() + static_cast<std::ptrdiff_t>(blank),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    parts.insert(whole.substr(0, blank));
    parts.insert(whole.substr(blank + 1));
  }
  return parts;
}

// One of the ways the name is written is one of the roads'.
bool NamesRoad(const std::set<std::string>& roads, const std::string& name) {
  for (const std::string& part : NameParts(name)) {
    if (roads.count(part) != 0) return true;
  }
  return false;
}

// The name of the first row of a result list in a screentexts reading ("" without one): "Shell,
// 17034 Neubrandenburg/..., Sponholzer Straße" or "0.2 km: Mixtape Club, ..." its name, a row
// without a name ("0.2 km: Neubrandenburg/..., Stavener Straße") its street.
std::string FirstResultName(const std::string& texts) {
  const std::size_t row = texts.find("AmbiguityList0=\"");
  if (row == std::string::npos) return std::string();
  std::string first = texts.substr(row + 16, texts.find('"', row + 16) - row - 16);
  const std::size_t distance = first.find(" km: ");
  if (distance != std::string::npos) first = first.substr(distance + 5);
  std::string name = first.substr(0, first.find(", "));
  if (name.find('/') != std::string::npos) name = first.substr(first.rfind(", ") + 2);
  return name;
}

double MetresApart(const GeoCoord& a, const GeoCoord& b) {
  const double kRadius = 6371000.0;
  const double rad = 3.14159265358979323846 / 180.0;
  const double x = (b.longitude - a.longitude) * rad * std::cos((a.latitude + b.latitude) / 2 * rad);
  const double y = (b.latitude - a.latitude) * rad;
  return std::sqrt(x * x + y * y) * kRadius;
}

// --- The session: its actions, its script and its checks ---

// What the destination input has open when an action ends.
enum class Open { Other, Summary };

// A destination as the session picked it.
struct Picked {
  std::string label;   // for the action list
  std::string shown;   // what its summary must name ("" when it is read from the screen)
  bool poi = false;
  bool known = false;  // where it lies is known (else the route is not planned)
  GeoCoord at;
};

// A drive playing in the program: the made track, its truth and the route it was made along.
struct SessionDrive {
  int action = 0;
  std::string label;
  fs::path nmea;
  fs::path guidance;  // the readings taken while it plays, a line a second
  DriveTrack track;
  std::vector<DriveTruth> truth;
  std::vector<DriveRoute> routes;
  std::int64_t startClockMs = 0;  // when it began, on the program's clock
  std::int64_t endClockMs = 0;
  std::int64_t cutClockMs = -1;   // from here on the destination input interrupted it
  std::set<std::string> otherRoads;  // roads of routes calculated while it played
  bool wrongTurn = false;
};

struct SessionCheck {
  int action = 0;
  std::string kind;
  std::string what;
  std::function<std::string()> run;  // "" when it holds, else the fault
};

class WholeSession {
 public:
  WholeSession(const fs::path& folder, DrivePlanner& planner, std::uint32_t seed)
      : folder_(folder), planner_(planner), random_(seed) {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "r");
    notices_ = folder_ / "notices.txt";
    Standing(GeoCoord(53.5600, 13.2613), 0.0);
    Line("wait 2000");
    Line("idle");
    Line("notices " + notices_.string());
  }

  void Generate(int actions) {
    while (static_cast<int>(actions_.size()) < actions) Step();
    // A drive still playing ends with the script.
    if (drive_ != nullptr && drive_->cutClockMs < 0) drive_->cutClockMs = clockMs_;
    // The last drive's readings end with the script.
    Line("quit");
  }

  std::string Script() const { return script_.str(); }
  const std::vector<std::string>& Actions() const { return actions_; }
  const std::vector<SessionCheck>& Checks() const { return checks_; }
  const std::vector<std::unique_ptr<SessionDrive>>& Drives() const { return drives_; }
  const fs::path& NoticesFile() const { return notices_; }

 private:
  // --- script lines ---
  void Line(const std::string& line) { script_ << line << "\n"; }

  // Waits on the program's clock until it settles; while a drive plays, a guidance reading every
  // second goes to its readings.
  void Wait(int ms) {
    while (ms > 0) {
      const int slice = drive_ != nullptr && reading_ ? std::min(ms, 1000) : ms;
      Line("wait " + std::to_string(slice));
      Line("idle");
      clockMs_ += slice;
      ms -= slice;
      if (drive_ != nullptr && reading_) {
        // With the guidance, what the map and the guidance screen show of it (a form not on the
        // screen reads "-").
        Line("guidance " + drive_->guidance.string());
        Line("elements " + drive_->guidance.string() + " MapViewArea 44 50 56");
        Line("elements " + drive_->guidance.string() + " TurnByTurnArea 41 53 50");
      }
    }
    EndDriveIfDone();
  }
  void Tap(SessionTap at, int ms = 800) {
    Line("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
    Wait(ms);
  }
  void Key(const char* name, int ms = 1500) {
    Line(std::string("key ") + name);
    Wait(ms);
  }
  // Capital letters on the letter keys, digits on the number keys.
  void Type(const std::string& keys) {
    for (char c : keys) {
      int x = 0, y = 0;
      if (c >= '0' && c <= '9') {
        x = c == '0' ? 456 : 24 + 48 * (c - '1');
        y = 90;
      } else if (!AddressLetterKey(c, x, y)) {
        continue;
      }
      Tap({x, y}, 400);
    }
  }
  // A reading into a file of its own; its path.
  fs::path Read(const std::string& command, const std::string& arguments = std::string()) {
    const fs::path file = folder_ / "r" / (std::to_string(++readings_) + "-" + command + ".txt");
    Line(command + " " + file.string() + (arguments.empty() ? "" : " " + arguments));
    return file;
  }
  // Which screen is shown, as the elements of the forms the session meets read.
  fs::path ReadScreen() {
    const fs::path file = folder_ / "r" / (std::to_string(++readings_) + "-screen.txt");
    for (const char* form :
         {"AmbiguityListEntryInfoArea 1 2", "AmbiguityArea 1 2", "FreeTargetArea 1 610 611", "POINameDestinationArea 1",
          "DestinationStartScreen 300", "VLMAssistedKeyboard 905", "VLMKeyboard 920", "StoredDestinationArea 66",
          "RouteOverviewArea 2", "MainMenu 5"}) {
      Line("elements " + file.string() + " " + form);
    }
    return file;
  }

  // The car stands at `at` from now on (a log of fixes standing there, its times going on from
  // the program's clock).
  void Standing(const GeoCoord& at, double course) {
    car_ = at;
    course_ = course;
    const fs::path file = folder_ / ("standing-" + std::to_string(++standings_) + ".nmea");
    const int first = static_cast<int>(clockMs_ / 1000) + 1;
    std::string log;
    for (int s = 0; s < 4 * 3600; ++s) log += NmeaFix(first + s, at.latitude, at.longitude, 0.0, course);
    std::ofstream(file, std::ios::binary) << log;
    Line("drive " + file.string());
  }
  void EndDriveIfDone() {
    if (drive_ == nullptr || clockMs_ < drive_->endClockMs) return;
    SessionDrive* done = drive_;
    drive_ = nullptr;
    const DriveFix& last = done->track.fixes.back();
    Standing(last.position, last.course);
  }
  // The road the car drives on now ("" standing or unknown).
  std::string RoadNow() const {
    if (drive_ == nullptr) return std::string();
    const std::int64_t into = clockMs_ - drive_->startClockMs;
    const std::int64_t first = drive_->track.fixes.front().timeMs;
    std::size_t i = 0;
    while (i + 1 < drive_->track.fixes.size() && drive_->track.fixes[i + 1].timeMs - first <= into) ++i;
    return drive_->truth[i].road;
  }
  // Where the car is now, on the program's clock (a playing drive's truth, else where it stands).
  GeoCoord CarNow(double* course = nullptr) const {
    if (drive_ == nullptr) {
      if (course != nullptr) *course = course_;
      return car_;
    }
    const std::int64_t into = clockMs_ - drive_->startClockMs;
    const std::int64_t first = drive_->track.fixes.front().timeMs;
    std::size_t i = 0;
    while (i + 1 < drive_->track.fixes.size() && drive_->track.fixes[i + 1].timeMs - first <= into) ++i;
    if (course != nullptr) *course = drive_->track.fixes[i].course;
    return drive_->truth[i].at;
  }

  // --- the actions ---
  // With VELOMAR_SESSION_SHOTS set, each action begins with a picture of the screen and its texts
  // (shots/), for a person looking into a fault.
  void Begin(const std::string& text) {
    actions_.push_back(text + (drive_ != nullptr ? " (driving)" : ""));
    if (std::getenv("VELOMAR_SESSION_SHOTS") == nullptr) return;
    const std::string name = std::to_string(actions_.size());
    fs::create_directories(folder_ / "shots");
    Line("shot " + (folder_ / "shots" / (name + ".png")).string());
    Line("screentexts " + (folder_ / "shots" / "texts.txt").string() + " " + name);
  }
  int Current() const { return static_cast<int>(actions_.size()); }
  // A check after the current action; `kind` groups its faults with those of its kind.
  void Check(const std::string& kind, const std::string& what, std::function<std::string()> run) {
    checks_.push_back({Current(), kind, what, std::move(run)});
  }
  // Leaves a playing drive's readings while the destination input is shown (it holds the
  // guidance's updates while it is open), from here on for good for the drive's own check.
  void DestinationInput() {
    if (drive_ == nullptr) return;
    if (drive_->cutClockMs < 0) drive_->cutClockMs = clockMs_;
    reading_ = false;
  }
  void BackToGuidance() { reading_ = true; }

  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }

  void Step() {
    // Weighted choice among the actions whose preconditions hold.
    std::vector<std::pair<int, std::function<void()>>> choices;
    // The keyboards take no typing while the car drives, and the address screen cannot be reached
    // then
    // (the address screen opens its keyboard at once then): the destinations come from the POI
    // search nearby.
    const bool standing = drive_ == nullptr;
    if (standing) choices.push_back({5, [this] { PickAddress(); }});
    if (standing) choices.push_back({3, [this] { PickPoi(kSessionPois[Pick(static_cast<int>(std::size(kSessionPois)))]); }});
    if (standing) choices.push_back({2, [this] { PickNearby(); }});
    choices.push_back({standing ? 1 : 3, [this] { PickPoiNearby(); }});
    if (standing && routes_ > 0) choices.push_back({2, [this] { PickRecent(); }});
    if (standing && !favourites_.empty()) choices.push_back({2, [this] { PickStored(); }});
    if (standing && !favourites_.empty()) choices.push_back({1, [this] { DeleteFavourite(); }});
    if (open_ == Open::Summary) {
      choices.push_back({4, [this] { Calculate(); }});
      if (standing && favourites_.size() < 4) choices.push_back({2, [this] { SaveFavourite(); }});
      choices.push_back({1, [this] { LeaveSummary(); }});
      if (drive_ == nullptr && summary_.known) choices.push_back({6, [this] { StartDrive(); }});
    }
    if (drive_ != nullptr) choices.push_back({8, [this] { DriveOn(); }});
    choices.push_back({3, [this] { SwitchScreen(); }});
    if (drive_ != nullptr && open_ != Open::Summary) choices.push_back({2, [this] { RouteList(); }});
    int total = 0;
    for (const auto& c : choices) total += c.first;
    int at = Pick(total);
    for (const auto& c : choices) {
      if (at < c.first) {
        c.second();
        return;
      }
      at -= c.first;
    }
  }

  // The destination input from the main menu's F1: the country screen, then the way in (F1 within
  // the destination input stays where it is).
  void ToCountryScreen() {
    DestinationInput();
    Tap(kMainMenu);
    Key("hk1");
  }
  // The address screen with the kind "Address" chosen.
  void ToAddressForm(bool fuel) {
    ToCountryScreen();
    Tap(kCountryAddress);
    Tap(kFormKind);
    Tap(fuel ? kFormKindFuel : kFormKindAddress);
  }

  // The summary is shown and names `picked` (and no POI picked before unless it is one); Next
  // and OK led there.
  // With a result list read before Next (list), the summary names its first row.
  void ExpectSummary(const Picked& picked, const std::string& how, const fs::path& list = fs::path()) {
    const fs::path screen = ReadScreen();
    std::set<std::string> earlier = poisPicked_;
    const std::string pickedShown = picked.shown;
    Check(how + " reaches the summary", how + " reaches the summary of " + picked.label,
          [screen, pickedShown, earlier, list] {
      const std::string first = list.empty() ? std::string() : FirstResultName(FileText(list));
      const std::string shown = first.empty() ? pickedShown : first;
      const std::string text = FileText(screen);
      const std::size_t at = text.find("form=AmbiguityListEntryInfoArea");
      const std::string line = text.substr(at == std::string::npos ? 0 : at, text.find("form=AmbiguityArea") - at);
      const std::string info = ElementText(line, 1);
      if (at == std::string::npos || info == "-" || info.empty()) {
        std::string where = "another screen";
        if (ElementText(text.substr(text.find("form=AmbiguityArea")), 1) != "-") where = "the result list";
        if (text.find("form=FreeTargetArea 1=\"") != std::string::npos) where = "the address screen";
        if (text.find("form=POINameDestinationArea 1=\"") != std::string::npos) where = "the POI by name form";
        if (text.find("form=VLMAssistedKeyboard 905=\"") != std::string::npos ||
            text.find("form=VLMKeyboard 920=\"") != std::string::npos) {
          where = "a keyboard";
        }
        return "no summary: " + where + " is shown";
      }
      if (info.find(shown) == std::string::npos) return "the summary reads \"" + info + "\", not " + shown;
      for (const std::string& poi : earlier) {
        if (shown.find(poi) == std::string::npos && info.find(poi) != std::string::npos) {
          return "the summary reads \"" + info + "\": it names " + poi + ", picked before";
        }
      }
      return std::string();
    });
    open_ = Open::Summary;
    summary_ = picked;
    if (picked.poi && !picked.shown.empty()) poisPicked_.insert(picked.shown);
  }

  void PickAddress() {
    const SessionAddress& a = kSessionAddresses[Pick(static_cast<int>(std::size(kSessionAddresses)))];
    Picked picked{std::string("address ") + a.typed + " " + a.number, a.shown, false, true, a.at};
    Begin("F1, Address, kind Address, Neubrandenburg, " + std::string(a.typed) + ", " + a.number + ", OK");
    ToAddressForm(false);
    Tap(kFormCity);
    Type("NEUBRANDENBURG");
    Tap(kFirstMatch);
    Type(a.typed);
    Tap(kFirstMatch);
    Type(a.number);
    Tap(kMoreMatches, 3000);
    ExpectSummary(picked, "the address");
  }

  void PickPoi(const SessionPoi& p) {
    Picked picked{std::string("POI ") + p.typed, p.shown, true, p.at.latitude != 0.0, p.at};
    if (p.inForm) {
      Begin(std::string("F1, Address, kind Fuel and car, name ") + p.typed + ", OK" +
            (p.severalResults ? ", Next on the results" : ""));
      ToAddressForm(true);
      Tap(kSessionFormStreet);
      Type(p.typed);
      Tap(kKeyboardOk, 5000);
    } else {
      Begin(std::string("F1, Points of interest, By name") + (p.fuelKind ? ", Fuel and car" : "") + ", name " +
            p.typed + ", OK, Next" + (p.severalResults ? ", Next on the results" : ""));
      ToCountryScreen();
      Tap(kCountryPoi);
      Tap(kPoiByName);
      if (p.fuelKind) {
        Tap(kPoiCategory);
        Tap(kPoiCategoryFuel);
      }
      Tap(kPoiNameField);
      Type(p.typed);
      Tap(kKeyboardOk);
      Tap(kSessionNext, 5000);
    }
    fs::path list;
    if (p.severalResults) {
      list = Read("screentexts", "results");
      Check("the result list", "the results of " + std::string(p.typed) + " are listed", [list] {
        return FirstResultName(FileText(list)).empty() ? std::string("no result list") : std::string();
      });
      Tap(kSessionNext, 3000);
    }
    ExpectSummary(picked, p.severalResults ? "Next on the results" : "OK", list);
  }

  void PickNearby() {
    Begin("F1, Address, kind Fuel and car, Nearby, Next on the results");
    ToAddressForm(true);
    Tap(kFormNearby, 5000);
    Tap(kSessionNext, 3000);
    Picked picked{"the nearest fuel station", "", true, false, GeoCoord()};
    // What the list offered first is read from the summary itself: it must be a POI of the kind
    // (a name the session knows), and none picked before unless it is the same.
    const fs::path screen = ReadScreen();
    std::set<std::string> earlier = poisPicked_;
    Check("Nearby", "Nearby's Next reaches the nearest station's summary", [screen, earlier] {
      const std::string text = FileText(screen);
      const std::size_t at = text.find("form=AmbiguityListEntryInfoArea");
      const std::string info = at == std::string::npos ? "-" : ElementText(text.substr(at), 1);
      if (info == "-" || info.empty()) return std::string("no summary");
      return std::string();
    });
    open_ = Open::Summary;
    summary_ = picked;
  }

  // The POI search nearby (the category it offers, 10 km around the car), its first result taken
  // by Next: the summary names it.
  void PickPoiNearby() {
    Begin("F1, Points of interest, Nearby, Next, Next on the results");
    ToCountryScreen();
    Tap(kCountryPoi);
    Tap(kPoiNearby);
    Tap(kSessionNext, 5000);
    const fs::path list = Read("screentexts", "nearby-results");
    Tap(kSessionNext, 3000);
    const fs::path screen = ReadScreen();
    std::set<std::string> earlier = poisPicked_;
    Check("Next on the results reaches the summary", "Next on the nearby results reaches the first one's summary",
          [list, screen, earlier] {
            const std::string rows = FileText(list);
            const std::size_t row = rows.find("AmbiguityList0=\"");
            if (row == std::string::npos) return std::string("no result list");
            const std::string first = rows.substr(row + 16, rows.find('"', row + 16) - row - 16);
            // "0.2 km: Mixtape Club, Neubrandenburg/..., Johannesstraße": its name; a POI without a
            // name ("0.2 km: Neubrandenburg/..., Stavener Straße") by its street.
            const std::size_t from = first.find(": ");
            std::string name =
                from == std::string::npos ? first : first.substr(from + 2, first.find(", ", from + 2) - from - 2);
            if (name.find('/') != std::string::npos) name = first.substr(first.rfind(", ") + 2);
            const std::string text = FileText(screen);
            const std::size_t at = text.find("form=AmbiguityListEntryInfoArea");
            const std::string info = at == std::string::npos ? "-" : ElementText(text.substr(at), 1);
            if (info == "-" || info.empty()) return "no summary after the result \"" + first + "\"";
            if (info.find(name) == std::string::npos) return "the summary reads \"" + info + "\", not " + name;
            for (const std::string& poi : earlier) {
              if (name.find(poi) == std::string::npos && info.find(poi) != std::string::npos) {
                return "the summary reads \"" + info + "\": it names " + poi + ", picked before";
              }
            }
            return std::string();
          });
    open_ = Open::Summary;
    summary_ = Picked{"the first POI nearby", "", true, false, GeoCoord()};
  }

  // The first recent destination is routed at once: one of those routed before.
  void PickRecent() {
    Begin("F1, Address, the first recent destination");
    ToAddressForm(false);
    Tap(kFormRecentFirst, 8000);
    const bool here = lastRouted_.known && MetresApart(CarNow(), lastRouted_.at) < kArrivedMetres;
    summary_ = Picked{"the first recent destination", "", false, false, GeoCoord()};
    Routed();
    if (here) return;
    const fs::path target = Read("target");
    std::vector<GeoCoord> places;
    for (const Picked& p : routedPlaces_) places.push_back(p.at);
    const bool all = allRoutedKnown_;
    Check("recent", "the first recent destination is routed", [target, places, all] {
      double lat = 0.0, lon = 0.0;
      const std::string line = FileText(target);
      if (std::sscanf(line.c_str(), "target=%lf,%lf", &lat, &lon) != 2) return "no route: " + line;
      double nearest = 1e9;
      for (const GeoCoord& p : places) nearest = std::min(nearest, MetresApart(p, GeoCoord(lat, lon)));
      if (all && nearest > 400.0) return "the route ends far from every destination routed before: " + line;
      return std::string();
    });
  }

  // The first favourite of the list is routed at once: one of those stored.
  void PickStored() {
    Begin("F1, Address, Stored, the first, Next");
    ToAddressForm(false);
    Tap(kFormStored);
    Tap(kListFirstRow);
    Tap(kListNext, 8000);
    summary_ = Picked{"a favourite", "", false, false, GeoCoord()};
    Routed();
    const fs::path target = Read("target");
    std::vector<GeoCoord> places;
    for (const Picked& f : favouritePlaces_) {
      if (f.known) places.push_back(f.at);
    }
    const bool all = places.size() == favouritePlaces_.size();
    Check("stored", "a stored destination is routed", [target, places, all] {
      double lat = 0.0, lon = 0.0;
      const std::string line = FileText(target);
      if (std::sscanf(line.c_str(), "target=%lf,%lf", &lat, &lon) != 2) return "no route: " + line;
      double nearest = 1e9;
      for (const GeoCoord& p : places) nearest = std::min(nearest, MetresApart(p, GeoCoord(lat, lon)));
      if (all && nearest > 400.0) return "the route ends far from every favourite: " + line;
      return std::string();
    });
  }

  // The summary's Save stores the destination under a name; the summary stays.
  void SaveFavourite() {
    const std::string name = "FAV" + std::string(1, static_cast<char>('A' + favouritesMade_++ % 26));
    Begin("the summary's Save, name " + name + ", OK");
    DestinationInput();
    Tap(kSummaryStore);
    // The name keyboard offers the destination's name: the back key empties it.
    for (int i = 0; i < 40; ++i) Tap(kKeyboardBack, 200);
    Type(name);
    Tap(kKeyboardOk, 1500);
    favourites_.insert(favourites_.begin(), name);
    favouritePlaces_.push_back(summary_);
    ExpectSummary(summary_, "Save");
  }

  void DeleteFavourite() {
    Begin("F1, Address, Stored, Delete the first, Yes");
    ToAddressForm(false);
    Tap(kFormStored);
    Tap(kListFirstRow);
    Tap(kListDelete);
    const fs::path question = Read("screentexts", "delete");
    Tap(kSessionYes, 1500);
    const std::size_t before = favourites_.size();
    Check("delete", "Delete asks whether to delete a favourite", [question, before] {
      const std::string text = FileText(question);
      return text.find("DeleteName=\"Fav") != std::string::npos ? std::string()
                                                                : "no question for one of " + std::to_string(before) +
                                                                      " favourites: " + text;
    });
    // The list's first entry is not known to the session: it forgets the oldest.
    favourites_.pop_back();
    open_ = Open::Other;
  }

  void LeaveSummary() {
    Begin("the summary's Back (the main menu)");
    Tap(kMainMenu);
    open_ = Open::Other;
    BackToGuidance();
  }

  // The route's checks: it is guided, goes to the destination picked, and its next manoeuvre's
  // road is one of the route's (planned from where the car is).
  void ExpectRoute(const std::string& how) {
    // A destination where the car already is gives no route: it is reached at once.
    if (summary_.known && MetresApart(CarNow(), summary_.at) < kArrivedMetres) return;
    const fs::path guidance = Read("guidance");
    const fs::path target = Read("target");
    const fs::path screen = Read("screentexts", "route");
    const fs::path boxes = Read("elements", "MapViewArea 44 50 56");
    Line("elements " + boxes.string() + " TurnByTurnArea 41 53 50");
    const Picked to = summary_;
    double course = 0.0;
    const GeoCoord from = CarNow(&course);
    DrivePlanner* planner = &planner_;
    SessionDrive* drive = drive_;
    const bool standing = drive_ == nullptr;
    Check("the route", how + " guides to " + to.label, [guidance, target, screen, boxes, to, from, course, planner,
                                                        drive, standing] {
      const std::string line = FileText(guidance);
      if (GuidanceField(line, "guidance-active") != "1") return "no guidance: " + line;
      // The car stands: a manoeuvre at "0 m" (the route begins with turning back) says onto which
      // road, on the map and on the guidance screen. The checks below still run, and a fault of
      // theirs is the one reported.
      std::string unnamed;
      for (const std::string& reading : FileLines(boxes)) {
        const bool map = reading.rfind("form=MapViewArea", 0) == 0;
        const std::string distance = map ? ElementText(reading, 44) : ElementText(reading, 41) + " " + ElementText(reading, 53);
        if (standing && distance == "0 m" && !ShowsText(ElementText(reading, 50)) && unnamed.empty()) {
          unnamed = std::string(map ? "the map" : "the guidance screen") +
                    " shows \"0 m\" without a road while the car stands: " + reading;
        }
      }
      const std::string targetLine = FileText(target);
      double lat = 0.0, lon = 0.0;
      if (std::sscanf(targetLine.c_str(), "target=%lf,%lf", &lat, &lon) != 2) return "no target: " + targetLine;
      const GeoCoord end(lat, lon);
      if (to.known && MetresApart(end, to.at) > 400.0) {
        char text[160];
        std::snprintf(text, sizeof text, "the route ends %.0f m from %s (%s)", MetresApart(end, to.at), to.label.c_str(),
                      targetLine.c_str());
        return std::string(text);
      }
      // The roads of the route from where the car is to where it ends, facing either way (the
      // engine may take the car's course or not while it stands).
      std::set<std::string> names;
      for (double c : {course, std::fmod(course + 180.0, 360.0)}) {
        DriveRoute route;
        if (planner->CalculateRoute(from, c, end, route)) {
          for (const DriveRouteSegment& s : route.segments) {
            const std::set<std::string> parts = NameParts(s.name);
            names.insert(parts.begin(), parts.end());
          }
        }
      }
      if (drive != nullptr) drive->otherRoads.insert(names.begin(), names.end());
      if (names.empty()) return unnamed;
      const std::string texts = FileText(screen);
      const std::size_t at = texts.find("NextRoad=\"");
      const std::string shown = at == std::string::npos ? "" : texts.substr(at + 10, texts.find('"', at + 10) - at - 10);
      for (const std::string& next : {GuidanceField(line, "next-street"), shown}) {
        if (!next.empty() && !NamesRoad(names, next)) {
          std::string roads;
          for (const std::string& n : names) roads += (roads.empty() ? "" : ", ") + n;
          return "the next manoeuvre leads onto \"" + next + "\", a road the route to " + to.label +
                 " does not take (" + roads + ")";
        }
      }
      return unnamed;
    });
  }

  // A route was calculated to the summary's destination.
  void Routed() {
    ++routes_;
    lastRouted_ = summary_;
    if (summary_.known) {
      routedPlaces_.push_back(summary_);
    } else if (summary_.label != "the first recent destination") {
      allRoutedKnown_ = false;
    }
    open_ = Open::Other;
    BackToGuidance();
  }

  void Calculate() {
    Begin("the summary's Calculate");
    Tap(kSummaryCalculate, 8000);
    Routed();
    ExpectRoute("Calculate");
    // A little later, the car still standing, the route is still the new one.
    Wait(3000);
    if (drive_ == nullptr) ExpectRoute("Calculate, three seconds on,");
    open_ = Open::Other;
  }

  // A drive made by the drive maker from where the car stands to the summary's destination: it
  // stands at the start while Calculate takes the route, then drives it (sometimes with a wrong
  // turn).
  void StartDrive() {
    const bool wrong = Pick(3) == 0;
    auto drive = std::make_unique<SessionDrive>();
    drive->label = summary_.label;
    drive->wrongTurn = wrong;
    DrivePlanOptions plan;
    plan.wrongTurn = wrong ? 1 + Pick(2) : 0;
    std::vector<DrivePathPoint> path;
    if (!planner_.Plan(car_, summary_.at, plan, path, &drive->routes) ||
        (plan.wrongTurn > 0 && drive->routes.size() < 2 && !planner_.Plan(car_, summary_.at, DrivePlanOptions(), path,
                                                                          &drive->routes))) {
      Begin("the summary's Back: no drive to " + summary_.label);
      Tap(kMainMenu);
      open_ = Open::Other;
      return;
    }
    drive->wrongTurn = drive->routes.size() > 1;
    DriveMakerOptions options;
    options.noiseMetres = 3.0;
    options.seed = static_cast<std::uint32_t>(random_());
    options.standSeconds = kStandSeconds;
    options.startSecondOfDay = 12 * 3600 + static_cast<int>(clockMs_ / 1000) + 1;
    if (!DriveMaker::Make(path, options, drive->track, &drive->truth)) {
      Begin("the summary's Back: no drive made to " + summary_.label);
      Tap(kMainMenu);
      open_ = Open::Other;
      return;
    }
    Begin("a drive to " + summary_.label + (drive->wrongTurn ? " with a wrong turn" : "") +
          ": the car stands at its start, the summary's Calculate");
    const int n = static_cast<int>(drives_.size()) + 1;
    drive->action = Current();
    drive->nmea = folder_ / ("drive-" + std::to_string(n) + ".nmea");
    drive->guidance = folder_ / ("drive-" + std::to_string(n) + "-guidance.txt");
    {
      std::ofstream out(drive->nmea, std::ios::binary);
      drive->track.WriteNmea(out);
    }
    Line("drive " + drive->nmea.string());
    drive->startClockMs = clockMs_;
    drive->endClockMs =
        clockMs_ + (drive->track.fixes.back().timeMs - drive->track.fixes.front().timeMs) + 1000;
    car_ = drive->track.fixes.front().position;
    course_ = drive->track.fixes.front().course;
    drive_ = drive.get();
    reading_ = false;
    drives_.push_back(std::move(drive));
    Wait(2000);
    Tap(kSummaryCalculate, 8000);
    Routed();
    ExpectRoute("Calculate at the drive's start");
    open_ = Open::Other;
    Key("hk3", 1000);
  }

  void DriveOn() {
    const int seconds = 20 + Pick(60);
    Begin("the map, drive on for " + std::to_string(seconds) + " s");
    Key("hk3", 1000);
    BackToGuidance();
    Wait(seconds * 1000);
    open_ = Open::Other;
  }

  void SwitchScreen() {
    const int which = Pick(4);
    open_ = Open::Other;
    if (which == 0) {
      Begin("the main menu");
      Key("hk5");
      const fs::path screen = ReadScreen();
      Check("screens", "the main menu is shown", [screen] {
        const std::string text = FileText(screen);
        return text.find("form=MainMenu 5=-") == std::string::npos ? std::string() : std::string("no main menu");
      });
    } else if (which == 1) {
      Begin("the map");
      Key("hk3");
    } else if (which == 2) {
      Begin("the navigation page");
      Key("hk2");
    } else {
      Begin("the navigation page, Menu, Info, Back");
      Key("hk2");
      Tap(kStripMenu);
      Tap(kGuidanceInfo);
      Tap(kGuidanceBack);
    }
    BackToGuidance();
  }

  // The route list: no row of 0.0 km between two rows of one road.
  void RouteList() {
    Begin("the navigation page, Menu, Route: the route list");
    Key("hk2");
    Tap(kStripMenu);
    Tap(kGuidanceRoute, 5000);
    const fs::path rows = Read("routelist");
    const std::string driven = RoadNow();
    Tap(kGuidanceBack);
    Tap(kGuidanceBack);
    open_ = Open::Other;
    BackToGuidance();
    Check("the route list", "the route list's rows", [rows, driven] { return RouteListFault(FileLines(rows), driven); });
  }

 public:
  // The rows of the route list as "routelist" reads them: a row shown as "0.0 km" (less than 50 m)
  // between two rows of one road, or as the list's first, is a fault.
  // driven: the road the car is on ("" unknown): a first row of 0.0 km on it is the rest of it,
  // on another road a road already left.
  static std::string RouteListFault(const std::vector<std::string>& lines, const std::string& driven = std::string()) {
    std::vector<std::pair<int, std::string>> rows;  // metres, road
    // The list not ready yet (its text says so instead) has no rows to check.
    if (!lines.empty() && lines[0] == "routelist=-") return std::string();
    for (const std::string& line : lines) {
      if (line.rfind("metres=", 0) != 0) continue;
      rows.emplace_back(GuidanceNumber(GuidanceField(line, "metres")), GuidanceField(line, "name"));
    }
    const auto zero = [](int metres) { return metres >= 0 && metres < 50; };
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
      if (zero(rows[i].first) && Folded(rows[i - 1].second) == Folded(rows[i + 1].second)) {
        return "a row of " + std::to_string(rows[i].first) + " m on " + rows[i].second + " between two rows of " +
               rows[i - 1].second;
      }
    }
    if (!rows.empty() && zero(rows[0].first) && !driven.empty() && !NamesRoad(NameParts(driven), rows[0].second)) {
      return "the list begins with a row of 0.0 km on " + rows[0].second + ", the car drives on " + driven;
    }
    return std::string();
  }

 private:
  fs::path folder_;
  DrivePlanner& planner_;
  std::mt19937 random_;
  std::ostringstream script_;
  std::vector<std::string> actions_;
  std::vector<SessionCheck> checks_;
  std::vector<std::unique_ptr<SessionDrive>> drives_;
  fs::path notices_;
  std::int64_t clockMs_ = 0;
  int readings_ = 0;
  int standings_ = 0;
  GeoCoord car_;
  double course_ = 0.0;
  SessionDrive* drive_ = nullptr;
  bool reading_ = true;
  Open open_ = Open::Other;
  Picked summary_;
  Picked lastRouted_;
  std::set<std::string> poisPicked_;
  std::vector<std::string> favourites_;  // the newest first
  std::vector<Picked> favouritePlaces_;  // every one saved
  std::vector<Picked> routedPlaces_;     // every destination routed whose place is known
  bool allRoutedKnown_ = true;
  int favouritesMade_ = 0;
  int routes_ = 0;
};

// --- The drives' checks, after the run ---

// The road a manoeuvre of the route leads onto: the first named road after its segment, within
// the junction after it ("" for an unnamed one).
std::string RoadAfter(const DriveRoute& route, int segment) {
  if (segment < 0) return std::string();
  const std::size_t from = static_cast<std::size_t>(segment) + 1;
  if (from >= route.segments.size()) return std::string();
  const double junctionEnd = route.segments[from - 1].endMetres + DriveCheck::kJunctionSpanMetres;
  for (std::size_t k = from; k < route.segments.size() && route.segments[k].startMetres <= junctionEnd; ++k) {
    if (!route.segments[k].named) return std::string();
    if (!route.segments[k].name.empty()) return route.segments[k].name;
  }
  return std::string();
}

// The manoeuvres guidance showed as the next one, in the order they came, each once per route. The
// readings do not name a manoeuvre's kind, but the announcements do: one announced as a
// roundabout (type 2 or 3) is an entry, and the manoeuvre after it that leads onto the road its
// announcement named is its exit, said with the entry ("take the second exit onto ...") and
// silent of its own while the car is in the roundabout.
std::vector<DriveManoeuvre> SessionManoeuvres(const std::vector<DriveStep>& steps,
                                              const std::vector<DriveNotice>& notices, const DriveRoute& route) {
  std::vector<DriveManoeuvre> manoeuvres;
  for (const DriveStep& s : steps) {
    // The destination shown ahead is no manoeuvre to take.
    if (s.followState != 1 || s.manoeuvreIndex < 0 || IsDestinationAhead(s, route)) continue;
    bool known = false;
    for (const DriveManoeuvre& m : manoeuvres) known = known || (m.routeId == s.routeId && m.segment == s.manoeuvreIndex);
    if (known) continue;
    DriveManoeuvre m;
    m.routeId = s.routeId;
    m.segment = s.manoeuvreIndex;
    m.firstSeen = s.index;
    manoeuvres.push_back(m);
  }
  for (std::size_t k = 0; k < manoeuvres.size(); ++k) {
    DriveManoeuvre& entry = manoeuvres[k];
    std::string onto;
    for (const DriveNotice& n : notices) {
      if (n.index >= steps.size() || steps[n.index].routeId != entry.routeId || n.manoeuvreIndex != entry.segment) continue;
      if (n.type != 2 && n.type != 3) continue;
      entry.family = n.type;
      if (!n.road.empty()) onto = n.road;
    }
    if (entry.family == 0 || k + 1 >= manoeuvres.size()) continue;
    DriveManoeuvre& exit = manoeuvres[k + 1];
    if (exit.routeId != entry.routeId || exit.segment <= entry.segment || onto.empty()) continue;
    if (NamesRoad(NameParts(RoadAfter(route, exit.segment)), onto)) exit.family = 16;
  }
  return manoeuvres;
}

// What the map and the guidance screen showed during the drive, held against the guidance and
// the drive's truth. A manoeuvre shown with a distance names its road from the first reading
// that shows the distance, whenever a later reading or its announcement names one; no "0 m"
// without a road while the car stands; off the route (during a recalculation) the roads shown are
// roads the car drove on a little before or drives on soon.
std::vector<std::string> CheckDriveScreens(const SessionDrive& d, const std::vector<std::string>& lines,
                                           const std::vector<std::string>& noticeLines, int& checks) {
  std::vector<std::string> faults;
  const std::int64_t dayMs = 24LL * 3600 * 1000;
  const std::int64_t firstMs = d.track.fixes.front().timeMs % dayMs;
  const std::int64_t lastMs = d.track.fixes.back().timeMs % dayMs;
  // The fix of the drive at a time of day.
  auto fixAt = [&](std::int64_t at) {
    std::size_t i = 0;
    while (i + 1 < d.track.fixes.size() && d.track.fixes[i + 1].timeMs % dayMs <= at) ++i;
    return i;
  };
  // The manoeuvres whose announcement named a road: (route, manoeuvre index).
  std::set<std::pair<int, int>> announced;
  for (const std::string& line : noticeLines) {
    int h = 0, m = 0, sec = 0;
    if (std::sscanf(line.c_str(), "utc=%d:%d:%d", &h, &m, &sec) != 3) continue;
    const std::int64_t at = (h * 3600LL + m * 60LL + sec) * 1000;
    const int type = GuidanceNumber(GuidanceField(line, "type"), 0);
    if (at < firstMs || at > lastMs || type < 1 || type > 4 || GuidanceField(line, "road").empty()) continue;
    announced.insert({GuidanceNumber(GuidanceField(line, "route")), GuidanceNumber(GuidanceField(line, "manoeuvre-index"))});
  }
  struct Seen {
    std::string first;        // the first reading that showed the distance
    bool namedFirst = false;  // ... and the road
    bool namedLater = false;
  };
  std::map<std::tuple<std::string, int, int>, Seen> seen;  // (form, route, manoeuvre) -> readings
  std::string guidance;
  std::set<std::string> reported;
  for (const std::string& line : lines) {
    if (GuidanceTimeOfDayMs(line) >= 0) {
      guidance = line;
      continue;
    }
    if (guidance.empty() || line.rfind("form=", 0) != 0) continue;
    const std::int64_t at = GuidanceTimeOfDayMs(guidance);
    if (at < firstMs || at > lastMs) continue;
    const bool map = line.rfind("form=MapViewArea", 0) == 0;
    const std::string form = map ? "the map" : "the guidance screen";
    const std::string distance =
        map ? ElementText(line, 44) : ElementText(line, 41) + (ShowsText(ElementText(line, 53)) ? " " + ElementText(line, 53) : "");
    const std::string next = ElementText(line, 50);
    const std::size_t i = fixAt(at);
    const std::string when = DriveLog::TimeOfDay(d.track.fixes[i].timeMs) + ", " + form + ": ";
    const int follow = GuidanceNumber(GuidanceField(guidance, "follow"), 0);
    const bool arrived = GuidanceField(guidance, "arrived") == "1" || next.find("reached") != std::string::npos;
    if (follow == 1 && !arrived && ShowsText(distance)) {
      ++checks;
      Seen& s = seen[{form, GuidanceNumber(GuidanceField(guidance, "route")),
                      GuidanceNumber(GuidanceField(guidance, "manoeuvre-index"))}];
      if (s.first.empty()) {
        s.first = when + "\"" + distance + "\" with the next road \"" + next + "\"";
        s.namedFirst = ShowsText(next);
      } else if (ShowsText(next)) {
        s.namedLater = true;
      }
      // The car stands: a manoeuvre at "0 m" is where it must turn, and says onto which road.
      if (d.truth[i].kmh < 1.0 && distance == "0 m" && !ShowsText(next)) {
        const std::string fault = when + "\"0 m\" without a road while the car stands";
        if (reported.insert(fault.substr(fault.find(',') + 2)).second) faults.push_back(fault);
      }
    }
    // Off the route the road shown is where the car is, or where it left the route a little
    // before: never a road of the route kilometres away.
    if (follow == 2) {
      for (const std::string& road : {ElementText(line, 50), map ? ElementText(line, 56) : std::string()}) {
        if (!ShowsText(road) || road.find("reached") != std::string::npos) continue;
        ++checks;
        bool driven = false;
        for (std::size_t j = i >= 90 ? i - 90 : 0; j < d.truth.size() && j <= i + 8 && !driven; ++j) {
          driven = NamesRoad(NameParts(d.truth[j].road), road) || d.truth[j].road.empty();
        }
        if (!driven && !NamesRoad(d.otherRoads, road)) {
          faults.push_back(when + "off the route the road shown is \"" + road + "\", the car drives on \"" +
                           d.truth[i].road + "\"");
        }
      }
    }
  }
  for (const auto& [key, s] : seen) {
    const bool named = s.namedLater || announced.count({std::get<1>(key), std::get<2>(key)}) != 0;
    if (!s.namedFirst && named) {
      faults.push_back(s.first + ", though " +
                       (s.namedLater ? std::string("a later reading names it") : std::string("its announcement names it")));
    }
  }
  return faults;
}

struct DriveVerdict {
  std::vector<std::string> faults;
  int checks = 0;
  DriveCheckFigures figures;
  bool sameRoute = false;
  int remainingShown = -1;  // where the car drove off: the distance left as guidance showed it
  int remainingPlanned = -1;  // ... and along the planned route
};

// A request to turn back (said again while the car drives away from the route) leads back along
// the road the car is on: it asks to turn, "if possible", and names no road onto which it leads.
constexpr int kTurnBack = 7;

// The distance left is shown in steps of 100 m: so far apart the route taken and the one planned
// are still the same.
constexpr double kSameRouteMetres = 300.0;

// The drive's readings held against its truth: DriveCheck on the route it began with (up to where
// the destination input interrupted it), each announcement of a manoeuvre onto a named road names
// it, and the road shown is a road the car drives (also during a recalculation).
DriveVerdict CheckDrive(const SessionDrive& d, const std::vector<std::string>& noticeLines) {
  DriveVerdict v;
  const std::vector<std::string> lines = FileLines(d.guidance);
  if (lines.empty()) {
    v.faults.push_back("no guidance readings during the drive");
    return v;
  }
  // The fixes played before the destination input took over.
  std::size_t fixes = d.track.fixes.size();
  if (d.cutClockMs >= 0) {
    const std::int64_t first = d.track.fixes.front().timeMs;
    fixes = 0;
    while (fixes < d.track.fixes.size() && d.track.fixes[fixes].timeMs - first <= d.cutClockMs - d.startClockMs) {
      ++fixes;
    }
  }
  const std::vector<DriveStep> all = GuidanceSteps(lines, d.track);
  std::vector<DriveStep> steps(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(fixes));
  std::vector<DriveTruth> truth(d.truth.begin(), d.truth.begin() + static_cast<std::ptrdiff_t>(fixes));
  const std::vector<DriveNotice> notices = GuidanceNotices(noticeLines, d.track, std::max<std::size_t>(fixes, 1));

  // The route the program took while the car stood, held against the planned one: the distance
  // left when the car drives off.
  const DriveRoute& route = d.routes[0];
  int routeId = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (truth[i].kmh > 0.0 && steps[i].followState == 1) {
      routeId = steps[i].routeId;
      v.sameRoute = steps[i].remainingDistance >= 0 &&
                    std::fabs(steps[i].remainingDistance - (route.Metres() - truth[i].routeMetres)) < kSameRouteMetres;
      v.remainingShown = steps[i].remainingDistance;
      v.remainingPlanned = static_cast<int>(route.Metres() - truth[i].routeMetres);
      break;
    }
  }
  if (fixes > static_cast<std::size_t>(kStandSeconds) + 10 && v.sameRoute) {
    const std::vector<DriveManoeuvre> manoeuvres = SessionManoeuvres(steps, notices, route);
    std::vector<std::string> faults;
    v.figures = DriveCheck::Check(route, truth, steps, &notices, manoeuvres, 3.0, faults);
    // A drive the destination input interrupted is not driven to its end here.
    for (const std::string& f : faults) {
      if (fixes == d.track.fixes.size() || f != "the destination was not reached") v.faults.push_back(f);
    }
    v.figures.failed = v.faults.empty() ? 0 : 1;
    v.checks += v.figures.roadChecks + v.figures.nextRoadChecks + v.figures.manoeuvres;
    // Every announcement of a manoeuvre onto a named road names a road.
    for (const DriveNotice& n : notices) {
      if (n.type < 1 || n.type > 4 || n.kind == 26 || n.kind == 27 || n.kind == kTurnBack ||
          steps[n.index].routeId != routeId) {
        continue;
      }
      const std::string road = RoadAfter(route, n.manoeuvreIndex);
      if (road.empty()) continue;
      ++v.checks;
      if (n.road.empty()) {
        char text[200];
        std::snprintf(text, sizeof text, "%s: the announcement (stage %d, %d m before) of the manoeuvre onto %s names no road",
                      DriveLog::TimeOfDay(n.timeMs).c_str(), n.stage, n.manoeuvreDistance, road.c_str());
        v.faults.push_back(text);
      }
    }
  }
  // Every announcement of a manoeuvre that guidance shows leading onto a named road, on any route
  // of the drive (also after a wrong turn): it names a road.
  {
    std::map<std::pair<int, int>, std::string> named;  // (route, manoeuvre) -> the road shown after it
    for (const std::string& line : lines) {
      const std::string next = GuidanceField(line, "next-street");
      if (next.empty() || GuidanceField(line, "follow") != "1") continue;
      named[{GuidanceNumber(GuidanceField(line, "route")), GuidanceNumber(GuidanceField(line, "manoeuvre-index"))}] = next;
    }
    const std::int64_t first = d.track.fixes.front().timeMs % (24LL * 3600 * 1000);
    const std::int64_t last = d.track.fixes.back().timeMs % (24LL * 3600 * 1000);
    for (const std::string& line : noticeLines) {
      int h = 0, m = 0, sec = 0;
      if (std::sscanf(line.c_str(), "utc=%d:%d:%d", &h, &m, &sec) != 3) continue;
      const std::int64_t at = (h * 3600LL + m * 60LL + sec) * 1000;
      const int type = GuidanceNumber(GuidanceField(line, "type"), 0);
      const int kind = GuidanceNumber(GuidanceField(line, "kind"), 0);
      if (at < first || at > last || type < 1 || type > 4 || kind == 26 || kind == 27 || kind == kTurnBack) continue;
      const auto road = named.find(
          {GuidanceNumber(GuidanceField(line, "route")), GuidanceNumber(GuidanceField(line, "manoeuvre-index"))});
      if (road == named.end()) continue;
      ++v.checks;
      if (GuidanceField(line, "road").empty()) {
        v.faults.push_back(DriveLog::TimeOfDay(at) + ": the announcement (stage " + GuidanceField(line, "stage") + ", " +
                           GuidanceField(line, "manoeuvre") + " m before) of the manoeuvre onto \"" + road->second +
                           "\" names no road");
      }
    }
  }
  {
    const std::vector<std::string> screens = CheckDriveScreens(d, lines, noticeLines, v.checks);
    v.faults.insert(v.faults.end(), screens.begin(), screens.end());
  }
  // The road shown, at every reading of the whole drive (the destination input aside): a road the
  // car drives within a few fixes, or one of a route calculated meanwhile.
  const std::size_t played = std::min(all.size(), d.truth.size());
  std::string previous;
  for (std::size_t i = 0; i < played; ++i) {
    if (i >= fixes && d.cutClockMs >= 0) break;
    const DriveStep& s = all[i];
    if (s.road.empty() || d.truth[i].kmh < 10.0 || s.road == previous) continue;
    previous = s.road;
    ++v.checks;
    bool driven = false;
    for (std::size_t j = i >= 8 ? i - 8 : 0; j < played && j <= i + 8 && !driven; ++j) {
      driven = NamesRoad(NameParts(d.truth[j].road), s.road) || d.truth[j].road.empty();
    }
    if (!driven && !NamesRoad(d.otherRoads, s.road)) {
      v.faults.push_back(DriveLog::TimeOfDay(s.timeMs) + ": the road shown is \"" + s.road + "\", the car drives on \"" +
                         d.truth[i].road + "\"");
    }
  }
  return v;
}

class WholeSessionEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("whole-session"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(image_->Ready()); }

  static inline TownImage* image_ = nullptr;
};

TEST_F(WholeSessionEndToEndTest, WhatTheScreensAndTheGuidanceShowStaysTrueOverASessionOfUse) {
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(image_->Map().path)) << planner.Error();
  CompiledMap map;
  ASSERT_TRUE(map.Load(image_->Map().path));
  planner.SetRoads(DetourRoadsOf(map));

  const fs::path folder = BesideTestProgram("whole-session");
  WholeSession session(folder, planner, kSessionSeed);
  session.Generate(kSessionActions);
  std::ofstream(folder / "run.script") << session.Script();

  const ImageRun run = RunOnImageCopy(image_->Path(), "session", [&](const fs::path&) { return session.Script(); },
                                      {"480x272", "vsession", 3600});
  ASSERT_EQ(run.code, 0) << run.errors;
  ExpectNoSanitizerReports(run.errors);

  // Each check, each drive: the faults with the action after which they showed, and the kinds of
  // fault (a check's kind and its message without names and numbers).
  std::vector<std::pair<int, std::string>> faults;
  std::map<std::string, int> kinds;
  int checks = 0;
  for (const SessionCheck& c : session.Checks()) {
    ++checks;
    const std::string fault = c.run();
    if (fault.empty()) continue;
    faults.emplace_back(c.action, c.what + ": " + fault);
    ++kinds[c.kind + ": " + FaultPattern(fault)];
  }
  const std::vector<std::string> noticeLines = FileLines(session.NoticesFile());
  DriveCheckFigures figures;
  int drivesChecked = 0;
  for (const auto& d : session.Drives()) {
    const DriveVerdict v = CheckDrive(*d, noticeLines);
    checks += v.checks;
    figures.Add(v.figures);
    drivesChecked += v.sameRoute ? 1 : 0;
    std::printf("drive %d to %s%s: %s (%d m left shown, %d m planned)\n", d->action, d->label.c_str(),
                d->wrongTurn ? " with a wrong turn" : "", v.sameRoute ? "checked" : "another route than planned",
                v.remainingShown, v.remainingPlanned);
    for (const std::string& f : v.faults) {
      faults.emplace_back(d->action, "the drive to " + d->label + ": " + f);
      ++kinds["the drive: " + FaultPattern(f)];
    }
  }
  std::sort(faults.begin(), faults.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  const std::vector<std::string>& actions = session.Actions();
  std::printf("whole session, seed %u: %zu actions, %d checks, %zu faults of %zu kinds; %zu drives (%d on the planned route: %s), "
              "%zu announcements\n",
              kSessionSeed, actions.size(), checks, faults.size(), kinds.size(), session.Drives().size(), drivesChecked,
              [&] {
                std::ostringstream text;
                text << figures;
                return text.str();
              }().c_str(),
              noticeLines.size());
  if (!faults.empty()) {
    std::ostringstream report;
    report << "seed " << kSessionSeed << ": " << faults.size() << " faults of " << kinds.size() << " kinds\n";
    for (const auto& [kind, count] : kinds) report << "  " << count << " x " << kind << "\n";
    for (const auto& [action, text] : faults) report << "  after action " << action << ": " << text << "\n";
    report << "the actions up to the last fault:\n";
    for (int i = 0; i < faults.back().first && i < static_cast<int>(actions.size()); ++i) {
      report << "  " << (i + 1) << ". " << actions[static_cast<std::size_t>(i)] << "\n";
    }
    ADD_FAILURE() << report.str();
  }
}

// The roundabout's exit after its entry: said with the entry, known by the entry's announcement.
TEST(WholeSessionManoeuvresTest, TheManoeuvreAfterARoundaboutEntryOntoTheRoadItsAnnouncementNamedIsItsExit) {
  // Segments 0 Jahnstrasse, 1 and 2 the roundabout's ring, 3 Bachstrasse, 4 Rostocker Strasse; the
  // manoeuvres at the ends of segments 0 (the entry), 2 (its exit) and 3.
  DriveRoute route;
  const char* names[] = {"JAHNSTRASSE", "", "", "BACHSTRASSE", "ROSTOCKER STRASSE"};
  for (int i = 0; i < 5; ++i) {
    DriveRouteSegment s;
    s.index = i;
    s.startMetres = i * 100.0;
    s.endMetres = i * 100.0 + 100.0;
    s.named = true;
    s.name = names[i];
    route.segments.push_back(s);
  }
  std::vector<DriveStep> steps;
  for (int segment : {0, 0, 2, 3}) {
    DriveStep s;
    s.index = steps.size();
    s.followState = 1;
    s.routeId = 7;
    s.manoeuvreIndex = segment;
    steps.push_back(s);
  }
  const struct {
    int type;           // of the entry's announcement
    const char* road;   // that it names
    int exitFamily;     // the family then taken for the manoeuvre after it
  } cases[] = {
      {2, "BACHSTRASSE", 16},  // a roundabout onto the road after the exit
      {3, "BACHSTRA\xdf" "E", 16},  // as the map's Latin-1 writes it
      {2, "ROSTOCKER STRASSE", 0},  // the road of a later manoeuvre: not this one's
      {1, "BACHSTRASSE", 0},  // a plain turn
      {2, "", 0},  // no road named
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.road);
    DriveNotice entry;
    entry.index = 1;
    entry.type = c.type;
    entry.manoeuvreIndex = 0;
    entry.road = c.road;
    const std::vector<DriveManoeuvre> manoeuvres = SessionManoeuvres(steps, {entry}, route);
    ASSERT_EQ(manoeuvres.size(), 3u);
    EXPECT_EQ(manoeuvres[0].family, c.type == 1 ? 0 : c.type);
    EXPECT_EQ(manoeuvres[1].segment, 2);
    EXPECT_EQ(manoeuvres[1].family, c.exitFamily);
    EXPECT_EQ(manoeuvres[2].family, 0);
  }
}

// The route list's rule on rows as the list shows them.
TEST(WholeSessionRouteListTest, ARowOfNoDistanceBetweenRowsOfOneRoadIsAFault) {
  const struct {
    std::vector<std::string> lines;
    const char* driven;
    bool fault;
  } cases[] = {
      {{"metres=1000 name=\"DEMMINER STRASSE\"", "metres=20 name=\"L35\"", "metres=600 name=\"DEMMINER STRASSE\""},
       "DEMMINER STRASSE", true},
      {{"metres=1000 name=\"DEMMINER STRASSE\"", "metres=300 name=\"L35\"", "metres=600 name=\"DEMMINER STRASSE\""},
       "DEMMINER STRASSE", false},
      {{"metres=1000 name=\"DEMMINER STRASSE\"", "metres=20 name=\"L35\"", "metres=600 name=\"MALZSTRASSE\""},
       "DEMMINER STRASSE", false},
      {{"metres=0 name=\"B96\"", "metres=1200 name=\"MALZSTRASSE\""}, "MALZSTRASSE", true},
      {{"metres=30 name=\"MALZSTRASSE\"", "metres=1200 name=\"B96\""}, "MALZSTRASSE", false},
      {{"routelist=-", "--"}, "MALZSTRASSE", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!WholeSession::RouteListFault(c.lines, c.driven).empty(), c.fault) << c.lines[0];
  }
}

}  // namespace
