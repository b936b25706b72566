// The two POI searches in the headless program at 480 x 272 on the default image and the compiled
// Neubrandenburg map, with the car standing in the town: the search by name takes the name typed
// on its keyboard with OK and leaves it with Cancel, and the search nearby finds the category
// tapped in its list, not the one its drop-down showed before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/KeyboardKeys.h"
#include "support/StandingNmea.h"
#include "support/TownImage.h"

namespace {

namespace fs = std::filesystem;

class PoiSearchEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("poi-search"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(image_->Ready()); }

  // Runs the taps and readings of `steps` (the readings go to the file "@READINGS@" names) from
  // the POI start screen; the readings, in order.
  static std::vector<std::string> Run(const std::string& name, const std::string& steps) {
    std::vector<std::string> readings;
    const auto script = [&](const fs::path& root) {
      std::ofstream(root / "standing.nmea") << StandingNmea(53.5600, 13.2613, 600);
      std::string body = steps;
      const std::string file = (root / "readings.txt").string();
      for (std::size_t at; (at = body.find("@READINGS@")) != std::string::npos;) body.replace(at, 10, file);
      return "wait 1\ndrive " + (root / "standing.nmea").string() +
             "\nwait 2000\nidle\ntap 120 244\nwait 800\nidle\ntap 397 114\nwait 800\nidle\n" + body + "quit\n";
    };
    const auto keep = [&](const fs::path& root) { readings = FileLines(root / "readings.txt"); };
    const ImageRun run = RunOnImageCopy(image_->Path(), name, script, {"480x272", "vpoi", 240}, keep);
    EXPECT_EQ(run.code, 0) << run.errors;
    ExpectNoSanitizerReports(run.errors);
    return readings;
  }

  static inline TownImage* image_ = nullptr;
};

std::string PoiTap(int x, int y, int wait = 1500) {
  return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(wait) + "\nidle\n";
}

std::string PoiLetters(const char* letters) {
  std::string taps;
  for (const char* c = letters; *c; ++c) {
    int x = 0, y = 0;
    if (AddressLetterKey(*c, x, y)) taps += PoiTap(x, y, 800);
  }
  return taps;
}

TEST_F(PoiSearchEndToEndTest, TheNameKeyboardsOkTakesTheNameAndCancelLeavesIt) {
  const std::string read = "elements @READINGS@ POINameDestinationArea 615\n";
  const std::string byName = PoiTap(122, 114);
  const std::string nameField = PoiTap(250, 89);
  const std::vector<std::string> readings =
      Run("by-name", byName + nameField + PoiLetters("POST") + PoiTap(448, 17) + read + nameField + PoiLetters("XY") +
                         PoiTap(388, 17) + read);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0], "form=POINameDestinationArea 615=\"Post\"") << "OK takes the name";
  EXPECT_EQ(readings[1], "form=POINameDestinationArea 615=\"Post\"") << "Cancel leaves the name as it was";
}

TEST_F(PoiSearchEndToEndTest, TheSearchNearbyFindsTheCategoryTappedInTheList) {
  // The list's fourth row, "Fuel and car"; the drop-down shows the first category until then.
  // Then Next searches, and Next on the results takes the nearest.
  const std::string steps = PoiTap(357, 114) + PoiTap(150, 128) + "screentexts @READINGS@ nearby\n" +
                            PoiTap(418, 191, 5000) + PoiTap(418, 191, 3000) +
                            "elements @READINGS@ AmbiguityListEntryInfoArea 1\n";
  const std::vector<std::string> readings = Run("nearby", steps);
  ASSERT_FALSE(readings.empty());
  // The drop-down's line: its name, the position of its entry, and the entry's text.
  EXPECT_TRUE(std::any_of(readings.begin(), readings.end(), [](const std::string& line) {
    return line.rfind("PoiCategoryData", 0) == 0 && line.find("=\"Fuel and car\"") != std::string::npos;
  })) << "the drop-down names the category tapped";
  // The nearest of the category is a car service; the nearest restaurant is "Alte Post".
  EXPECT_EQ(readings.back().rfind("form=AmbiguityListEntryInfoArea 1=\"Pitstop^n^", 0), 0u) << readings.back();
}

}  // namespace
