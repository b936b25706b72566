// The address screen goes on only to what it shows, in the headless program at 480 x 272 on the
// default image and the compiled Neubrandenburg map, with the car standing in the town. Each way of
// confirming a street and a house number typed on the keyboards ends on a summary naming that
// street and number; a street taken from the list of streets is the one the address screen shows
// afterwards, not the letters typed to find it; and after a drive to another address, the screen's
// Next neither routes to that address again nor leaves the typed number unlooked-up.
#include <gtest/gtest.h>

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
struct FormPoint {
  int x, y;
};
constexpr FormPoint kFormDestination{120, 244};  // the main menu's
constexpr FormPoint kFormAddressTile{122, 114};
constexpr FormPoint kFormCityField{290, 87};
constexpr FormPoint kFormStreetField{200, 117};
constexpr FormPoint kFormNumberField{418, 117};
constexpr FormPoint kFormNext{418, 191};
constexpr FormPoint kFormCalculate{48, 140};
constexpr FormPoint kFormFirstMatch{56, 54};
constexpr FormPoint kFormMoreMatches{336, 54};  // the street keyboard's "...", the number's match row OK
constexpr FormPoint kFormKeyboardOk{448, 17};
constexpr FormPoint kFormKeyboardCancel{388, 17};
constexpr FormPoint kFormRecentTwo{179, 151};

// The lines of a script that taps and reads the address screens.
class FormScript {
 public:
  explicit FormScript(const fs::path& root) : readings_(root / "readings.txt") {
    text_ << "wait 1\ndrive " << (root / "standing.nmea").string() << "\nwait 2000\nidle\n";
  }
  FormScript& Tap(FormPoint at, int wait = 1500) {
    text_ << "tap " << at.x << " " << at.y << "\nwait " << wait << "\nidle\n";
    return *this;
  }
  // Capital letters on the letter keys, digits on the number keys.
  FormScript& Type(const char* keys) {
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
  // The texts of a form's elements ("FORM ID ..."), a line of the readings.
  FormScript& Read(const std::string& what) {
    text_ << "elements " << readings_.string() << " " << what << "\n";
    return *this;
  }
  FormScript& ReadForm() { return Read("FreeTargetArea 611 613"); }
  FormScript& ReadSummary() { return Read("AmbiguityListEntryInfoArea 1"); }
  FormScript& ReadStreetKeyboard() { return Read("VLMAssistedKeyboard 905 920"); }
  // The address screen, by the destination button's country screen.
  FormScript& AddressScreen() { return Tap(kFormDestination, 800).Tap(kFormAddressTile, 800); }
  // The address screen with the city chosen from its first match.
  FormScript& StartInCity(const char* city) {
    return AddressScreen().Tap(kFormCityField).Type(city).Tap(kFormFirstMatch);
  }
  std::string Text() const { return text_.str() + "quit\n"; }
  const fs::path& Readings() const { return readings_; }

 private:
  fs::path readings_;
  std::ostringstream text_;
};

// The text of element id in an elements reading ("" for none, "-" for an element not shown).
std::string FormShown(const std::string& line, int id) {
  const std::string key = " " + std::to_string(id) + "=";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const std::string rest = line.substr(at + key.size());
  if (rest.rfind("-", 0) == 0) return "-";
  const std::size_t end = rest.find('"', 1);
  return end == std::string::npos ? "" : rest.substr(1, end - 1);
}

class AddressFormEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("address-form"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(image_->Ready()); }

  // Runs the script the steps build on a fresh copy of the image (with the keyboard setting
  // `keyboard` when given); the readings, in order.
  static std::vector<std::string> Run(const std::string& name, const std::function<void(FormScript&)>& steps,
                                      const char* keyboard = nullptr) {
    std::vector<std::string> readings;
    const auto script = [&](const fs::path& root) {
      std::ofstream(root / "standing.nmea") << StandingNmea(53.5600, 13.2613, 3600);
      FormScript built(root);
      steps(built);
      return built.Text();
    };
    const auto keep = [&](const fs::path& root) { readings = FileLines(root / "readings.txt"); };
    const auto prepare = [&](const fs::path& root) {
      if (keyboard == nullptr) return;
      ASSERT_TRUE(WriteImageSettings(root, [&](SettingsStore& store) {
        return store.WriteString(String(u"CommonSettings"), String(u"Keyboard"), String(kEncodingWide, keyboard));
      }));
    };
    const ImageRun run = RunOnImageCopy(image_->Path(), name, script, {"480x272", "vaform", 240}, keep, prepare);
    EXPECT_EQ(run.code, 0) << run.errors;
    ExpectNoSanitizerReports(run.errors);
    return readings;
  }

  static inline TownImage* image_ = nullptr;
};

constexpr char kFormStreet[] = "Katharinenstra\xdf" "e";
constexpr char kFormPlace[] = "17033 Neubrandenburg";

TEST_F(AddressFormEndToEndTest, EveryWayOfConfirmingEndsOnTheStreetAndNumberShown) {
  const std::string house = std::string(kFormStreet) + " 15^n^" + kFormPlace;
  const std::string street = std::string(kFormStreet) + "^n^" + kFormPlace;
  struct Way {
    const char* name;
    std::function<void(FormScript&)> confirm;  // from the street keyboard with KATH typed
    const std::string& summary;
    const char* numberOnTheForm;  // the address screen's number field on the way, where it is read
  };
  // A number typed and then cancelled is not taken: the form keeps its field as it was (empty, so
  // it shows its hint "No."), and Next goes on to the street alone.
  const Way ways[] = {
      {"match-row-ok", [](FormScript& s) { s.Tap(kFormFirstMatch).Type("15").Tap(kFormMoreMatches, 3000); }, house, nullptr},
      {"number-keyboard-ok", [](FormScript& s) { s.Tap(kFormFirstMatch).Type("15").Tap(kFormKeyboardOk, 3000); }, house,
       nullptr},
      {"street-keyboard-ok", [](FormScript& s) { s.Tap(kFormKeyboardOk).Type("15").Tap(kFormKeyboardOk, 3000); }, house,
       nullptr},
      {"list-of-streets",
       [](FormScript& s) { s.Tap(kFormMoreMatches, 2000).Tap(kFormNext).Type("15").Tap(kFormKeyboardOk, 3000); }, house,
       nullptr},
      {"address-screen-next",
       [](FormScript& s) { s.Tap(kFormFirstMatch).Type("15").Tap(kFormKeyboardCancel).ReadForm().Tap(kFormNext, 3000); },
       street, "No."},
      {"number-field",
       [](FormScript& s) {
         s.Tap(kFormFirstMatch).Tap(kFormKeyboardCancel).ReadForm().Tap(kFormNumberField).Type("15").Tap(kFormKeyboardOk, 3000);
       },
       house, nullptr},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::vector<std::string> readings = Run(way.name, [&](FormScript& s) {
      s.StartInCity("NEUBRANDENBURG").Type("KATH");
      way.confirm(s);
      s.ReadSummary();
    });
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(FormShown(readings.back(), 1), way.summary);
    // Where the address screen was on the way, it named the street chosen.
    if (readings.size() > 1) {
      EXPECT_EQ(FormShown(readings.front(), 611), kFormStreet);
    }
    if (way.numberOnTheForm != nullptr) {
      EXPECT_EQ(FormShown(readings.front(), 613), way.numberOnTheForm);
    }
  }
}

TEST_F(AddressFormEndToEndTest, AfterADriveTheScreenRoutesOnlyToTheStreetItShows) {
  const std::vector<std::string> readings = Run("after-drive", [](FormScript& s) {
    // A first destination, calculated with the car standing near it.
    s.StartInCity("NEUBRANDENBURG").Type("MARKTPLATZ").Tap(kFormFirstMatch).Type("1").Tap(kFormMoreMatches, 3000);
    s.ReadSummary().Tap(kFormCalculate, 8000).AddressScreen();
    s.ReadForm();
    // Another street from the list of its matches; the number keyboard cancelled.
    s.Tap(kFormStreetField).Type("KATH").Tap(kFormMoreMatches, 2000).Tap(kFormNext).Tap(kFormKeyboardCancel);
    s.ReadForm();
    s.Tap(kFormNext, 3000).ReadSummary();
  });
  ASSERT_EQ(readings.size(), 4u);
  EXPECT_EQ(FormShown(readings[0], 1), std::string("Marktplatz 1^n^") + kFormPlace);
  EXPECT_EQ(FormShown(readings[1], 611), "Marktplatz");
  EXPECT_EQ(FormShown(readings[2], 611), kFormStreet) << "the street chosen from the list, not the letters typed";
  EXPECT_EQ(FormShown(readings[3], 1), std::string(kFormStreet) + "^n^" + kFormPlace);
}

// A destination taken from the recent ones and calculated is the one the address screen shows
// afterwards, as a typed one is: the screen once kept showing the address typed before.
TEST_F(AddressFormEndToEndTest, AfterARecentDestinationIsCalculatedTheScreenShowsIt) {
  const std::vector<std::string> readings = Run("recent-shown", [](FormScript& s) {
    s.StartInCity("NEUBRANDENBURG").Type("MARKTPLATZ").Tap(kFormFirstMatch).Type("1").Tap(kFormMoreMatches, 3000);
    s.Tap(kFormCalculate, 8000).AddressScreen();
    s.Tap(kFormStreetField).Type("KATH").Tap(kFormFirstMatch).Type("15").Tap(kFormMoreMatches, 3000);
    s.Tap(kFormCalculate, 8000).AddressScreen();
    s.Read("FreeTargetArea 610 611 613 10280 10281");
    // The second recent destination, the market place, is calculated at once.
    s.Tap(kFormRecentTwo, 8000).AddressScreen();
    s.Read("FreeTargetArea 610 611 613");
    // Its Next goes on to the address shown.
    s.Tap(kFormNext, 3000).ReadSummary();
  });
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(FormShown(readings[0], 611), kFormStreet);
  EXPECT_EQ(FormShown(readings[0], 613), "15");
  EXPECT_NE(FormShown(readings[0], 10281).find("Marktplatz"), std::string::npos) << readings[0];
  EXPECT_EQ(FormShown(readings[1], 610), "Neubrandenburg") << readings[1];
  EXPECT_EQ(FormShown(readings[1], 611), "Marktplatz") << readings[1];
  EXPECT_EQ(FormShown(readings[1], 613), "1") << readings[1];
  EXPECT_EQ(FormShown(readings[2], 1), std::string("Marktplatz 1^n^") + kFormPlace);
}

}  // namespace

namespace {

// The city's and the street's keyboards, of the standard and of the phone keyboard, leave by their
// own Cancel: the address screen is shown again, with the place chosen before.
TEST_F(AddressFormEndToEndTest, TheCityAndStreetKeyboardsCancelBackToTheAddressScreen) {
  struct Case {
    const char* name;
    const char* form;  // the keyboard's form
    std::function<void(FormScript&)> typed;
    const char* city;  // the city field afterwards
    const char* setting = nullptr;  // the keyboard setting, when not the default one
  };
  const Case cases[] = {
      {"city", "VLMAssistedCountryKeyboard",
       [](FormScript& s) { s.AddressScreen().Tap(kFormCityField).Type("NEUB"); },
       nullptr},
      {"street", "VLMAssistedKeyboard", [](FormScript& s) { s.StartInCity("NEUBRANDENBURG").Type("KATH"); },
       "Neubrandenburg"},
      {"phone-city", "AssistedCountryPhoneInputKeyboard",
       [](FormScript& s) { s.AddressScreen().Tap(kFormCityField); }, nullptr,
       "phonekeyboard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> readings = Run(std::string("cancel-") + c.name, [&](FormScript& s) {
      c.typed(s);
      s.Read(std::string(c.form) + " 920").Tap(kFormKeyboardCancel);
      s.Read(std::string(c.form) + " 920").Read("FreeTargetArea 610 611");
    }, c.setting);
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_NE(FormShown(readings[0], 920), "-") << "the keyboard did not open: " << readings[0];
    EXPECT_EQ(FormShown(readings[1], 920), "-") << "the keyboard is still open: " << readings[1];
    EXPECT_EQ(readings[2].rfind("form=FreeTargetArea 610=\"", 0), 0u) << "no address screen: " << readings[2];
    if (c.city != nullptr) {
      EXPECT_EQ(FormShown(readings[2], 610), c.city);
    }
  }
}

}  // namespace
