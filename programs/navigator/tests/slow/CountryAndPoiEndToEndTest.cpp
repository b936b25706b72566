// The country of the destination and the POI search by name in the whole program on the compiled
// Neubrandenburg map, at every screen size: the destination button shows the country screen with
// Deutschland selected, its POI button the POI start screen, and the search by name its screen.
// The pictures are compared with the reviewed ones in programs/navigator/tests/data and kept in the
// build folder (country-poi-e2e/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/CompiledExtract.h"
#include "support/KeyboardKeys.h"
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

namespace {

// A copy of the suite's image whose device speaks the language (its LangID), at `root`.
bool CopyImageInLanguage(const fs::path& image, const fs::path& root, int langId) {
  fs::remove_all(root);
  fs::copy(image, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  return WriteImageSettings(root, [&](SettingsStore& store) {
    return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), static_cast<std::uint32_t>(langId));
  });
}

// Runs the copy's program headless at 480x272 on the script; its exit code, `errors` its messages.
int RunCopy(const fs::path& root, const fs::path& script, const char* device, const fs::path& errors) {
  return RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(), "--screen",
                     "480x272", "--headless", "--script", script.string()},
                    {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vcpoi", device)}, 300, errors);
}

// In Czech the country texts are written in the Central European code page with their own
// letters: the destination button's country screen shows Germany as "NÄ›mecko", selected, and the
// list keeps it beside the other names the map offers.
TEST_F(CountryAndPoiEndToEndTest, TheCzechCountryNameWithItsOwnLettersIsListed) {
  const fs::path root = image_->Path().string() + "-cz";
  ASSERT_TRUE(CopyImageInLanguage(image_->Path(), root, 6));
  const fs::path shot = root / "country-screen-cz.png", texts = root / "texts.txt";
  const fs::path script = root / "run.script";
  const CountryPoiSize& size = kCountryPoiSizes[0];
  std::ofstream(script) << "wait 1\nwait 2000\nidle\ntap " << size.destinationX << " " << size.destinationY
                        << "\nwait 500\nidle\nshot " << shot.string() << "\nscreentexts " << texts.string()
                        << " country\nquit\n";
  const fs::path errors = root / "errors.txt";
  const int code = RunCopy(root, script, "cz", errors);
  EXPECT_EQ(code, 0) << FileText(errors);
  const std::string shown = FileText(texts);
  EXPECT_NE(shown.find("N\xECmecko\""), std::string::npos) << "Germany in Czech, as the country box shows it:\n"
                                                                   << shown;
  const fs::path kept = BesideTestProgram("country-poi-e2e");
  fs::create_directories(kept);
  if (fs::exists(shot)) fs::copy_file(shot, kept / shot.filename(), fs::copy_options::overwrite_existing);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace

namespace {

// In Russian the screens draw the Cyrillic code page, while the map's names and the keyboard's
// letters stay the map's: the street typed on the address keyboard shows on its match button and
// on the destination's summary with "ß" spelt "ss", never as the Cyrillic letter of the same byte.
TEST_F(CountryAndPoiEndToEndTest, InRussianTheTypedStreetShowsItsLettersSpeltInLatin) {
  const fs::path root = image_->Path().string() + "-ru";
  ASSERT_TRUE(CopyImageInLanguage(image_->Path(), root, 15));
  const fs::path texts = root / "texts.txt", script = root / "run.script";
  std::ostringstream text;
  const auto tap = [&](int x, int y, int waitMs) { text << "tap " << x << " " << y << "\nwait " << waitMs << "\nidle\n"; };
  const auto type = [&](const std::string& letters) {
    for (const char letter : letters) {
      int x = 0, y = 0;
      if (AddressLetterKey(letter, x, y)) tap(x, y, 1500);
    }
  };
  const auto stop = [&](const std::string& name) {
    text << "idle\nshot " << (root / (name + ".png")).string() << "\nscreentexts " << texts.string() << " " << name
         << "\n";
  };
  text << "wait 1\nwait 2000\nkey hk5\nwait 800\nidle\n";
  tap(120, 244, 800);
  tap(122, 114, 800);
  tap(290, 87, 1500);
  type("NEUBRANDENBURG");
  tap(56, 54, 1500);
  type("WOLDEGKER");
  stop("street-matches-ru");
  tap(56, 54, 1500);
  tap(24, 90, 800);
  tap(336, 54, 3000);
  stop("summary-ru");
  text << "quit\n";
  std::ofstream(script) << text.str();
  const fs::path errors = root / "errors.txt";
  const int code = RunCopy(root, script, "ru", errors);
  EXPECT_EQ(code, 0) << FileText(errors);
  const std::string shown = FileText(texts);
  EXPECT_NE(shown.find("Woldegker Strasse"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Stra\xDF"), std::string::npos) << "a map byte shown as a Cyrillic letter:\n" << shown;
  const fs::path kept = BesideTestProgram("country-poi-e2e");
  fs::create_directories(kept);
  for (const char* shot : {"street-matches-ru.png", "summary-ru.png"}) {
    if (fs::exists(root / shot)) fs::copy_file(root / shot, kept / shot, fs::copy_options::overwrite_existing);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
