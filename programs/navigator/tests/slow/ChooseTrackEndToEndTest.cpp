// The GPS simulation screen's "Choose track" through the whole program: VelomarApp headless at
// 480 x 272 on the default device image with the compiled Neubrandenburg map, whose position
// equipment is the recorded track "west.trk" (chosen under Settings -> GPS receiver). The screen's
// "Choose track" picks "east.trk" instead, and an address typed on the keyboard is calculated: the
// calculation starts the position equipment again, and the car stays on the track chosen last,
// which the settings now hold as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/KeyboardKeys.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// A recorded track of a car standing an hour at one place, a record a second.
void WriteStandingTrack(const fs::path& file, double latitude, double longitude) {
  std::ofstream out(file);
  for (int i = 0; i < 3600; ++i) {
    const int t = 12 * 3600 + i;
    char line[128];
    std::snprintf(line, sizeof line, "%d, %.2d%.2d%.2d, %f, %f, %g, %g, %d, %f, %u\n", i * 1000, t / 3600, t / 60 % 60,
                  t % 60, longitude, latitude, 90.0, 0.0, 2, 0.9, 8u);
    out << line;
  }
}

TEST(ChooseTrackEndToEndTest, TheTrackChosenOnTheSimulationScreenStillDrivesAfterARouteCalculation) {
  const fs::path image = fs::temp_directory_path() / ("velomar-choose-track-" + std::to_string(getpid()));
  fs::remove_all(image);
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  const fs::path tracks = image / "Storage" / "Velomar" / "Tracks";
  fs::create_directories(tracks);
  WriteStandingTrack(tracks / "west.trk", 53.5573, 13.2610);  // the market place
  WriteStandingTrack(tracks / "east.trk", 53.5970, 13.3740);  // beside the A20
  ASSERT_TRUE(WriteImageSettings(image, [](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    return settings.WriteDword(u"PosEquipmentConfig", u"PosEquipment", 1) &&
           settings.WriteDword(u"PosEquipmentConfig", u"00000001-Id", 0) &&
           settings.WriteString(u"PosEquipmentConfig", u"00000001-OptionalName", u"west.trk");
  }));

  const fs::path readings = image / "readings.txt";
  std::ostringstream script;
  auto tap = [&](int x, int y, int wait = 1000) { script << "tap " << x << " " << y << "\nwait " << wait << "\nidle\n"; };
  auto read = [&]() { script << "elements " << readings.string() << " GPSSimulationArea 1122 1124 1126\n"; };
  auto type = [&](const char* letters) {
    for (const char* c = letters; *c; ++c) {
      int x = 0, y = 0;
      if (AddressLetterKey(*c, x, y)) tap(x, y, 1500);
    }
  };
  // At 480 x 272: the main menu's navigation button, the strip's simulation button; the screen's
  // "Choose track", the list's first row ("east.trk") and OK.
  script << "wait 1\nwait 3000\nidle\n";
  tap(200, 244);
  tap(352, 192, 1500);
  read();  // 1: the settings' track
  tap(398, 155, 1500);
  tap(100, 59, 500);
  tap(420, 191, 1500);
  read();  // 2: the chosen track
  // The destination button, "Address", the city field; the first city match, the first street
  // match, the house number 1 and its match's OK; the summary's Calculate.
  tap(120, 244, 800);
  tap(122, 114, 800);
  tap(290, 87, 1500);
  type("NEUBRANDENBURG");
  tap(56, 54, 1500);
  type("KURZE");
  tap(56, 54, 1500);
  tap(24, 90, 800);
  tap(336, 54, 3000);
  script << "shot " << (image / "summary.png").string() << "\n";
  tap(48, 140, 5000);
  script << "shot " << (image / "calculated.png").string() << "\n";
  // Back on the simulation screen, some seconds of the track later.
  tap(200, 244);
  tap(352, 192, 5000);
  read();  // 3: the track that drives
  script << "quit\n";
  std::ofstream(image / "run.script") << script.str();
  const int code = RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", image.string(),
                               "--screen", "480x272", "--headless", "--script", (image / "run.script").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vchoosetrack", "run")},
                              300, image / "errors.txt");
  const std::string errors = FileText(image / "errors.txt");
  const fs::path kept = BesideTestProgram("choose-track");
  fs::create_directories(kept);
  for (const char* shot : {"summary.png", "calculated.png"}) {
    std::error_code failed;
    fs::copy_file(image / shot, kept / shot, fs::copy_options::overwrite_existing, failed);
  }
  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

  const std::vector<std::string> lines = FileLines(readings);
  ASSERT_EQ(lines.size(), 3u) << FileText(readings);
  EXPECT_EQ(lines[0], R"(form=GPSSimulationArea 1122="\Storage\Velomar\Tracks\west.trk" 1124="53.557300" 1126="13.261000")");
  const std::string east = R"(form=GPSSimulationArea 1122="\Storage\Velomar\Tracks\east.trk" 1124="53.597000" 1126="13.374000")";
  EXPECT_EQ(lines[1], east);
  EXPECT_EQ(lines[2], east) << "the calculation took the car back to the settings' track";
  EXPECT_NE(ImageSettingsText(image).find(R"("00000001-OptionalName"="\Storage\Velomar\Tracks\east.trk")"),
            std::string::npos)
      << ImageSettingsText(image);
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

}  // namespace
