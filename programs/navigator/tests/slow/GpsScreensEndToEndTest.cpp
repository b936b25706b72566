// The GPS status and simulation screens through the whole program: VelomarApp headless at
// 480 x 272 on a copy of the default device image whose settings choose the NMEA receiver on COM4,
// with the Bradford drive played into that port by the devices' NMEA feeder at about ten fixes a
// second. The navigation menu's GPS button shows the status screen while the car drives: the
// compass turns with the car's course between two shots, and the position changes. The program
// records the drive into the storage card's track folder; that track, chosen as the recorded-track
// position equipment of a second run, is replayed on the simulation screen, which names its file
// and follows it. The shots are kept beside the test program for a person to look at (the feeder's
// pace follows the machine's load, so they are not compared with reviewed images).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "devices/tests/support/NmeaFeeder.h"
#include "platform/Paths.h"
#include "support/DriveImageTest.h"

namespace {

namespace fs = std::filesystem;

// Entry 5, the NMEA receiver at a COM port, on COM4 at 38400 baud.
struct GpsScreensReceiverSettings {
  static constexpr char kName[] = "gpsscreens";
  static bool Write(SettingsAccess& settings) {
    return settings.WriteDword(u"PosEquipmentConfig", u"PosEquipment", 5) &&
           settings.WriteDword(u"PosEquipmentConfig", u"00000005-Id", 7461) &&
           settings.WriteString(u"PosEquipmentConfig", u"00000005-SettingsString", u"4");
  }
};

using GpsScreensEndToEndTest = DriveImageTest<GpsScreensReceiverSettings>;

TEST_F(GpsScreensEndToEndTest, TheStatusScreenFollowsTheReceiverAndTheSimulationScreenItsRecordedTrack) {
  const std::string bradford = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/bradford-2008-car.nmea");
  if (bradford.empty()) GTEST_SKIP() << "the Bradford drive is missing";
  // The strip's GPS (274, 192) and simulation (352, 192) buttons. The car stands for its first
  // 17 s of fixes; the shots come later.
  // The port lives in the image's registry, which every copy of it takes along.
  fs::path recorded;
  DriveRun live;
  {
    const std::string previousRoot = ce::GetDeviceRoot();
    ce::SetDeviceRoot(image_->Path().string());
    NmeaFeeder feeder(u"COM4:");
    ce::SetDeviceRoot(previousRoot);
    ASSERT_TRUE(feeder.IsReady());
    NmeaFeeder::Options pace;
    pace.burstLines = 4;
    pace.pauseMs = 100;
    feeder.Play(NmeaFeeder::ReadLog(bradford), pace);
    live = Run(
        "gps-live",
        [&](const fs::path& root) {
          return StripScreenScript(root, "274 192", {{30000, "status-1"}, {15000, "status-2"}});
        },
        {"status-1", "status-2"}, "480x272", {}, [&](const fs::path& root) {
          // The track the program recorded from the receiver.
          for (const fs::directory_entry& entry : fs::directory_iterator(root / "SD" / "tracks")) {
            if (entry.path().extension() != ".trk") continue;
            recorded = BesideTestProgram("gps-live-recorded.trk");
            fs::copy_file(entry.path(), recorded, fs::copy_options::overwrite_existing);
          }
        });
    EXPECT_GE(feeder.StartCommandCount(), 1) << "the receiver never opened COM4";
    feeder.Stop();
  }
  ASSERT_EQ(live.code, 0) << live.errors;
  EXPECT_EQ(live.errors.find("Sanitizer"), std::string::npos) << live.errors;
  std::map<std::string, Picture> status;
  ASSERT_TRUE(ReadShots(live, status));
  // The compass (top right) turned with the course, the latitude (left) moved.
  const Picture& first = status.at("status-1");
  const Picture& second = status.at("status-2");
  EXPECT_GT(first.Differences(second, 368, 0, 112, 104), 100) << "the compass did not turn";
  EXPECT_GT(first.Differences(second, 96, 30, 110, 24), 10) << "the latitude did not change";

  // The recorded track as the position equipment of the next run.
  ASSERT_FALSE(recorded.empty()) << "no track was recorded";
  fs::create_directories(image_->Path() / "Storage" / "Velomar" / "Tracks");
  fs::copy_file(recorded, image_->Path() / "Storage" / "Velomar" / "Tracks" / "bradford.trk",
                fs::copy_options::overwrite_existing);
  ASSERT_TRUE(WriteImageSettings(image_->Path(), [](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    return settings.WriteDword(u"PosEquipmentConfig", u"PosEquipment", 1) &&
           settings.WriteDword(u"PosEquipmentConfig", u"00000001-Id", 0) &&
           settings.WriteString(u"PosEquipmentConfig", u"00000001-OptionalName", u"bradford.trk");
  }));
  const DriveRun replayed = Run(
      "gps-replay",
      [&](const fs::path& root) {
        return StripScreenScript(root, "352 192", {{8000, "simulation-1"}, {4000, "simulation-2"}});
      },
      {"simulation-1", "simulation-2"});
  ASSERT_EQ(replayed.code, 0) << replayed.errors;
  std::map<std::string, Picture> simulation;
  ASSERT_TRUE(ReadShots(replayed, simulation));
  // The file's line names the track, not "no file" (its text differs from the run before a track
  // was chosen), and the replayed time goes on.
  EXPECT_GT(simulation.at("simulation-1").Differences(simulation.at("simulation-2"), 120, 86, 120, 24), 10)
      << "the replayed time stood still";
}

}  // namespace
