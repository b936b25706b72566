// What a driver meets on the screens of headless runs at 480 x 272 on the default device image
// (no traffic receiver): the settings' "More" shows the second page, whose menu only goes back;
// the map without a route shows no empty boxes; with a route the route screen lists its streets
// while the car still stands at the start, the turn-by-turn view names the roads
// as the car drives, the map's menu has no blank button, and the route options have their title
// and no label beside a hidden choice. Every settings screen goes back to the page it was opened
// from; the free-text keyboards say what they ask for; a long match stands whole on the address
// keyboard; the map right after a calculation shows no empty box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"
#include "support/KeyboardKeys.h"
#include "support/ScreenTextsFile.h"

namespace {

namespace fs = std::filesystem;

struct DriverScreensSettings {
  static constexpr char kName[] = "driverscreens";
  static bool Write(SettingsAccess&) { return true; }
};

using DriverScreensEndToEndTest = DriveImageTest<DriverScreensSettings>;

const char* const kDriverScreensStandingShots[] = {"settings-more", "map-no-route", "route-list"};
const char* const kDriverScreensDrivingShots[] = {"turn-by-turn", "map-side-menu", "route-options"};

// A headless script as a driver taps it at 480 x 272: taps and keys wait as a person would.
class DriverScript {
 public:
  explicit DriverScript(const fs::path& root) : root_(root) { s_ << "wait 1\nwait 2000\n"; }
  DriverScript& Tap(int x, int y, int waitMs = 800) {
    s_ << "tap " << x << " " << y << "\nwait " << waitMs << "\nidle\n";
    return *this;
  }
  DriverScript& Key(const char* name, int waitMs = 800) {
    s_ << "key " << name << "\nwait " << waitMs << "\nidle\n";
    return *this;
  }
  // Capital letters on the address keyboard.
  DriverScript& Type(const std::string& letters) {
    for (char letter : letters) {
      int x = 0, y = 0;
      if (AddressLetterKey(letter, x, y)) Tap(x, y, 1500);
    }
    return *this;
  }
  // The destination button's address screen and its city keyboard.
  DriverScript& CityKeyboard() { return Key("hk5").Tap(120, 244).Tap(122, 114).Tap(290, 87, 1500); }
  // Neubrandenburg, Marktplatz 1 typed and confirmed by the matches: its summary.
  DriverScript& AddressSummary() {
    return CityKeyboard().Type("NEUBRANDENBURG").Tap(56, 54, 1500).Type("MARKTPLATZ").Tap(56, 54, 1500).Tap(24, 90).Tap(336, 54, 3000);
  }
  DriverScript& Line(const std::string& line) {
    s_ << line << "\n";
    return *this;
  }
  // A picture (when asked) and the texts of the screen.
  DriverScript& Stop(const std::string& name, bool picture = true) {
    s_ << "idle\n";
    if (picture) s_ << "shot " << (root_ / (name + ".png")).string() << "\n";
    s_ << "screentexts " << (root_ / "texts.txt").string() << " " << name << "\n";
    return *this;
  }
  std::string Text() const { return s_.str() + "quit\n"; }

 private:
  fs::path root_;
  std::ostringstream s_;
};

// The first fixes of the drive (a GGA and an RMC) again and again, a second apart, for two minutes:
// the car stands at the start of the drive.
std::string DriverScreensStandingLog(const fs::path& drive) {
  std::ifstream in(drive);
  std::vector<std::string> first;  // the sentences' bodies, between "$" and "*"
  for (std::string line; std::getline(in, line) && first.size() < 2;) {
    const std::size_t star = line.find('*');
    if (line.rfind("$GP", 0) == 0 && star != std::string::npos) first.push_back(line.substr(1, star - 1));
  }
  std::string log;
  for (int t = 0; t < 120; ++t) {
    char time[16];
    std::snprintf(time, sizeof time, "12%02d%02d.00", t / 60, t % 60);
    for (std::string body : first) {
      const std::size_t comma = body.find(',');
      body.replace(comma + 1, body.find(',', comma + 1) - comma - 1, time);
      unsigned sum = 0;
      for (char c : body) sum ^= static_cast<unsigned char>(c);
      char tail[8];
      std::snprintf(tail, sizeof tail, "*%02X\n", sum);
      log += "$" + body + tail;
    }
  }
  return log;
}

// The first run (`drive` a car that stands) or the second (`drive` a car on its way).
std::string DriverScreensScript(bool standing, const std::string& drive, const fs::path& root) {
  DriverScript script(root);
  if (standing) {
    // The settings' start page, its "More".
    script.Key("hk4").Tap(300, 191).Stop("settings-more");
    // The map without a route.
    script.Key("hk3").Line("wait 2000").Stop("map-no-route");
    // The car stands at the start of Stargarder Strasse, a route to its end; the navigation
    // menu's guidance view, then its route screen before the car has moved.
    const fs::path standingLog = root / "standing.nmea";
    std::ofstream(standingLog) << DriverScreensStandingLog(drive);
    script.Line("drive " + standingLog.string()).Line("wait 1000").Line("route 53.55775 13.26116").Line("wait 4000");
    script.Key("hk2").Tap(40, 191, 1500).Key("hk2").Tap(118, 191, 3000).Stop("route-list");
  } else {
    // The car's 38 km/h drive and a route: the turn-by-turn view on the way.
    script.Line("drive " + drive).Line("route 53.43074 13.12780").Line("wait 20000");
    script.Key("hk2").Tap(40, 191, 1500).Stop("turn-by-turn");
    // The map, "Go to", its look around: the menu over the map; its map menu's route page, whose
    // first button shows the route options.
    script.Tap(280, 244, 2000).Tap(440, 121, 1500).Tap(240, 135, 1500).Stop("map-side-menu");
    script.Tap(84, 56, 1000).Tap(301, 19, 1000).Tap(122, 72, 1500).Stop("route-options");
  }
  return script.Text();
}

// The shown text of the element, "" when the stop does not list it (hidden or without text).
std::string DriverScreensText(const std::vector<std::string>& lines, const std::string& element) {
  const std::string start = element + "=\"";
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0 && line.size() > start.size()) return line.substr(start.size(), line.size() - start.size() - 1);
  }
  return {};
}

// The boxes' white as the screen's 16-bit pixels show it.
constexpr struct {
  std::uint8_t r, g, b;
} kWhite{248, 252, 248};

// The share of the rectangle's pixels that have the colour.
double DriverScreensShare(const Picture& picture, int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int same = 0;
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(row) * picture.width + column) * 3];
      same += p[0] == r && p[1] == g && p[2] == b ? 1 : 0;
    }
  }
  return static_cast<double>(same) / (w * h);
}

TEST_F(DriverScreensEndToEndTest, EveryScreenShowsWhatItHasAndNothingEmpty) {
  const std::string standingDrive =
      (fs::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / "tour-stargarder-strasse.nmea").string();
  std::map<std::string, std::vector<std::string>> texts;
  std::map<std::string, Picture> pictures;
  for (const bool standing : {true, false}) {
    SCOPED_TRACE(standing ? "standing" : "driving");
    const std::vector<std::string> shots = standing ? std::vector<std::string>(std::begin(kDriverScreensStandingShots),
                                                                               std::end(kDriverScreensStandingShots))
                                                    : std::vector<std::string>(std::begin(kDriverScreensDrivingShots),
                                                                               std::end(kDriverScreensDrivingShots));
    const DriveRun run = Run(
        standing ? "driverscreens-standing" : "driverscreens-driving",
        [&](const fs::path& root) { return DriverScreensScript(standing, standing ? standingDrive : drive_, root); },
        shots, "480x272", {}, [&](const fs::path& root) {
          for (auto& [name, lines] : ReadScreenTexts(root / "texts.txt")) texts[name] = lines;
        });
    ASSERT_EQ(run.code, 0) << run.errors;
    for (const std::string& shot : shots) {
      ASSERT_TRUE(pictures[shot].Read(run.shots.at(shot))) << shot;
      ASSERT_EQ(texts.count(shot), 1u) << shot;
    }
  }

  // "More" shows the second page, whose menu goes back (it is the last page: no "Next").
  const std::vector<std::string>& more = texts["settings-more"];
  EXPECT_EQ(DriverScreensText(more, "Ss2TimeZone"), "Time zone");
  EXPECT_EQ(DriverScreensText(more, "CfgBackBack"), "Back");
  EXPECT_EQ(std::count_if(more.begin(), more.end(),
                          [](const std::string& line) { return line.find("=\"Next\"") != std::string::npos; }),
            0);

  // Without a route the boxes of the road, the time and the distance (white on the map) are gone.
  const struct {
    const char* what;
    int x, y, w, h;
  } boxes[] = {{"road", 122, 142, 214, 24}, {"time", 340, 142, 66, 24}, {"distance", 408, 142, 70, 24}};
  for (const auto& box : boxes) {
    EXPECT_LT(DriverScreensShare(pictures["map-no-route"], box.x, box.y, box.w, box.h, kWhite.r, kWhite.g, kWhite.b), 0.5)
        << box.what;
  }

  // The route screen lists the streets before the car moves: not the note that their list is not
  // ready yet, and dark text, not an empty frame.
  EXPECT_EQ(DriverScreensText(texts["route-list"], "NotAvailable"), "");
  const Picture& list = pictures["route-list"];
  int dark = 0;
  for (int row = 8; row < 156; ++row) {
    for (int column = 8; column < 470; ++column) {
      const std::uint8_t* p = &list.rgb[(static_cast<std::size_t>(row) * list.width + column) * 3];
      dark += p[0] < 100 && p[1] < 100 && p[2] < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 200) << "the route screen is an empty frame";

  // The turn-by-turn view names the road the car is on or the road after the manoeuvre.
  const std::vector<std::string>& turn = texts["turn-by-turn"];
  EXPECT_FALSE(DriverScreensText(turn, "CurrentRoad").empty() && DriverScreensText(turn, "NextRoad").empty())
      << "no road name on the turn-by-turn view";

  // The menu over the map: its traffic button is hidden without a receiver, and no blank button
  // stands in its place (the menu's strip colour).
  EXPECT_LT(DriverScreensShare(pictures["map-side-menu"], 8, 128, 152, 32, 221, 227, 234), 0.5);

  // The route options: the title, and the traffic row goes whole with its hidden choice.
  const std::vector<std::string>& options = texts["route-options"];
  EXPECT_EQ(DriverScreensText(options, "RouteOptionsTitle"), "Route options");
  EXPECT_EQ(DriverScreensText(options, "MapTrafficLabel"), "");
  EXPECT_EQ(DriverScreensText(options, "MapVehicleLabel"), "Vehicle");
}

// Every screen of the two settings pages: opened from its page, its Back returns to that page, not
// to the main menu or to the first page. Each stop lists the texts shown after the Back.
TEST_F(DriverScreensEndToEndTest, EverySettingsScreenGoesBackToThePageItWasOpenedFrom) {
  // The screen's tile on its page and its Back (the web favourites' stands beside its Next).
  const struct {
    const char* name;
    int page;  // 1 or 2
    int x, y;
    int backX;
  } screens[] = {{"audio", 1, 60, 44, 420},          {"gps-receiver", 1, 180, 44, 420},
                 {"map-display", 1, 298, 44, 420},   {"on-board-maps", 1, 60, 124, 420},
                 {"web-favourites", 1, 180, 124, 300}, {"about", 1, 298, 124, 420},
                 {"time-zone", 2, 60, 44, 420},      {"language", 2, 180, 44, 420},
                 {"map-regions", 2, 298, 44, 420},   {"keyboard", 2, 415, 44, 420},
                 {"speed-warning", 2, 60, 124, 420}, {"connection", 2, 180, 124, 420},
                 {"routes-abroad", 2, 298, 124, 420}};
  std::map<std::string, std::vector<std::string>> texts;
  const DriveRun run = Run(
      "driverscreens-back",
      [&](const fs::path& root) {
        DriverScript script(root);
        // Each screen from its page opened afresh by the settings button: a Back that went astray
        // is seen at its own screen only.
        for (const auto& screen : screens) {
          script.Key("hk4");
          if (screen.page == 2) script.Tap(415, 124);
          script.Tap(screen.x, screen.y).Tap(screen.backX, 191).Stop(screen.name, false);
        }
        return script.Text();
      },
      {}, "480x272", {}, [&](const fs::path& root) { texts = ReadScreenTexts(root / "texts.txt"); });
  ASSERT_EQ(run.code, 0) << run.errors;
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    ASSERT_EQ(texts.count(screen.name), 1u);
    const std::vector<std::string>& shown = texts[screen.name];
    EXPECT_EQ(DriverScreensText(shown, screen.page == 1 ? "SsAudio" : "Ss2TimeZone"),
              screen.page == 1 ? "Audio" : "Time zone");
    EXPECT_EQ(DriverScreensText(shown, screen.page == 1 ? "Ss2TimeZone" : "SsAudio"), "");
  }
}

// The keyboards that take a free text say what they ask for while their text is empty: a POI's
// name, a favourite's name; not the saved position's words that the map's keyboard asks with.
// Each keyboard in a run of its own.
TEST_F(DriverScreensEndToEndTest, EveryFreeTextKeyboardAsksForWhatItTakes) {
  const struct {
    const char* name;
    const char* asks;
    std::function<void(DriverScript&)> open;
  } keyboards[] = {
      // The destination's POI by name: its name field.
      {"poi-name", "Name of the POI",
       [](DriverScript& script) { script.Key("hk5").Tap(120, 244).Tap(397, 114).Tap(122, 114).Tap(250, 89, 1500); }},
      // An address saved as a favourite from its summary: the name offered, erased.
      {"favourite-name", "Name of the favourite",
       [](DriverScript& script) {
         script.AddressSummary().Tap(241, 140, 1500);
         for (int i = 0; i < 40; ++i) script.Line("key back").Line("wait 100");
       }},
  };
  for (const auto& keyboard : keyboards) {
    SCOPED_TRACE(keyboard.name);
    std::vector<std::string> shown;
    const DriveRun run = Run(
        std::string("driverscreens-") + keyboard.name,
        [&](const fs::path& root) {
          DriverScript script(root);
          keyboard.open(script);
          return script.Stop(keyboard.name).Text();
        },
        {keyboard.name}, "480x272", {},
        [&](const fs::path& root) { shown = ReadScreenTexts(root / "texts.txt")[keyboard.name]; });
    ASSERT_EQ(run.code, 0) << run.errors;
    const auto says = [&](const std::string& text) {
      const std::string value = "=\"" + text + "\"";
      return std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
        return line.size() > value.size() && line.compare(line.size() - value.size(), value.size(), value) == 0;
      });
    };
    EXPECT_TRUE(says(keyboard.asks)) << "the keyboard does not ask for " << keyboard.asks;
    EXPECT_FALSE(says("Save the position as"));
  }
}

// A long place name as the only match of the typed letters stands whole on its button, whether it
// is the only match from the start ("Neubr") or becomes it as the letters go on ("Neubrandenburg"):
// the dark letters of its end lie beyond where one slot of the match row ends, blank room follows
// them, and the button's frame reaches over the empty slots (the page's colour stands only beyond
// the button that lists all matches).
TEST_F(DriverScreensEndToEndTest, ALongMatchStandsWholeOnItsButton) {
  for (const char* typed : {"NEUBR", "NEUBRA", "NEUBRANDENBURG"}) {
    SCOPED_TRACE(typed);
    const DriveRun run = Run(
        std::string("driverscreens-match-") + typed,
        [&](const fs::path& root) { return DriverScript(root).CityKeyboard().Type(typed).Stop("match").Text(); },
        {"match"});
    ASSERT_EQ(run.code, 0) << run.errors;
    Picture match;
    ASSERT_TRUE(match.Read(run.shots.at("match")));
    auto pixel = [&](int x, int y) { return &match.rgb[(static_cast<std::size_t>(y) * match.width + x) * 3]; };
    auto dark = [&](int x1, int x2) {
      int count = 0;
      for (int row = 40; row < 68; ++row) {
        for (int column = x1; column < x2; ++column) {
          const std::uint8_t* p = pixel(column, row);
          count += p[0] < 100 && p[1] < 100 && p[2] < 100 ? 1 : 0;
        }
      }
      return count;
    };
    auto sameColumn = [&](int x1, int x2) {
      for (int row = 36; row < 72; ++row) {
        if (std::memcmp(pixel(x1, row), pixel(x2, row), 3) != 0) return false;
      }
      return true;
    };
    // One slot of the row is 104 pixels from x = 4; the button listing all stands at 316 to 356.
    EXPECT_GT(dark(108, 150), 20) << "the name is cut at the slot's edge";
    EXPECT_EQ(dark(150, 312), 0) << "the name runs on";
    EXPECT_TRUE(sameColumn(200, 300)) << "the button's frame does not reach over the empty slots";
    EXPECT_FALSE(sameColumn(300, 380)) << "the button's frame does not reach over the empty slots";
  }
}

// Right after a typed address is calculated the map shows no empty box: the distance to the
// manoeuvre and the current road (white boxes at the top left) stand only with their texts.
TEST_F(DriverScreensEndToEndTest, TheMapAfterTheCalculationShowsNoEmptyBox) {
  const std::string drive =
      (fs::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / "tour-stargarder-strasse.nmea").string();
  std::map<std::string, std::vector<std::string>> texts;
  const DriveRun run = Run(
      "driverscreens-calculated",
      [&](const fs::path& root) {
        return DriverScript(root).AddressSummary().Line("drive " + drive).Tap(48, 140, 4000).Stop("route").Text();
      },
      {"route"}, "480x272", {}, [&](const fs::path& root) { texts = ReadScreenTexts(root / "texts.txt"); });
  ASSERT_EQ(run.code, 0) << run.errors;
  Picture route;
  ASSERT_TRUE(route.Read(run.shots.at("route")));
  ASSERT_EQ(texts.count("route"), 1u);
  const struct {
    const char* element;
    int x, y, w, h;
  } boxes[] = {{"ManoeuvreDistance", 36, 4, 100, 26}, {"CurrentRoad", 4, 36, 240, 22}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.element);
    if (DriverScreensText(texts["route"], box.element).empty()) {
      EXPECT_LT(DriverScreensShare(route, box.x, box.y, box.w, box.h, kWhite.r, kWhite.g, kWhite.b), 0.5) << "an empty box";
    }
  }
}

}  // namespace
