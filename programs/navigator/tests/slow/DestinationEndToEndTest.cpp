// The destination input in the whole program on the compiled Neubrandenburg map: VelomarApp starts
// headless on a copy of the default device image and ends cleanly; with a stored tour plan of two
// stops in Neubrandenburg in its settings folder it opens on the screen that offers to continue
// the last route instead of the destination start. The pictures are kept in the build folder
// (destination-e2e-screens/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "destination/tourplan/TourPlanModel.h"
#include "foundation/Stream.h"
#include "routing/DestinationRecord.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kExtract[] = "neubrandenburg-2016.osm.bz2";

class TextOutput : public StreamWriter {
 public:
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    text.append(static_cast<const char*>(buffer), length);
    count = length;
    return kStreamOk;
  }
  std::string text;
};

DestinationRecord Stop(double latitude, double longitude, const char* city, const char* street) {
  DestinationRecord record;
  record.latitude = latitude;
  record.longitude = longitude;
  record.geocodeType = 1;
  record.SetCity(city);
  record.SetStreet(street);
  return record;
}

// Two stops in Neubrandenburg: the market place, then the station.
std::string TwoStopPlan() {
  TourPlanModel plan;
  plan.SetMode(TourPlanModel::kModeSingle);
  plan.AddEmptyElement();
  plan.AddEmptyElement();
  plan.SetElementAt(0, Stop(53.5575, 13.2615, "Neubrandenburg", "Marktplatz"));
  plan.SetElementAt(1, Stop(53.5627, 13.2786, "Neubrandenburg", "Bahnhofstrasse"));
  TextOutput out;
  plan.WriteXml(out);
  return out.text;
}

class DestinationEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract(kExtract));
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-destination-e2e-" + std::to_string(getpid())));
    skinMade_ = MakeDefaultDeviceImage(*image_, map_->bytes);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*image_, ignored);
    delete image_;
    delete map_;
  }
  void SetUp() override {
    ASSERT_TRUE(map_->error.empty()) << map_->error;
    ASSERT_TRUE(skinMade_) << "the skin generator failed";
  }

  static CompiledExtract* map_;
  static fs::path* image_;
  static bool skinMade_;
};

CompiledExtract* DestinationEndToEndTest::map_ = nullptr;
fs::path* DestinationEndToEndTest::image_ = nullptr;
bool DestinationEndToEndTest::skinMade_ = false;

TEST_F(DestinationEndToEndTest, AStoredTourPlanOpensTheContinueScreen) {
  struct Run {
    const char* name;
    bool withPlan;
  };
  Picture pictures[2];
  const Run runs[] = {{"start", false}, {"continue", true}};
  for (int i = 0; i < 2; ++i) {
    const Run& run = runs[i];
    SCOPED_TRACE(run.name);
    const fs::path root = image_->string() + "-" + run.name;
    fs::remove_all(root);
    fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path settings = root / "Storage" / "Settings" / "Navigation";
    fs::create_directories(settings);
    if (run.withPlan) std::ofstream(settings / "tourplan.xml", std::ios::binary) << TwoStopPlan();
    const fs::path shot = root / (std::string(run.name) + ".png");
    const fs::path script = root / "run.script";
    // The main menu of 480 x 272: quit at 440,244.
    std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << shot.string() << "\ntap 440 244\nwait 3000\n";
    const fs::path errors = root / "errors.txt";
    const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                                 "--screen", "480x272", "--headless", "--script", script.string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vdest", run.name)},
                                240, errors);
    const std::string errorText = FileText(errors);
    EXPECT_EQ(code, 0) << errorText;
    EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
    ASSERT_TRUE(pictures[i].Read(shot));
    const fs::path kept = BesideTestProgram("destination-e2e-screens");
    fs::create_directories(kept);
    fs::copy_file(shot, kept / shot.filename(), fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // The continue screen's placeholder names another form than the destination start's.
  EXPECT_GT(pictures[1].Differences(pictures[0], 0, 0, 480, 168), 0);
}

}  // namespace
