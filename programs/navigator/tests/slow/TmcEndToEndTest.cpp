// RDS-TMC through the whole program: VelomarApp on the default device image with the compiled
// Neubrandenburg map, on a device that carries our receiver library with a scenario. The radio's
// messages on the map's derived locations reach the engine's traffic store in the first batch
// (64 s after the receiver opened) and a cancellation removes one in the next; the receiver's
// state follows the tuner's "lost" and "ready"; the station is saved at the end and tuned at the
// next start; without the library the program runs all the same. The program's "tmc" script
// command reads the receiver's state, the service's reports and the store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "support/TmcMapImage.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TmcEndToEndLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "locations=" list of a reading: location code to the number of links of its message.
std::map<int, int> Locations(const std::string& reading) {
  std::map<int, int> out;
  const std::size_t at = reading.find("locations=");
  if (at == std::string::npos) return out;
  std::istringstream list(reading.substr(at + 10));
  for (std::string item; std::getline(list, item, ',');) {
    const std::size_t colon = item.find(':');
    if (colon != std::string::npos) out[std::stoi(item.substr(0, colon))] = std::stoi(item.substr(colon + 1));
  }
  return out;
}

class TmcEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-tmc-e2e-" + std::to_string(getpid())));
    bool made = false;
    const std::optional<TmcDerivedTable> table = MakeTmcMapImage(*image_, 3, made);
    if (!table) return;
    table_ = new TmcDerivedTable(*table);
    imageMade_ = made &&
                 WriteImageSettings(*image_, [](SettingsStore& store) {
                   return SettingsStoreAccess(&store).WriteString(u"CommonSettings", u"RdsTmcPort", u"simulation");
                 });
  }
  static void TearDownTestSuite() {
    if (image_ != nullptr) {
      std::error_code ignored;
      fs::remove_all(*image_, ignored);
    }
    delete image_;
    delete table_;
    image_ = nullptr;
    table_ = nullptr;
  }
  void SetUp() override {
    if (table_ == nullptr) GTEST_SKIP() << "the map extract is missing or did not compile with one TMC table";
    ASSERT_TRUE(imageMade_) << "the skin generator or the settings failed";
  }

  // The device's configuration: with the library and the scenario, or with neither.
  static void Configure(bool withLibrary, const std::string& scenario) {
    std::ofstream(*image_ / ".device") << (withLibrary ? "libraries = gpstmc.dll\ngpstmc scenario = tmc.scn\n" : "");
    std::ofstream(*image_ / "tmc.scn") << scenario;
    fs::remove(*image_ / "tmc.scn.log");
    fs::remove(*image_ / "tmc.txt");
  }
  struct Run {
    int exitCode = -1;
    std::string errors;
    std::vector<std::string> readings;  // the "tmc" lines
    std::string libraryLog;
  };
  static Run RunProgramWith(const std::string& name, const std::string& script) {
    std::string lines = script;
    const std::string readings = (*image_ / "tmc.txt").string();
    for (std::size_t at; (at = lines.find("READINGS")) != std::string::npos;) lines.replace(at, 8, readings);
    std::ofstream(*image_ / "script.txt") << lines;
    Run run;
    run.exitCode = RunProgram({(*image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root",
                               image_->string(), "--screen", "480x272", "--headless", "--script",
                               (*image_ / "script.txt").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vtmc", name)}, 400,
                              *image_ / "errors.txt");
    run.errors = FileText(*image_ / "errors.txt");
    run.readings = TmcEndToEndLines(FileText(*image_ / "tmc.txt"));
    run.libraryLog = FileText(*image_ / "tmc.scn.log");
    return run;
  }
  static void ExpectNoReports(const Run& run) {
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
  }
  static std::string Message(std::uint16_t loc, int kind, const std::string& events) {
    return "tmc ltc=" + std::to_string(table_->tmcCountry) + " ltn=" + std::to_string(table_->tableNumber) +
           " loc=" + std::to_string(loc) + " ext=1 dir=0 dur=3 kind=" + std::to_string(kind) + " events=" + events +
           "\n";
  }

  static TmcDerivedTable* table_;
  static fs::path* image_;
  static bool imageMade_;
};

TmcDerivedTable* TmcEndToEndTest::table_ = nullptr;
fs::path* TmcEndToEndTest::image_ = nullptr;
bool TmcEndToEndTest::imageMade_ = false;

TEST_F(TmcEndToEndTest, RadioMessagesAreLocatedCancelledAndTheStationKept) {
  EXPECT_EQ(table_->tmcCountry, 13);
  EXPECT_EQ(table_->tableNumber, 63);
  const std::uint16_t a = table_->locations[0].code;
  const std::uint16_t b = table_->locations[1].code;
  const std::uint16_t freeService = table_->locations[2].code;
  // The first batch leaves 64 s after the receiver opened, the next 64 s later; the readings
  // come well after each, and after the station is lost and found again.
  Configure(true, "station 945 4 5 NDR 2\nwait 500\nready\nwait 1500\nprovider VLM TMC\n" +
                      Message(a, 2, "101:0") + Message(b, 2, "401:0,665:0") + Message(freeService, 0, "101:0") +
                      "wait 83000\ncancel " + std::to_string(a) + "\nwait 60000\nlost\nwait 10000\nready\n");
  const Run run = RunProgramWith("messages", "wait 80000\ntmc READINGS\nwait 60000\ntmc READINGS\n"
                                             "wait 10000\ntmc READINGS\nwait 12000\ntmc READINGS\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ExpectNoReports(run);
  ASSERT_EQ(run.readings.size(), 4u) << run.errors;
  // Both premium messages are located on links of the map; the free one is not delivered.
  EXPECT_NE(run.readings[0].find("open=1 found=1 notices=7,4,4,4 "), std::string::npos) << run.readings[0];
  std::map<int, int> stored = Locations(run.readings[0]);
  EXPECT_GT(stored[a], 0) << run.readings[0];
  EXPECT_GT(stored[b], 0) << run.readings[0];
  EXPECT_EQ(stored.count(freeService), 0u) << run.readings[0];
  // The cancellation removed the first.
  stored = Locations(run.readings[1]);
  EXPECT_EQ(stored.count(a), 0u) << run.readings[1];
  EXPECT_GT(stored[b], 0) << run.readings[1];
  EXPECT_NE(run.readings[2].find("found=0 notices=7,4,4,4,8 "), std::string::npos) << run.readings[2];
  EXPECT_NE(run.readings[3].find("found=1 notices=7,4,4,4,8,7 "), std::string::npos) << run.readings[3];
  EXPECT_NE(run.libraryLog.find("InitV4 0 38400 0x21800"), std::string::npos) << run.libraryLog;
  EXPECT_NE(run.libraryLog.find("ControlTuner 32 0"), std::string::npos) << "no station yet: a search";

  // The receiver saved the station as the program ended; the next start tunes it.
  Configure(true, "station 945 4 5 NDR 2\nwait 500\nready\n");
  const Run next = RunProgramWith("restored", "wait 5000\ntmc READINGS\n");
  ASSERT_EQ(next.exitCode, 0) << next.errors;
  ExpectNoReports(next);
  EXPECT_NE(next.libraryLog.find("ControlTuner 1 945"), std::string::npos) << next.libraryLog;
  ASSERT_EQ(next.readings.size(), 1u);
  EXPECT_NE(next.readings[0].find("open=1 found=1 notices=7 "), std::string::npos) << next.readings[0];
}

TEST_F(TmcEndToEndTest, WithoutTheLibraryTheReceiverStaysClosedAndTheProgramRuns) {
  Configure(false, "");
  const Run run = RunProgramWith("missing", "wait 3000\ntmc READINGS\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ExpectNoReports(run);
  ASSERT_EQ(run.readings.size(), 1u);
  EXPECT_EQ(run.readings[0], "open=0 found=0 notices= locations=");
  EXPECT_TRUE(run.libraryLog.empty());
}

}  // namespace
