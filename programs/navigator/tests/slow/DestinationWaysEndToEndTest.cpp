// The ways to a destination from the main menu's destination button, in the headless program at
// 480 x 272 on the default image and the compiled Neubrandenburg map, with the car standing in the
// town: the country screen is where each of its ways in (address, contacts, POI) goes back to, and
// where the destination button leads again after a route; the POI search by name reaches the Shell
// station's summary and its route, by the name alone or under "Fuel and car"; the address screen's
// kind "Fuel and car" with a name, and its Nearby, after an address was routed, look for the POI
// and not for that address; Nearby's results are chosen by a tap and by Down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/KeyboardKeys.h"
#include "support/StandingNmea.h"
#include "support/TownImage.h"

namespace {

namespace fs = std::filesystem;

// Where the taps go at 480 x 272.
struct WaysPoint {
  int x, y;
};
constexpr WaysPoint kWaysDestination{120, 244};  // the main menu's
constexpr WaysPoint kWaysMenu{40, 244};
constexpr WaysPoint kWaysMap{280, 244};
constexpr WaysPoint kWaysEnterDestination{120, 40};  // the main menu's "Enter a destination"
constexpr WaysPoint kWaysAddress{83, 114};  // the country screen's three ways in
constexpr WaysPoint kWaysContacts{240, 114};
constexpr WaysPoint kWaysPoi{397, 114};
constexpr WaysPoint kWaysBack{300, 191};
constexpr WaysPoint kWaysNext{418, 191};
constexpr WaysPoint kWaysByName{122, 114};        // the POI start screen's
constexpr WaysPoint kWaysPoiCategory{166, 59};    // the POI search by name's, and its list's row
constexpr WaysPoint kWaysPoiFuel{80, 161};
constexpr WaysPoint kWaysPoiName{250, 89};
constexpr WaysPoint kWaysCityField{290, 87};       // the address screen's
constexpr WaysPoint kWaysStreetField{200, 117};
constexpr WaysPoint kWaysKind{392, 57};
constexpr WaysPoint kWaysKindFuel{392, 160};
constexpr WaysPoint kWaysKindAddress{392, 80};
constexpr WaysPoint kWaysNearby{410, 26};
constexpr WaysPoint kWaysSecondResult{200, 76};  // the result list's second row
constexpr WaysPoint kWaysFirstMatch{56, 54};
constexpr WaysPoint kWaysMoreMatches{336, 54};
constexpr WaysPoint kWaysKeyboardOk{448, 17};
constexpr WaysPoint kWaysCalculate{48, 140};  // the summary's

// The lines of a script that taps through the destination screens and reads them.
class WaysScript {
 public:
  explicit WaysScript(const fs::path& root)
      : readings_(root / "readings.txt"), guidance_(root / "guidance.txt"), texts_(root / "texts.txt") {
    text_ << "wait 1\ndrive " << (root / "standing.nmea").string() << "\nwait 2000\nidle\n";
  }
  WaysScript& Tap(WaysPoint at, int wait = 1500) {
    text_ << "tap " << at.x << " " << at.y << "\nwait " << wait << "\nidle\n";
    return *this;
  }
  // Capital letters on the letter keys, digits on the number keys.
  WaysScript& Type(const char* keys) {
    for (const char* c = keys; *c; ++c) {
      int x = 0, y = 0;
      if (*c >= '0' && *c <= '9') {
        x = *c == '0' ? 456 : 24 + 48 * (*c - '1');
        y = 90;
      } else if (!AddressLetterKey(*c, x, y)) {
        continue;
      }
      Tap({x, y}, 800);
    }
    return *this;
  }
  // A key of the device (hk1: F1, the destination key).
  WaysScript& Key(const char* name) {
    text_ << "key " << name << "\nwait 1500\nidle\n";
    return *this;
  }
  // The texts of a form's elements ("FORM ID ..."), a line of the readings.
  WaysScript& Read(const std::string& what) {
    text_ << "elements " << readings_.string() << " " << what << "\n";
    return *this;
  }
  // Which of the screens is shown: a line naming each with its first element's text or "-".
  WaysScript& ReadScreen() {
    return Read("DestinationStartScreen 300").Read("FreeTargetArea 610").Read("AmbiguityListEntryInfoArea 1");
  }
  WaysScript& ReadGuidance() {
    text_ << "guidance " << guidance_.string() << "\n";
    return *this;
  }
  // A first address routed: Marktplatz 1 in Neubrandenburg, calculated from the summary.
  WaysScript& RouteToMarktplatz() {
    Tap(kWaysDestination, 800).Tap(kWaysAddress, 800).Tap(kWaysCityField).Type("NEUBRANDENBURG").Tap(kWaysFirstMatch);
    return Type("MARKTPLATZ").Tap(kWaysFirstMatch).Type("1").Tap(kWaysMoreMatches, 3000).Tap(kWaysCalculate, 8000);
  }
  // The Shell station found by its name alone (the first of the results) and routed.
  WaysScript& RouteToShell() {
    Tap(kWaysDestination, 800).Tap(kWaysPoi, 800).Tap(kWaysByName, 800).Tap(kWaysPoiName).Type("SHELL");
    return Tap(kWaysKeyboardOk).Tap(kWaysNext, 5000).Tap(kWaysNext, 3000).Tap(kWaysCalculate, 8000);
  }
  // The screen's visible texts under a heading (screentexts), lines of the texts file.
  WaysScript& Texts(const std::string& heading) {
    text_ << "screentexts " << texts_.string() << " " << heading << "\n";
    return *this;
  }
  std::string Text() const { return text_.str() + "quit\n"; }
  const fs::path& Readings() const { return readings_; }
  const fs::path& Guidance() const { return guidance_; }

 private:
  fs::path readings_;
  fs::path guidance_;
  fs::path texts_;
  std::ostringstream text_;
};

// The text of element id in an elements reading ("" for none, "-" for an element not shown).
std::string WaysShown(const std::string& line, int id) {
  const std::string key = " " + std::to_string(id) + "=";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const std::string rest = line.substr(at + key.size());
  if (rest.rfind("-", 0) == 0) return "-";
  const std::size_t end = rest.find('"', 1);
  return end == std::string::npos ? "" : rest.substr(1, end - 1);
}

// The lines a Texts reading put under its heading.
std::vector<std::string> TextsUnder(const std::vector<std::string>& texts, const std::string& heading) {
  std::vector<std::string> lines;
  auto at = std::find(texts.begin(), texts.end(), "[" + heading + "]");
  if (at == texts.end()) return lines;
  for (++at; at != texts.end() && *at != "--" && at->rfind("[", 0) != 0; ++at) lines.push_back(*at);
  return lines;
}

// The screen a ReadScreen's three lines name: "country", "address", "summary" or "none".
std::string WaysScreen(const std::vector<std::string>& readings, std::size_t first) {
  if (first + 2 >= readings.size()) return "missing";
  if (WaysShown(readings[first], 300) != "-") return "country";
  if (WaysShown(readings[first + 1], 610) != "-") return "address";
  if (WaysShown(readings[first + 2], 1) != "-") return "summary: " + WaysShown(readings[first + 2], 1);
  return "none";
}

class DestinationWaysEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("destination-ways"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(image_->Ready()); }

  struct Readings {
    std::vector<std::string> elements;
    std::vector<std::string> guidance;
    std::vector<std::string> texts;
  };
  // Runs the script the steps build on a fresh copy of the image; what it read.
  static Readings Run(const std::string& name, const std::function<void(WaysScript&)>& steps) {
    Readings readings;
    const auto script = [&](const fs::path& root) {
      std::ofstream(root / "standing.nmea") << StandingNmea(53.5600, 13.2613, 3600);
      WaysScript built(root);
      steps(built);
      return built.Text();
    };
    const auto keep = [&](const fs::path& root) {
      readings.elements = FileLines(root / "readings.txt");
      readings.guidance = FileLines(root / "guidance.txt");
      readings.texts = FileLines(root / "texts.txt");
    };
    const ImageRun run = RunOnImageCopy(image_->Path(), name, script, {"480x272", "vways", 300}, keep);
    EXPECT_EQ(run.code, 0) << run.errors;
    ExpectNoSanitizerReports(run.errors);
    return readings;
  }

  static inline TownImage* image_ = nullptr;
};

// Each way in goes back to the country screen; after a route the destination button shows it
// again, its address screen still holds the address routed, and Back there and the destination
// button later lead to the country screen once more.
TEST_F(DestinationWaysEndToEndTest, EveryWayInGoesBackToTheCountryScreenAlsoAfterARoute) {
  const Readings readings = Run("country-again", [](WaysScript& s) {
    s.Tap(kWaysDestination, 800).ReadScreen();
    for (WaysPoint way : {kWaysAddress, kWaysContacts, kWaysPoi}) s.Tap(way).Tap(kWaysBack).ReadScreen();
    s.RouteToMarktplatz().Tap(kWaysDestination).ReadScreen().Tap(kWaysAddress).ReadScreen().Read("FreeTargetArea 611");
    s.Tap(kWaysBack).ReadScreen().Tap(kWaysMenu, 800).Tap(kWaysDestination).ReadScreen();
  });
  const std::vector<std::string> expected = {"country", "country", "country", "country",
                                             "country", "address", "country", "country"};
  ASSERT_EQ(readings.elements.size(), 3 * expected.size() + 1);
  EXPECT_EQ(WaysShown(readings.elements[3 * 6], 611), "Marktplatz") << "the address routed";
  std::vector<std::string> screens = readings.elements;
  screens.erase(screens.begin() + 3 * 6);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(WaysScreen(screens, 3 * i), expected[i]) << "screen " << i;
  }
}

// A POI routed and then an address: the destination button, F1 and the main menu's "Enter a
// destination" each show the country screen, not the address screen holding the address routed.
TEST_F(DestinationWaysEndToEndTest, TheCountryScreenComesAgainAfterAPoiRouteAndThenAnAddressRoute) {
  const Readings readings = Run("country-after-poi-and-address", [](WaysScript& s) {
    s.RouteToShell().ReadGuidance().Tap(kWaysDestination).ReadScreen().Tap(kWaysMenu, 800);
    s.RouteToMarktplatz().ReadGuidance().Tap(kWaysDestination).ReadScreen();
    s.Tap(kWaysMenu, 800).Key("hk1").ReadScreen();
    s.Tap(kWaysMenu, 800).Tap(kWaysEnterDestination).ReadScreen();
  });
  ASSERT_EQ(readings.guidance.size(), 2u);
  for (const std::string& line : readings.guidance) {
    EXPECT_NE(line.find("guidance-active=1"), std::string::npos) << "a route: " << line;
  }
  const char* const ways[] = {"destination button after the POI route", "destination button", "F1",
                              "Enter a destination"};
  ASSERT_EQ(readings.elements.size(), 3 * std::size(ways));
  for (std::size_t i = 0; i < std::size(ways); ++i) {
    EXPECT_EQ(WaysScreen(readings.elements, 3 * i), "country") << ways[i];
  }
}

// The POI search by name: SHELL typed, with the kind the screen offers first (an address kind,
// which names no POI types) or with "Fuel and car", and no city: the Shell station is found around
// the car, its summary shown and its route calculated.
TEST_F(DestinationWaysEndToEndTest, APoiByNameReachesTheShellStationAndItsRoute) {
  // Under any kind the results list the station first (Next takes it); under "Fuel and car" it is
  // the one result, shown at once.
  const struct {
    const char* name;
    std::function<void(WaysScript&)> kind;
    std::function<void(WaysScript&)> results;
  } cases[] = {
      {"name-alone", [](WaysScript&) {}, [](WaysScript& s) { s.Tap(kWaysNext, 3000); }},
      {"fuel-and-car", [](WaysScript& s) { s.Tap(kWaysPoiCategory).Tap(kWaysPoiFuel); }, [](WaysScript&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Readings readings = Run(std::string("poi-") + c.name, [&](WaysScript& s) {
      s.Tap(kWaysDestination, 800).Tap(kWaysPoi, 800).Tap(kWaysByName, 800);
      c.kind(s);
      s.Tap(kWaysPoiName).Type("SHELL").Tap(kWaysKeyboardOk).Tap(kWaysNext, 5000);
      c.results(s);
      s.ReadScreen().Tap(kWaysCalculate, 8000).ReadGuidance();
    });
    ASSERT_EQ(readings.elements.size(), 3u);
    EXPECT_EQ(WaysScreen(readings.elements, 0).rfind("summary: Shell", 0), 0u) << WaysScreen(readings.elements, 0);
    ASSERT_EQ(readings.guidance.size(), 1u);
    EXPECT_NE(readings.guidance[0].find("guidance-active=1"), std::string::npos) << readings.guidance[0];
  }
}

// After an address was routed, the address screen's kind "Fuel and car" with the name SHELL looks
// for the Shell station, not for that address; its Nearby lists the kind's POIs around the car,
// nearest first, and the first taken is routed.
TEST_F(DestinationWaysEndToEndTest, TheAddressScreensPoiNameAndNearbyLookForThePoiAfterARoute) {
  const struct {
    const char* name;
    std::function<void(WaysScript&)> look;
    const char* found;
  } cases[] = {
      {"poi-name", [](WaysScript& s) { s.Tap(kWaysStreetField).Type("SHELL").Tap(kWaysKeyboardOk, 5000); }, "Shell"},
      {"nearby", [](WaysScript& s) { s.Tap(kWaysNearby, 5000).Tap(kWaysNext, 3000); }, "Pitstop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Readings readings = Run(std::string("form-") + c.name, [&](WaysScript& s) {
      s.RouteToMarktplatz().Tap(kWaysDestination).Tap(kWaysAddress).Tap(kWaysKind).Tap(kWaysKindFuel);
      c.look(s);
      s.ReadScreen().Tap(kWaysCalculate, 8000).ReadGuidance();
    });
    ASSERT_EQ(readings.elements.size(), 3u);
    const std::string shown = WaysScreen(readings.elements, 0);
    EXPECT_EQ(shown.rfind(std::string("summary: ") + c.found, 0), 0u) << shown;
    ASSERT_EQ(readings.guidance.size(), 1u);
    EXPECT_NE(readings.guidance[0].find("guidance-active=1"), std::string::npos) << readings.guidance[0];
  }
}

// After an address was routed, a POI taken from a list of results is the destination: Next on the
// list shows its summary, not again the screen or keyboard the search came from. After it, the
// address screen looks up an address of its own, and its summary names that address and not the
// POI: a street typed in the city kept, or, after the nearby search, a city typed anew, which
// leads on to the street. The POI is routed, or only shown.
TEST_F(DestinationWaysEndToEndTest, APoiFromSeveralResultsAndTheAddressAfterItAreWhatWasChosen) {
  const struct {
    const char* name;
    std::function<void(WaysScript&)> search;  // ends on the list of results
    const char* found;
    bool route;
    bool city;
  } cases[] = {
      {"poi-screen",
       [](WaysScript& s) {
         s.Tap(kWaysDestination).Tap(kWaysPoi, 800).Tap(kWaysByName, 800);
         s.Tap(kWaysPoiName).Type("SHELL").Tap(kWaysKeyboardOk).Tap(kWaysNext, 5000);
       },
       "Shell", true, false},
      {"address-screen-fuel-and-car",
       [](WaysScript& s) {
         s.Tap(kWaysDestination).Tap(kWaysAddress).Tap(kWaysKind).Tap(kWaysKindFuel);
         s.Tap(kWaysStreetField).Type("ARAL").Tap(kWaysKeyboardOk, 5000);
       },
       "Aral", false, false},
      {"address-screen-nearby",
       [](WaysScript& s) {
         s.Tap(kWaysDestination).Tap(kWaysAddress).Tap(kWaysKind).Tap(kWaysKindFuel).Tap(kWaysNearby, 5000);
       },
       "Pitstop", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Readings readings = Run(std::string("several-") + c.name, [&](WaysScript& s) {
      s.RouteToMarktplatz();
      c.search(s);
      s.Texts("results").Tap(kWaysNext, 3000).ReadScreen();
      if (c.route) s.Tap(kWaysCalculate, 8000).ReadGuidance();
      // The map, then the destination key: the address screen with the kind "Address".
      s.Tap(kWaysMap).Key("hk1").Tap(kWaysAddress).Tap(kWaysKind).Tap(kWaysKindAddress);
      if (c.city) s.Tap(kWaysCityField).Type("NEUBRANDENBURG").Tap(kWaysFirstMatch).Texts("city");
      if (!c.city) s.Tap(kWaysStreetField);
      s.Type("MALZSTRASSE").Tap(kWaysFirstMatch).Type("104").Tap(kWaysMoreMatches, 3000).ReadScreen();
    });
    const std::vector<std::string> results = TextsUnder(readings.texts, "results");
    EXPECT_NE(std::find(results.begin(), results.end(), "Title=\"Results\""), results.end()) << "a list of results";
    ASSERT_EQ(readings.elements.size(), 6u);
    const std::string poi = WaysScreen(readings.elements, 0);
    EXPECT_EQ(poi.rfind(std::string("summary: ") + c.found + "^n^", 0), 0u) << poi;
    if (c.route) {
      ASSERT_EQ(readings.guidance.size(), 1u);
      EXPECT_NE(readings.guidance[0].find("guidance-active=1"), std::string::npos) << readings.guidance[0];
    }
    if (c.city) {
      const std::vector<std::string> keyboard = TextsUnder(readings.texts, "city");
      EXPECT_NE(std::find(keyboard.begin(), keyboard.end(), "AkbHint=\"Street\""), keyboard.end())
          << "the street's keyboard follows the city";
    }
    const std::string address = WaysScreen(readings.elements, 3);
    EXPECT_EQ(address.rfind("summary: Malzstra", 0), 0u) << address;
    EXPECT_NE(address.find(" 104^n^17034 Neubrandenburg"), std::string::npos) << address;
    EXPECT_EQ(address.find(c.found), std::string::npos) << address;
  }
}

// The row of a result list in a screentexts reading ("AmbiguityList1=..."), its name: "0.4 km:
// Aral, Neubrandenburg/..., Demminer Straße" is "Aral"; "" without the row.
std::string WaysResultName(const std::vector<std::string>& texts, int row) {
  const std::string key = "AmbiguityList" + std::to_string(row) + "=\"";
  for (const std::string& line : texts) {
    if (line.rfind(key, 0) != 0) continue;
    std::string text = line.substr(key.size(), line.size() - key.size() - 1);
    const std::size_t distance = text.find(": ");
    if (distance != std::string::npos) text = text.substr(distance + 2);
    return text.substr(0, text.find(", "));
  }
  return "";
}

// Nearby's results, the car standing (a fix a second): a tap on the second row, Down, or both,
// and Next shows the summary of the place chosen, not of the first.
TEST_F(DestinationWaysEndToEndTest, NearbyResultsAreChosenByATapAndByDown) {
  const struct {
    const char* name;
    std::function<void(WaysScript&)> choose;
    int row;
  } cases[] = {
      {"tap", [](WaysScript& s) { s.Tap(kWaysSecondResult, 3000); }, 1},
      {"down", [](WaysScript& s) { s.Key("down").Key("down"); }, 2},
      {"tap-and-down", [](WaysScript& s) { s.Tap(kWaysSecondResult, 3000).Key("down"); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Readings readings = Run(std::string("nearby-") + c.name, [&](WaysScript& s) {
      s.Key("hk1").Tap(kWaysAddress).Tap(kWaysKind).Tap(kWaysKindFuel).Tap(kWaysNearby, 5000).Texts("results");
      c.choose(s);
      s.Texts("chosen").Tap(kWaysNext, 3000).ReadScreen();
    });
    const std::string wanted = WaysResultName(TextsUnder(readings.texts, "results"), c.row);
    ASSERT_FALSE(wanted.empty()) << "a result list of more than " << c.row << " rows";
    EXPECT_NE(wanted, WaysResultName(TextsUnder(readings.texts, "results"), 0));
    ASSERT_EQ(readings.elements.size(), 3u);
    const std::string shown = WaysScreen(readings.elements, 0);
    EXPECT_EQ(shown.rfind("summary: " + wanted + "^n^", 0), 0u) << shown;
  }
}

}  // namespace
