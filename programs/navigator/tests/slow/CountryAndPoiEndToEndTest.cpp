// The country of the destination and the POI search by name in the whole program on the compiled
// Neubrandenburg map, at every screen size: the destination button shows the country screen with
// Deutschland selected, its POI button the POI start screen, and the search by name its screen.
// The pictures are compared with the reviewed ones in programs/navigator/tests/data and kept in the
// build folder (country-poi-e2e/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/CompiledExtract.h"
#include "support/TownImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// Where the taps go at one screen size: the main menu's destination button, the country screen's
// POI button and the POI start screen's search by name (each a tile's centre).
struct CountryPoiSize {
  const char* screen;
  int destinationX, destinationY;
  int poiX, poiY;
  int byNameX, byNameY;
};
const CountryPoiSize kCountryPoiSizes[] = {{"480x272", 120, 244, 397, 114, 122, 114},
                                           {"320x240", 82, 216, 265, 96, 81, 96},
                                           {"240x320", 60, 292, 178, 105, 61, 147}};

class CountryAndPoiEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("country-poi-e2e"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(image_->Ready());
  }

  static inline TownImage* image_ = nullptr;
};

TEST_F(CountryAndPoiEndToEndTest, TheDestinationButtonAsksForTheCountryAndOffersThePoiSearches) {
  for (const CountryPoiSize& size : kCountryPoiSizes) {
    SCOPED_TRACE(size.screen);
    const std::string shots[] = {std::string("country-screen-") + size.screen + ".png",
                                 std::string("poi-start-screen-") + size.screen + ".png",
                                 std::string("poi-byname-screen-") + size.screen + ".png"};
    const auto script = [&](const fs::path& root) {
      std::ostringstream text;
      text << "wait 1\nwait 2000\nidle\ntap " << size.destinationX << " " << size.destinationY
           << "\nwait 500\nidle\nshot " << (root / shots[0]).string() << "\ntap " << size.poiX << " " << size.poiY
           << "\nwait 500\nidle\nshot " << (root / shots[1]).string() << "\ntap " << size.byNameX << " "
           << size.byNameY << "\nwait 500\nidle\nshot " << (root / shots[2]).string() << "\nquit\n";
      return text.str();
    };
    const auto keep = [&](const fs::path& root) {
      for (const std::string& shot : shots) {
        SCOPED_TRACE(shot);
        const fs::path kept = KeepBesideTestProgram(root / shot, "country-poi-e2e-" + shot);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(CheckShotAgainstGolden(kept, shot, ShotTolerance{}), "");
      }
    };
    const ImageRun run = RunOnImageCopy(image_->Path(), size.screen, script, {size.screen, "vcpoi"}, keep);
    EXPECT_EQ(run.code, 0) << run.errors;
    ExpectNoSanitizerReports(run.errors);
  }
}

}  // namespace
