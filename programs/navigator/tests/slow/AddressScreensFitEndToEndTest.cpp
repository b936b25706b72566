// The address, contacts, summary and list screens with the longest names of the Neubrandenburg
// map, walked tap by tap from the main menu in the headless program at every screen size, in
// English, German and French, with the car standing in the town: the destination's country
// screen, the contacts (three people whose addresses are among the map's longest street names),
// a contact's summary and its route, the address form offering that destination, the city
// keyboard with its suggestions for "NEU", the street keyboard before and after "ENGEL", the
// house number keyboard and the summary of the typed address.
// At each stop the program's "textfit" reading may name no text that is cut, covered or lying over
// another: a text that must be shortened ends with the mark after a whole word. The street
// keyboard with nothing typed shows the contacts' streets with no empty button over them. The
// English pictures are compared with the reviewed ones (address-fit-<stop>-<size>.png in
// programs/navigator/tests/data); all are kept beside the test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/DefaultDeviceImage.h"
#include "support/DriveImageTest.h"
#include "support/ScreenTextsFile.h"
#include "support/TextFitFile.h"
#include "support/StandingNmea.h"

namespace {

namespace fs = std::filesystem;

struct AddressFitSettings {
  static constexpr char kName[] = "addressfit";
  static bool Write(SettingsAccess&) { return true; }
};

using AddressScreensFitEndToEndTest = DriveImageTest<AddressFitSettings>;

// Three people at long street names of the map, one with a long name of her own.
constexpr char kContacts[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Hohenzollern-Sigmaringen;Friederike;;;\r\n"
    "FN:Friederike Hohenzollern-Sigmaringen\r\n"
    "ADR;TYPE=HOME:;;Engelbert-Humperdinck-Weg 12;Neubrandenburg;;17036;Deutschland\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Schulz;Tanja;;;\r\nFN:Tanja Schulz\r\n"
    "ADR;TYPE=HOME:;;Greifstra\xC3\x9F" "e 12;Neubrandenburg;;17033;Deutschland\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Klein;Kai;;;\r\nFN:Kai Klein\r\n"
    "ADR;TYPE=HOME:;;Philipp-Otto-Runge-Stra\xC3\x9F" "e 12;Neubrandenburg;;17036;Deutschland\r\nEND:VCARD\r\n";

// Where the taps go at one screen size: the bar's destination button, the country screen's
// address and contacts buttons, the address form's city field, the first suggestion of the
// keyboards, their OK key, the first contact, the contacts' Next and the summary's Calculate.
struct Point {
  int x, y;
};
struct FitSize {
  const char* screen;
  Point destination, address, contacts, city, firstMatch, ok, firstContact, next, calculate;
};
const FitSize kFitSizes[] = {
    {"480x272", {120, 244}, {83, 114}, {240, 114}, {290, 87}, {56, 54}, {448, 17}, {176, 46}, {406, 138}, {50, 141}},
    {"320x240", {82, 216}, {55, 96}, {160, 96}, {150, 70}, {52, 48}, {296, 16}, {118, 49}, {277, 117}, {39, 121}},
    {"240x320", {60, 292}, {61, 104}, {61, 163}, {150, 115}, {62, 53}, {218, 18}, {120, 50}, {200, 189}, {42, 160}},
};

struct FitLanguage {
  const char* code;
  std::uint32_t index;
};
const FitLanguage kLanguages[] = {{"gb", 1}, {"de", 3}, {"fr", 2}};

// The stops in the order the walk reaches them; the English pictures of these are reviewed.
const char* const kStops[] = {"country",        "contacts",     "contact-summary", "address-form",
                              "city-keyboard",  "city-matches", "street-empty",    "street-matches",
                              "number-keyboard", "summary"};
const char* const kReviewed[] = {"contacts", "contact-summary", "address-form", "city-matches", "street-empty", "summary"};

std::string WalkScript(const fs::path& root, const FitSize& size) {
  std::ostringstream s;
  auto tap = [&](Point at, int waitMs) { s << "tap " << at.x << " " << at.y << "\nwait " << waitMs << "\nidle\n"; };
  auto type = [&](const char* text) { s << "type \"" << text << "\"\nwait 1500\nidle\n"; };
  auto stop = [&](const char* name) {
    s << "idle\nshot " << (root / (std::string(name) + ".png")).string() << "\ntextfit " << (root / "fit.txt").string()
      << " " << name << "\n";
  };
  s << "wait 1\nwait 3000\nidle\ndrive " << (root / "standing.nmea").string() << "\nwait 6000\nidle\n";
  tap(size.destination, 1000);
  stop("country");
  tap(size.contacts, 1500);
  stop("contacts");
  tap(size.firstContact, 500);
  tap(size.next, 3000);
  stop("contact-summary");
  // The route to the contact makes it the newest recent destination.
  tap(size.calculate, 12000);
  tap(size.destination, 1500);
  tap(size.address, 1500);
  stop("address-form");
  tap(size.city, 1500);
  stop("city-keyboard");
  type("NEU");
  stop("city-matches");
  tap(size.firstMatch, 1500);
  stop("street-empty");
  s << "elements " << (root / "elements.txt").string() << " VLMAssistedKeyboard 904 944 949 951\n";
  type("ENGEL");
  stop("street-matches");
  tap(size.firstMatch, 1500);
  stop("number-keyboard");
  type("12");
  tap(size.ok, 3000);
  stop("summary");
  s << "quit\n";
  return s.str();
}

TEST_F(AddressScreensFitEndToEndTest, EveryTextShowsWholeOrEndsWithTheMarkAtEverySizeAndLanguage) {
  const std::vector<std::string> shots(std::begin(kStops), std::end(kStops));
  for (const FitSize& size : kFitSizes) {
    for (const FitLanguage& language : kLanguages) {
      SCOPED_TRACE(std::string(size.screen) + " " + language.code);
      const std::string name = std::string("address-fit-") + size.screen + "-" + language.code;
      const DriveRun run = Run(
          name,
          [&](const fs::path& root) {
            EXPECT_TRUE(WriteImageSettings(root, [&](SettingsStore& store) {
              return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), language.index);
            }));
            std::ofstream(root / "contacts.vcf", std::ios::binary) << kContacts;
            EXPECT_EQ(RunProgram({VCFIMPORT_PROGRAM, "--root", root.string(), (root / "contacts.vcf").string()}, {}, 60), 0);
            std::ofstream(root / "standing.nmea", std::ios::binary) << StandingNmea(53.612848, 13.350797, 1800);
            return WalkScript(root, size);
          },
          shots, size.screen, {"fit.txt", "elements.txt"});
      ASSERT_EQ(run.code, 0) << run.errors;
      const auto fit = TextFitByStop(run.files.at("fit.txt"));
      for (const char* stop : kStops) {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(fit.count(stop)) << "never checked";
        for (const std::string& line : fit.at(stop)) {
          // "short": shortened after a whole word, ending with the mark.
          EXPECT_EQ(line.rfind("short ", 0), 0u) << line;
        }
      }
      // With nothing typed in the street keyboard the contacts' streets show, and no button
      // without a text lies over them.
      const std::string elements = FileText(run.files.at("elements.txt"));
      EXPECT_EQ(elements.find("904=-"), std::string::npos) << elements;
      for (const char* button : {"944=", "949=", "951="}) {
        EXPECT_NE(elements.find(std::string(button) + "-"), std::string::npos) << elements;
      }
      if (std::string(language.code) != "gb") continue;
      for (const char* stop : kReviewed) {
        EXPECT_EQ(CheckShotAgainstGolden(run.shots.at(stop),
                                         std::string("address-fit-") + stop + "-" + size.screen + ".png", ShotTolerance{}),
                  "");
      }
    }
  }
}

}  // namespace
