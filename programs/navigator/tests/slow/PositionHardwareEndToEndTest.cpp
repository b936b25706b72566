// Choosing the position hardware through the whole program: VelomarApp headless at 480 x 272 on a
// copy of the default device image with the compiled Neubrandenburg map, and a receiver on COM4
// (a pseudo-terminal played by the devices' NMEA feeder) sending a recorded drive at 38400 baud.
// The user opens the hardware screen from the settings, chooses the NMEA receiver at a COM port,
// searches, picks "COM4 38400" and leaves: the choice is in the settings file, the receiver starts
// on COM4 and the engine's position trace holds the drive. After a restart the same choice is shown
// and the receiver runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "devices/tests/support/NmeaFeeder.h"
#include "engine/PositionTrace.h"
#include "platform/Paths.h"
#include "support/CompiledExtract.h"
#include "support/TownImage.h"
#include "support/HardwareScreenTaps.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"

namespace {

namespace fs = std::filesystem;


// Taps of the default skin at 480 x 272: the main menu's settings button, the hardware tile of the
// settings start page, the drop-down of the ways and its second row (the NMEA receiver at a COM
// port), and the menu's back button.
constexpr char kOpenHardware[] = "tap 360 244\nidle\ntap 180 44\nidle\n";
constexpr char kChooseComPort[] = "tap 240 47\nidle\ntap 240 91\nidle\n";
constexpr char kBack[] = "tap 420 192\nidle\n";

class PositionHardwareEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("hardware-e2e"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    drive_ = TownDrivePath();
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drives are missing";
    ASSERT_TRUE(image_->Ready());
    root_ = image_->Path().string() + "-run";
    fs::remove_all(root_);
    fs::copy(image_->Path(), root_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  struct Run {
    int exitCode = -1;
    int startCommands = 0;
    std::string errors;
  };
  // One run of the program on the root with the script, while the feeder plays the drive on COM4
  // (the port lives in the root's registry, which the program shares).
  Run RunWithReceiver(const std::string& name, const std::string& script) {
    const std::string previousRoot = ce::GetDeviceRoot();
    ce::SetDeviceRoot(root_.string());
    Run run;
    {
      NmeaFeeder feeder(u"COM4:");
      EXPECT_TRUE(feeder.IsReady());
      feeder.Play(NmeaFeeder::ReadLog(drive_));
      const fs::path file = root_ / (name + ".script");
      std::ofstream(file) << script;
      run.exitCode = RunProgram({(root_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                                 root_.string(), "--screen", "480x272", "--script", file.string()},
                                {DeviceNamespace("vhardware", name)}, 240, root_ / (name + ".errors.txt"));
      run.startCommands = feeder.StartCommandCount();
      feeder.Stop();
    }
    ce::SetDeviceRoot(previousRoot);
    run.errors = FileText(root_ / (name + ".errors.txt"));
    return run;
  }
  fs::path Shot(const std::string& name) const { return root_ / (name + ".png"); }
  std::string ShotLine(const std::string& name) const { return "shot " + Shot(name).string() + "\n"; }
  // Kept beside the test program for people to look at.
  void Keep(const std::string& name) const {
    const fs::path kept = BesideTestProgram("position-hardware-screens");
    fs::create_directories(kept);
    fs::copy_file(Shot(name), kept / (name + ".png"), fs::copy_options::overwrite_existing);
  }

  std::string drive_;
  fs::path root_;
  static inline TownImage* image_ = nullptr;
};


// The trace file the engine keeps in its storage folder; an empty trace when there is none.
PositionTrace ReadTrace(const fs::path& root, std::string& where) {
  PositionTrace trace;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.path().filename() != PositionTrace::kFileName) continue;
    where = entry.path().string();
    const std::string bytes = FileText(entry.path());
    trace.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
  }
  return trace;
}

TEST_F(PositionHardwareEndToEndTest, TheChosenComPortReceiverDeliversTheDriveAndStaysChosen) {
  const std::string start = "wait 1\nwait 2000\nidle\n";
  const Run first = RunWithReceiver(
      "first", start + kOpenHardware + ShotLine("hardware-before") + kChooseComPort + PickComPort4At38400() +
                   ShotLine("discovery") + kTapFourthFoundRow + ShotLine("hardware") + kBack +
                   "wait 60000\nidle\nquit\n");
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  // The receiver on COM4 starts once the screen is left (and again whenever its link goes quiet).
  EXPECT_GE(first.startCommands, 1);

  // The choice in the settings file the program saved (read back through a settings store on it).
  std::uint32_t entry = 0, port = 0;
  std::u16string name = u"?", portSettings;
  ASSERT_TRUE(WriteImageSettings(root_, [&](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    return settings.ReadDword(u"PosEquipmentConfig", u"PosEquipment", entry, 0) &&
           settings.ReadDword(u"PosEquipmentConfig", u"00000005-Id", port, 0) &&
           settings.ReadString(u"PosEquipmentConfig", u"00000005-OptionalName", name, u"?") &&
           settings.ReadString(u"PosEquipmentConfig", u"00000005-SettingsString", portSettings, u"");
  }));
  EXPECT_EQ(entry, 5u);
  EXPECT_EQ(port, 7461u);
  EXPECT_EQ(name, u"");
  EXPECT_EQ(portSettings, u"12");

  // The engine kept the drive's positions in its trace, in the storage folder: all in
  // Neubrandenburg. (The fixes reach the engine at the instants the script moves the program's
  // clock, so how many points the trace stores depends on the machine's speed.)
  std::string where;
  PositionTrace trace = ReadTrace(root_, where);
  EXPECT_NE(where.find("PositionTrace"), std::string::npos) << where;
  ASSERT_GE(trace.count, 1) << "no positions of the drive in " << where << ": " << trace;
  ASSERT_EQ(trace.lastValid, 1);
  std::vector<PositionSample> samples{trace.last};
  for (int i = 0; i < trace.count; ++i) samples.push_back(trace.GetSlot(i)->sample);
  for (const PositionSample& sample : samples) {
    EXPECT_NEAR(sample.position.latitude, 53.55, 0.15) << trace;
    EXPECT_NEAR(sample.position.longitude, 13.25, 0.25) << trace;
  }

  // The restart: the receiver runs from the start; the screens stop it, and leaving starts it again.
  const Run second =
      RunWithReceiver("second", start + kOpenHardware + ShotLine("hardware-restart") + kBack + "wait 2000\nidle\nquit\n");
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_GE(second.startCommands, 1) << "the chosen receiver did not start";

  // The same entry and device are shown after the restart as right after the choice.
  Picture chosen, restarted;
  ASSERT_TRUE(chosen.Read(Shot("hardware")));
  ASSERT_TRUE(restarted.Read(Shot("hardware-restart")));
  EXPECT_EQ(restarted.Differences(chosen, 0, 0, 480, 168), 0);
  Picture before;
  ASSERT_TRUE(before.Read(Shot("hardware-before")));
  EXPECT_GT(before.Differences(chosen, 0, 0, 480, 168), 0) << "the choice changed the screen";

  for (const char* name : {"hardware-before", "discovery", "hardware", "hardware-restart"}) Keep(name);
  EXPECT_EQ(CheckShotAgainstGolden(Shot("hardware"), "position-hardware-screen.png", {}), "");
  EXPECT_EQ(CheckShotAgainstGolden(Shot("discovery"), "position-discovery-screen.png", {}), "");
}

}  // namespace
