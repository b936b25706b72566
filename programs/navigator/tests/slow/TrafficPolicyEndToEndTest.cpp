// The traffic policy of the RDS-TMC screen through the whole program: VelomarApp headless at
// 480 x 272 on the default device image with the compiled Neubrandenburg map and our receiver
// library (a station found, so that the settings offer the screen). A route that uses traffic
// information and avoids jams on its own guides along a recorded drive. The screen's dynamic mode
// is set to "off" and the screen left: the request's options have traffic information off at
// once, a traffic message then put on the route ahead gets no new route asked for it, and the
// settings file holds the policy (UseDynamicInfo 0, DynamicMode 1, ShowTrafficAlert 0).
// With the policy left on, the same message becomes the next one on the route, the engine asks
// for a new route and the followed route changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/frame/PositionManager.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/TownImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The default skin at 480 x 272: the RDS-TMC tile of the settings start page, the screen's
// dynamic-mode drop-down, its "off" entry in the open list and the settings' back button.
constexpr int kTpTileX = 416, kTpTileY = 43;
constexpr int kTpDynamicX = 225, kTpDynamicY = 151;
constexpr int kTpOffX = 225, kTpOffY = 23;
constexpr int kTpBackX = 420, kTpBackY = 191;

class TrafficPolicyEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_ = TownDrivePath();
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drives are missing";
    image_ = fs::temp_directory_path() / ("velomar-traffic-policy-" + std::to_string(getpid()));
    fs::remove_all(image_);
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    ASSERT_FALSE(map.bytes.empty()) << map.error;
    ASSERT_TRUE(MakeDefaultDeviceImage(image_, map.bytes));
    ASSERT_TRUE(WriteImageSettings(image_, [](SettingsStore& store) {
      SettingsStoreAccess settings(&store);
      return WriteDriveStart(settings) &&
             settings.WriteString(u"CommonSettings", u"RdsTmcPort", u"simulation");
    }));
    std::ofstream(image_ / ".device") << "libraries = gpstmc.dll\ngpstmc scenario = tmc.scn\n";
    std::ofstream(image_ / "tmc.scn") << "station 1012 4 5 NDR 2\nwait 500\nready\n";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!image_.empty()) fs::remove_all(image_, ignored);
  }

  // Guides along the drive with the traffic route, runs `screens` and puts a message 1500 m ahead;
  // the "trafficroute" readings before the screens, after them, and every 5 s for a minute after
  // the message.
  std::vector<std::string> Run(const std::string& name, const std::string& screens) {
    const fs::path readings = image_ / (name + ".txt");
    const std::string read = "trafficroute " + readings.string() + "\n";
    const fs::path script = image_ / (name + ".script");
    std::ofstream(script) << "wait 1\nwait 3000\nidle\nroute 53.43074 13.12780 traffic\ndrive " << drive_
                          << "\nwait 25000\n" << read << screens << read << "trafficahead 1500\n";
    // The check looks every 20 guidance updates; the message lives until the expiry's first run.
    for (int i = 0; i < 12; ++i) std::ofstream(script, std::ios::app) << "wait 5000\n" << read;
    const int code = RunProgram({(image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root",
                                 image_.string(), "--screen", "480x272", "--headless", "--script", script.string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vpolicy", name)},
                                240, image_ / (name + ".errors"));
    const std::string errors = FileText(image_ / (name + ".errors"));
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    return FileLines(readings);
  }
  static std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; }

  std::string drive_;
  fs::path image_;
};

TEST_F(TrafficPolicyEndToEndTest, TurningTheDynamicModeOffStopsTheRerouteForAMessageAhead) {
  // Whether one of the readings after the message was put on the route holds the text.
  const auto seen = [](const std::vector<std::string>& lines, const std::string& what) {
    for (std::size_t i = 2; i < lines.size(); ++i) {
      if (lines[i].find(what) != std::string::npos) return true;
    }
    return false;
  };
  const fs::path shots = image_;
  const std::vector<std::string> off =
      Run("off", "key hk4\nidle\n" + Tap(kTpTileX, kTpTileY) + "shot " + (shots / "policy.png").string() + "\n" +
                     Tap(kTpDynamicX, kTpDynamicY) + "shot " + (shots / "policy-open.png").string() + "\n" +
                     Tap(kTpOffX, kTpOffY) + "shot " + (shots / "policy-off.png").string() + "\n" +
                     Tap(kTpBackX, kTpBackY));
  ASSERT_EQ(off.size(), 14u);
  EXPECT_EQ(off[0], "use=1 jam-mode=0 message=-");
  EXPECT_EQ(off[1], "use=0 jam-mode=1 message=-") << "the request took the policy as the screen closed";
  EXPECT_TRUE(seen(off, "use=0 jam-mode=1 on-route=1 ")) << testing::PrintToString(off);
  EXPECT_FALSE(seen(off, "reroute-requested=1")) << testing::PrintToString(off);
  const std::string settings = ImageSettingsText(image_);
  EXPECT_NE(settings.find("\"UseDynamicInfo\"=dword:00000000"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"DynamicMode\"=dword:00000001"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"ShowTrafficAlert\"=dword:00000000"), std::string::npos) << settings;

  EXPECT_EQ(CheckShotAgainstGolden(shots / "policy-open.png", "rds-tmc-policy-open-480x272.png", {}), "");
  const fs::path kept = BesideTestProgram("traffic-policy");
  fs::create_directories(kept);
  for (const char* file : {"policy.png", "policy-open.png", "policy-off.png"}) {
    fs::copy_file(shots / file, kept / file, fs::copy_options::overwrite_existing);
  }
}

TEST_F(TrafficPolicyEndToEndTest, WithTrafficOnAMessageAheadGetsANewRouteFromTheEngine) {
  // The engine's on-route check runs on the user-interface thread: the program must pump its
  // calls for the message to be chosen and the new route to be asked for.
  const std::vector<std::string> on = Run("on", "");
  ASSERT_EQ(on.size(), 14u);
  EXPECT_EQ(on[0], "use=1 jam-mode=0 message=-");
  std::string placedRoute;
  bool chosen = false, requested = false, changed = false;
  for (std::size_t i = 2; i < on.size(); ++i) {
    const std::size_t at = on[i].find(" route=");
    if (at == std::string::npos) continue;
    const std::string route = on[i].substr(at);
    if (placedRoute.empty()) placedRoute = route;
    chosen |= on[i].find("next=1") != std::string::npos;
    requested |= on[i].find("reroute-requested=1") != std::string::npos;
    changed |= requested && route != placedRoute;
  }
  const std::string all = testing::PrintToString(on);
  EXPECT_TRUE(chosen) << "the message became the next one on the route " << all;
  EXPECT_TRUE(requested) << all;
  EXPECT_TRUE(changed) << "the followed route changed after the request " << all;
}

}  // namespace
