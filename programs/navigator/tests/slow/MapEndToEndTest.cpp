// The navigator on the compiled Neubrandenburg map, end to end. VelomarApp runs on a copy of the
// default device image (default skin, the map compiled from the repository's extract, a storage
// card), headless and in a window under SDL's dummy driver: the main menu shows, a tap on the map
// button switches screens, a tap on quit ends the program with exit code 0, and its error output
// holds no report (the sanitizer builds report leaks and bad memory use there). In this process,
// the same components show that the engine started on the map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/NavApp.h"
#include "app/frame/StandInComponents.h"
#include "engine/map/MapFileEntry.h"
#include "navengine/NavEngine.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "support/CompiledExtract.h"
#include "support/TownImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kMapEndToEndExtract[] = "neubrandenburg-2016.osm.bz2";

class MapEndToEndTest : public ::testing::Test {
 protected:
  // The default device image with the compiled map, made once for the suite.
  static void SetUpTestSuite() { image_ = new TownImage("map-e2e"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(image_->Ready());
  }

  static inline TownImage* image_ = nullptr;
};


TEST_F(MapEndToEndTest, TheProgramRunsOnTheMapSwitchesScreensAndQuitsCleanly) {
  struct Run {
    const char* name;
    bool headless;
    const char* firstWait;  // headless the test clock moves through the start; a window takes real time
    const char* laterWait;
  };
  const Run runs[] = {{"headless", true, "wait 1\nwait 2000\n", ""}, {"window", false, "wait 3000\n", "wait 1000\n"}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    const fs::path root = image_->Path().string() + "-" + run.name;
    fs::remove_all(root);
    fs::copy(image_->Path(), root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path script = root / "run.script";
    // The main menu of 480 x 272: the map button at 280,244, quit at 440,244.
    std::ofstream(script) << run.firstWait << "idle\nshot " << (root / "start.png").string() << "\n"
                          << "tap 280 244\n" << run.laterWait << "idle\nshot " << (root / "map.png").string() << "\n"
                          << "tap 440 244\nwait 3000\n";
    std::vector<std::string> arguments = {(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root",
                                          root.string(), "--screen", "480x272", "--script", script.string()};
    if (run.headless) arguments.push_back("--headless");
    const fs::path errors = root / "errors.txt";
    const int code = RunProgram(arguments,
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vmap", run.name)},
                                240, errors);
    const std::string errorText = FileText(errors);
    EXPECT_EQ(code, 0) << errorText;
    EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
    EXPECT_EQ(errorText.find("runtime error"), std::string::npos) << errorText;
    Picture start, map;
    ASSERT_TRUE(start.Read(root / "start.png"));
    ASSERT_TRUE(map.Read(root / "map.png"));
    EXPECT_EQ(start.width, 480);
    EXPECT_EQ(start.height, 272);
    EXPECT_GT(map.Differences(start, 0, 0, 480, 168), 0) << "the tap on the map button was not answered";
    const fs::path kept = BesideTestProgram("map-e2e-screens") / run.name;
    fs::create_directories(kept);
    for (const char* file : {"start.png", "map.png"}) {
      fs::copy_file(root / file, kept / file, fs::copy_options::overwrite_existing);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
}

// The settings at the three sizes: the main menu's settings button opens the start page, its
// about tile the about screen, whose version line names the map ("NEUBRANDENBURG" of the map's
// identification), and back returns to the start page. Without the map the program starts on its
// fatal "no map" screen instead, whose quit button (in the place of back) ends it.
TEST_F(MapEndToEndTest, TheSettingsOpenTheAboutScreenNamingTheMapAndGoBack) {
  struct Size {
    const char* screen;
    int width, height;
    int setupX, setupY;  // the main menu's settings button
    int aboutX, aboutY;  // the start page's about tile
    int backX, backY;    // the back button of the menu area
    int mainHeight;      // the main area, from the top
    bool withoutMap;     // once more without the map
  };
  const Size sizes[] = {{"480x272", 480, 272, 360, 244, 298, 124, 420, 192, 168, false},
                        {"320x240", 320, 240, 238, 216, 56, 119, 280, 168, 144, true},
                        {"240x320", 240, 320, 180, 292, 61, 185, 180, 240, 216, false}};
  for (const Size& size : sizes) {
    Picture pictures[2][4];  // with and without the map: start page, about, back, main menu at start
    for (int pass = 0; pass < (size.withoutMap ? 2 : 1); ++pass) {
      SCOPED_TRACE(std::string(size.screen) + (pass ? " without the map" : ""));
      const fs::path root = image_->Path().string() + "-settings-" + size.screen;
      fs::remove_all(root);
      fs::copy(image_->Path(), root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      const fs::path script = root / "settings.script";
      auto shot = [&](const char* name) { return "idle\nshot " + (root / name).string() + "\n"; };
      if (pass == 1) {
        fs::remove(root / "Storage" / "Velomar" / "MapRegions" / "neubrandenburg.psf");
        std::ofstream(script) << "wait 1\nwait 2000\n" << shot("menu.png") << "tap " << size.setupX << " " << size.setupY
                              << "\nwait 500\n" << shot("still.png") << "tap " << size.backX << " " << size.backY
                              << "\nwait 500\nidle\nwait 5000\n";
        const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root",
                                     root.string(), "--screen", size.screen, "--headless", "--script", script.string()},
                                    {DeviceNamespace("vset", std::string(size.screen) + "-nomap")}, 240);
        EXPECT_EQ(code, 0);
        Picture fatal, still;
        ASSERT_TRUE(fatal.Read(root / "menu.png"));
        ASSERT_TRUE(still.Read(root / "still.png"));
        EXPECT_GT(fatal.Differences(pictures[0][3], 0, 0, size.width, size.mainHeight), 0) << "the fatal screen";
        EXPECT_EQ(still.Differences(fatal, 0, 0, size.width, size.height), 0) << "the settings button is locked";
        std::error_code ignored;
        fs::remove_all(root, ignored);
        continue;
      }
      std::ofstream(script) << "wait 1\nwait 2000\n" << shot("menu.png") << "tap " << size.setupX << " " << size.setupY
                            << "\nwait 500\n" << shot("start.png") << "tap " << size.aboutX << " " << size.aboutY
                            << "\nwait 500\n" << shot("about.png") << "tap " << size.backX << " " << size.backY
                            << "\nwait 500\n" << shot("back.png") << "quit\n";
      const fs::path errors = root / "errors.txt";
      const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                                   "--screen", size.screen, "--headless", "--script", script.string()},
                                  {DeviceNamespace("vset", size.screen)}, 240, errors);
      const std::string errorText = FileText(errors);
      EXPECT_EQ(code, 0) << errorText;
      EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
      Picture* shots = pictures[pass];
      ASSERT_TRUE(shots[3].Read(root / "menu.png"));
      ASSERT_TRUE(shots[0].Read(root / "start.png"));
      ASSERT_TRUE(shots[1].Read(root / "about.png"));
      ASSERT_TRUE(shots[2].Read(root / "back.png"));
      EXPECT_EQ(shots[0].width, size.width);
      EXPECT_EQ(shots[0].height, size.height);
      EXPECT_GT(shots[0].Differences(shots[3], 0, 0, size.width, size.mainHeight), 0) << "the start page opened";
      EXPECT_GT(shots[1].Differences(shots[0], 0, 0, size.width, size.mainHeight), 0) << "the about screen opened";
      EXPECT_EQ(shots[2].Differences(shots[0], 0, 0, size.width, size.height), 0) << "back on the start page";
      const fs::path kept = BesideTestProgram("settings-e2e-screens") / (std::string(size.screen) + (pass ? "-nomap" : ""));
      fs::create_directories(kept);
      for (const char* file : {"start.png", "about.png"}) {
        fs::copy_file(root / file, kept / file, fs::copy_options::overwrite_existing);
      }
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
  }
}

// What the engine held of its maps, read on the user-interface thread while the program ran.
struct MapsSeen {
  bool engine = false;
  bool usable = false;
  std::uint32_t files = 0;
};

// The program's position component, which reads the engine's maps when the components go: every
// component started by then.
class MapReadingPositionComponent : public DevicePositionComponent {
 public:
  explicit MapReadingPositionComponent(MapsSeen& seen)
      : DevicePositionComponent(ProgramComponentFactory::PositionDevices()), seen_(seen) {}
  void Destroy(AppCore& core) override {
    NavEngineHost* host = core.GetNavigation() != nullptr ? core.GetNavigation()->GetEngineHost() : nullptr;
    NavEngine* engine = host != nullptr ? host->GetEngine() : nullptr;
    seen_.engine = engine != nullptr;
    if (engine != nullptr) {
      const MapFilesInfo* maps = engine->GetMapFileSet().GetInfo();
      seen_.usable = maps->IsUsable();
      seen_.files = maps->GetEntries().GetCount();
    }
    DevicePositionComponent::Destroy(core);
  }

 private:
  MapsSeen& seen_;
};

// The program's composition with the map-reading position component; the screen component is
// the stand-in, whose window the test closes.
class MapProgramFactory : public ProgramComponentFactory {
 public:
  explicit MapProgramFactory(MapsSeen& seen) : seen_(seen) {}
  PositionComponent* CreatePosition() override { return new MapReadingPositionComponent(seen_); }
  HmiComponent* CreateHmi() override { return StandInComponentFactory::CreateHmi(); }

 private:
  MapsSeen& seen_;
};

TEST_F(MapEndToEndTest, TheProgramsEngineStartsOnTheCompiledMap) {
  ce::TestDeviceRoot root;
  ce::CreateDirectory(u"\\Storage", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar\\MapRegions", nullptr);
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  ce::AddStorageCard(u"SD");
  std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\MapRegions\\neubrandenburg.psf"), std::ios::binary)
      .write(reinterpret_cast<const char*>(image_->Map().bytes.data()), static_cast<std::streamsize>(image_->Map().bytes.size()));

  MapsSeen seen;
  MapProgramFactory factory(seen);
  NavApp app(factory);
  std::atomic<bool> done{false};
  // Closes the window once the HMI started, as a user would.
  std::thread closer([&] {
    while (!done) {
      const auto calls = factory.Calls();
      if (std::find(calls.begin(), calls.end(), "hmi start") != calls.end()) {
        if (ce::HWND window = ce::FindWindow(u"VelomarFrame", nullptr)) {
          ce::PostMessage(window, ce::WM_CLOSE, 0, 0);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int code = -1;
  EXPECT_EQ(WinMain(app, nullptr, &code), 0);
  done = true;
  closer.join();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(seen.engine);
  EXPECT_TRUE(seen.usable) << "the engine did not open the compiled map";
  EXPECT_EQ(seen.files, 1u);
  ce::SetModulePath(u"");
}

}  // namespace
