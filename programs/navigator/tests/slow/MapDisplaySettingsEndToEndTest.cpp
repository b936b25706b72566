// The map display settings through the whole program: VelomarApp headless at 480 x 272 on the
// default device image with the compiled Neubrandenburg map. On the map display screen the
// rotation button steps to north up (position 2, mode 17) and the colours button to night; leaving
// saves them. The map then shows the night style and stays north up while the car drives; the
// next start shows the same map, and the settings file holds both choices; so does a start that
// continues a stored route. The map shot matches its reviewed image. The screen's two small buttons open the preferred petrol brands, where two
// brands are chosen, and the quick search's POI category, where another category is chosen:
// leaving stores the brands in the list's order and the category's path. Each goes back to the
// settings start page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/SettingsStoreAccess.h"
#include "app/frame/PositionManager.h"
#include "destination/tourplan/TourPlanModel.h"
#include "routing/DestinationRecord.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/TourPlanFile.h"
#include "support/TownImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The default skin at 480 x 272: the map display tile of the settings start page, the rotation and
// colours buttons of the map display screen, the settings' back button and the main menu's map.
constexpr int kMdTileX = 298, kMdTileY = 43;
constexpr int kMdRotateX = 88, kMdRotateY = 64, kMdDesignX = 240, kMdDesignY = 64;
constexpr int kMdBackX = 420, kMdBackY = 191, kMdMapX = 280, kMdMapY = 244;
// Its petrol brands and quick POI buttons, and the first two rows of their lists.
constexpr int kMdPetrolX = 306, kMdPetrolY = 17, kMdFastPoiX = 414, kMdFastPoiY = 17;
constexpr int kMdRowX = 200, kMdFirstRowY = 42, kMdSecondRowY = 60;

TEST(MapDisplaySettingsEndToEndTest, NightAndNorthUpReachTheMapAndSurviveARestart) {
  const std::string drive = TownDrivePath();
  if (drive.empty()) GTEST_SKIP() << "the NMEA drives are missing";
  const fs::path image = fs::temp_directory_path() / ("velomar-mapdisplay-" + std::to_string(getpid()));
  fs::remove_all(image);
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  ASSERT_TRUE(WriteImageSettings(image, [](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    return WriteDriveStart(settings);
  }));
  const auto run = [&](const std::string& name, const std::string& lines) {
    const fs::path script = image / (name + ".script");
    std::ofstream(script) << "wait 1\nwait 2000\nidle\n" << lines << "tap " << kMdMapX << " " << kMdMapY
                          << "\nidle\nroute 53.43074 13.12780\ndrive " << drive << "\nwait 30000\nmapview "
                          << (image / (name + ".txt")).string() << "\nshot " << (image / (name + "-map.png")).string()
                          << "\n";
    return RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", image.string(), "--screen",
                       "480x272", "--headless", "--script", script.string()},
                      {DeviceNamespace("vmapdisplay", name)}, 240, image / (name + ".errors"));
  };
  const auto tap = [](int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; };

  // Rotation: heading up (the stored default 9, position 1) → north up; colours: automatic → day →
  // night.
  ASSERT_EQ(run("choose", "key hk4\nidle\n" + tap(kMdTileX, kMdTileY) + "shot " + (image / "config.png").string() +
                              "\n" + tap(kMdRotateX, kMdRotateY) + tap(kMdDesignX, kMdDesignY) +
                              tap(kMdDesignX, kMdDesignY) + "shot " + (image / "config-chosen.png").string() + "\n" +
                              tap(kMdBackX, kMdBackY)),
            0)
      << FileText(image / "choose.errors");
  const std::string settings = ImageSettingsFileText(image);
  EXPECT_NE(settings.find("\"Rotate\"=dword:00000011"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"Design\"=dword:00000003"), std::string::npos) << settings;
  EXPECT_NE(FileText(image / "choose.txt").find("night=1"), std::string::npos) << FileText(image / "choose.txt");

  ASSERT_EQ(run("again", ""), 0) << FileText(image / "again.errors");
  EXPECT_NE(FileText(image / "again.txt").find("night=1"), std::string::npos) << FileText(image / "again.txt");
  Picture chosen, again;
  ASSERT_TRUE(chosen.Read(WithoutArrivalTime(image / "choose-map.png")));
  ASSERT_TRUE(again.Read(WithoutArrivalTime(image / "again-map.png")));
  EXPECT_EQ(again.Differences(chosen, 0, 0, 480, 272), 0) << "the same map after the restart";
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(image / "again-map.png"), "map-display-night-north-480x272.png", {}),
            "");

  // A start with a stored route to continue: "Yes" on the question continues it, and the map that
  // the calculation brings up shows the night colours as well.
  {
    TourPlanModel plan;
    plan.SetMode(TourPlanModel::kModeSearchAround);
    plan.AddEmptyElement();
    plan.AddEmptyElement();
    plan.SetAsPosition(0);
    DestinationRecord destination;
    destination.latitude = 53.43074;
    destination.longitude = 13.12780;
    destination.geocodeType = 0;
    destination.origin = 7;  // the engine's route request
    destination.SetCity("Neubrandenburg");
    plan.SetElementAt(1, destination);
    plan.SetCurrentIndex(1);
    ASSERT_TRUE(WriteTourPlanFile(ImageTourPlanFile(image), plan));
  }
  const fs::path continued = image / "continued.script";
  std::ofstream(continued) << "wait 1\nwait 2000\nidle\ndrive " << drive << "\nwait 6000\nidle\nshot "
                           << (image / "continue.png").string() << "\ntap 420 192\nidle\nwait 30000\nmapview "
                           << (image / "continued.txt").string() << "\nshot " << (image / "continued-map.png").string()
                           << "\n";
  ASSERT_EQ(RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", image.string(),
                        "--screen", "480x272", "--headless", "--script", continued.string()},
                       {DeviceNamespace("vmapdisplay", "continued")}, 240, image / "continued.errors"),
            0)
      << FileText(image / "continued.errors");
  EXPECT_NE(FileText(image / "continued.txt").find("night=1"), std::string::npos) << FileText(image / "continued.txt");

  const fs::path kept = BesideTestProgram("map-display-settings");
  fs::create_directories(kept);
  for (const char* file : {"config.png", "config-chosen.png", "choose-map.png", "again-map.png", "continue.png",
                           "continued-map.png"}) {
    fs::copy_file(image / file, kept / file, fs::copy_options::overwrite_existing);
  }
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

TEST(MapDisplaySettingsEndToEndTest, ThePetrolBrandsAndTheQuickPoiCategoryAreChosenFromTheMapDisplayScreen) {
  const fs::path image = fs::temp_directory_path() / ("velomar-mapdisplay-poi-" + std::to_string(getpid()));
  fs::remove_all(image);
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  const auto tap = [](int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; };
  const auto shot = [&](const char* name) { return "shot " + (image / name).string() + "\n"; };
  const fs::path script = image / "choose.script";
  std::ofstream(script) << "wait 1\nwait 2000\nidle\nkey hk4\nidle\n" << tap(kMdTileX, kMdTileY)
                        << tap(kMdPetrolX, kMdPetrolY) << tap(kMdRowX, kMdFirstRowY) << tap(kMdRowX, kMdSecondRowY)
                        << shot("petrol.png") << tap(kMdBackX, kMdBackY) << shot("after-petrol.png")
                        << tap(kMdTileX, kMdTileY) << tap(kMdFastPoiX, kMdFastPoiY) << tap(kMdRowX, kMdSecondRowY) << shot("fastpoi.png")
                        << tap(kMdBackX, kMdBackY) << shot("after-fastpoi.png") << "quit\n";
  ASSERT_EQ(RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", image.string(),
                        "--screen", "480x272", "--headless", "--script", script.string()},
                       {DeviceNamespace("vmapdisplay", "poi")}, 240, image / "choose.errors"),
            0)
      << FileText(image / "choose.errors");
  const fs::path kept = BesideTestProgram("map-display-settings");
  fs::create_directories(kept);
  for (const char* file : {"petrol.png", "after-petrol.png", "fastpoi.png", "after-fastpoi.png"}) {
    fs::copy_file(image / file, kept / file, fs::copy_options::overwrite_existing);
  }
  // Agip and Aral, the list's first two rows, in the list's order; some category path.
  const std::string settings = ImageSettingsFileText(image);
  EXPECT_NE(settings.find("\"PreferredPetrols\"=\"1003,1001\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"FastPoiAmbitSearchCategory\"=hex:"), std::string::npos) << settings;
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

}  // namespace
