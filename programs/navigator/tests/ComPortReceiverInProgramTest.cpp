// VelomarApp headless on a copy of the default device image whose settings choose the NMEA
// receiver on COM4 at 38400 baud, with the Bradford drive played into that port as a receiver
// would: the receiver chosen at start delivers the drive, and the position manager records its
// fixes into the storage card's track folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "devices/tests/support/NmeaFeeder.h"
#include "platform/Paths.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"

namespace {

namespace fs = std::filesystem;

// The fixes of the track files in the folder: longitude and latitude of every line.
std::vector<std::pair<double, double>> TrackFixes(const fs::path& folder, int& files) {
  std::vector<std::pair<double, double>> fixes;
  files = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".trk") continue;
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      // tick, time, longitude, latitude, ...
      std::istringstream fields(line);
      std::string tick, time, longitude, latitude;
      if (std::getline(fields, tick, ',') && std::getline(fields, time, ',') && std::getline(fields, longitude, ',') &&
          std::getline(fields, latitude, ',')) {
        fixes.emplace_back(std::atof(longitude.c_str()), std::atof(latitude.c_str()));
      }
    }
  }
  return fixes;
}

TEST(ComPortReceiverInProgramTest, TheChosenComPortReceiverDeliversTheDriveIntoTheTrack) {
  const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/bradford-2008-car.nmea");
  if (drive.empty()) GTEST_SKIP() << "the NMEA drives are missing";
  const fs::path image = fs::temp_directory_path() / ("velomar-comport-" + std::to_string(getpid()));
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, {})) << "the skin generator failed";
  // Entry 5, the NMEA receiver at a COM port, configured for COM4 at 38400 baud and chosen.
  ASSERT_TRUE(WriteImageSettings(image, [](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    return settings.WriteDword(u"PosEquipmentConfig", u"PosEquipment", 5) &&
           settings.WriteDword(u"PosEquipmentConfig", u"00000005-Id", 7461) &&
           settings.WriteString(u"PosEquipmentConfig", u"00000005-SettingsString", u"4");
  }));

  // The port lives in the image's registry, which the program shares.
  const std::string previousRoot = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  int code = -1;
  {
    NmeaFeeder feeder(u"COM4:");
    ASSERT_TRUE(feeder.IsReady());
    feeder.Play(NmeaFeeder::ReadLog(drive));
    const fs::path script = image / "run.script";
    std::ofstream(script) << "wait 1\nwait 2000\nidle\nwait 60000\nidle\nquit\n";
    code = RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                       image.string(), "--script", script.string()},
                      {DeviceNamespace("comport", "drive")}, 180, image / "errors.txt");
    EXPECT_GE(feeder.StartCommandCount(), 1) << "the receiver never opened COM4";
    feeder.Stop();
  }
  ce::SetDeviceRoot(previousRoot);
  EXPECT_EQ(code, 0) << FileText(image / "errors.txt");

  int files = 0;
  const std::vector<std::pair<double, double>> fixes = TrackFixes(image / "SD" / "tracks", files);
  EXPECT_EQ(files, 1);
  int inBradford = 0;
  for (const auto& [longitude, latitude] : fixes) {
    if (latitude > 53.7 && latitude < 53.9 && longitude > -1.9 && longitude < -1.6) ++inBradford;
  }
  EXPECT_GE(inBradford, 20) << fixes.size() << " lines in the track";
  EXPECT_EQ(inBradford, static_cast<int>(fixes.size())) << "every fix of the track is one of the drive's";
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

}  // namespace
