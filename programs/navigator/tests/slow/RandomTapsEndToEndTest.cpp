// The navigator under a stream of random input on the default device image, the car's drive
// running: taps anywhere on the 480 x 272 screen but on the "Quit" buttons, hard keys, arrow,
// Return, Escape and Backspace keys and typed text, fast and slow. Whatever state that leads to,
// the program ends cleanly when the script ends (or earlier, through a quit of its menus), in
// time, and without a sanitizer report. Runs like these once found a hang at the end (a data
// connection's hang-up pause on the way out waited on a clock that nobody moved any more; the
// platform's HeadlessRunTest keeps that case).
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "support/DriveImageTest.h"

namespace {

struct RandomTapsSettings {
  static constexpr char kName[] = "randomtaps";
  static bool Write(SettingsAccess&) { return true; }
};

using RandomTapsEndToEndTest = DriveImageTest<RandomTapsSettings>;

// `actions` random inputs from `seed`, each followed by a wait of 50 ms to 2 s.
std::string RandomInputScript(unsigned seed, int actions, const std::string& drive) {
  static const char* const kKeys[] = {"hk1", "hk2", "hk3", "hk4", "hk5", "left", "right", "up", "down", "0x0D", "0x1B", "0x08"};
  static const char* const kTexts[] = {"A", "NEU", "MARKT", "1", "99", "Z", "\xC3\x84", "\xC3\x9F"};
  static const int kWaits[] = {50, 200, 500, 2000};
  std::mt19937 random(seed);
  std::ostringstream s;
  s << "wait 1\ndrive " << drive << "\nwait 1500\n";
  for (int i = 0; i < actions; ++i) {
    const unsigned kind = random() % 100;
    if (kind < 85) {
      int x = 0, y = 0;
      do {
        x = static_cast<int>(random() % 480);
        y = static_cast<int>(random() % 272);
        // The main strip's "Quit" (bottom right) and the settings page's "Quit" end the program.
      } while ((x >= 400 && y >= 215) || (x >= 362 && y >= 172 && y <= 212));
      s << "tap " << x << " " << y << "\n";
    } else if (kind < 93) {
      s << "key " << kKeys[random() % std::size(kKeys)] << "\n";
    } else {
      s << "type \"" << kTexts[random() % std::size(kTexts)] << "\"\n";
    }
    s << "wait " << kWaits[random() % std::size(kWaits)] << "\n";
  }
  s << "idle\nquit\n";
  return s.str();
}

TEST_F(RandomTapsEndToEndTest, TheProgramEndsCleanlyWhateverItWasLedInto) {
  for (const unsigned seed : {5014u, 5020u, 5033u, 5047u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const DriveRun run = Run("randomtaps-" + std::to_string(seed),
                             [&](const std::filesystem::path&) { return RandomInputScript(seed, 500, drive_); }, {});
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors.find("script line"), std::string::npos) << run.errors;
    ExpectNoSanitizerReports(run.errors);
  }
}

}  // namespace
