// VelomarApp end to end, headless, on a copy of the default device image at the three screen
// sizes of the default skin: after the splash the main menu shows the destination screen; a tap on
// the map button shows the map screen with that button selected; a hard key of the skin's global
// hot keys switches back; a tap on quit ends the program with exit code 0. The screenshots are
// kept in the build folder (main-menu-screens/<size>/) for people to look at. The windowed start
// (SDL with the dummy video driver) answers a synthetic click.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/support/DefaultSkinCopy.h"
#include "support/CompiledExtract.h"
#include "support/ProgramRun.h"
#include "support/SetUpDevice.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The default skin's layout of one size: the main area and the main menu's map and quit buttons.
struct Size {
  const char* name;
  int width, height;
  int mainX, mainY, mainWidth, mainHeight;
  int mapX, mapY, mapWidth, mapHeight;
  int quitX, quitY;
};

std::string Namespace(const std::string& run) { return DeviceNamespace("vmenu", run); }

class MainMenuEndToEndTest : public ::testing::Test {
 protected:
  // The default device image (program, default skin, map, storage card) in a fresh folder. The
  // map is needed: without usable map data the program starts on its fatal "no map" screen.
  static void SetUpTestSuite() {
    image_ = fs::temp_directory_path() / ("velomar-e2e-" + std::to_string(getpid()));
    const fs::path program = image_ / "Storage" / "Velomar";
    fs::create_directories(program / "MapRegions");
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    std::ofstream(program / "MapRegions" / "neubrandenburg.psf", std::ios::binary)
        .write(reinterpret_cast<const char*>(map.bytes.data()), static_cast<std::streamsize>(map.bytes.size()));
    fs::create_directories(image_ / "SD");
    std::ofstream(image_ / ".storagecards") << "SD\n";
    fs::create_symlink(VELOMAR_APP_PROGRAM, program / "VelomarApp.exe");
    skinMade_ = CopyDefaultSkin(program);
    // The start chime, as ./run.sh writes it.
    fs::create_directories(program / "res" / "gb" / "Audio");
    skinMade_ = skinMade_ &&
                RunProgram({WAVGEN_PATH, "--chime", (program / "res" / "gb" / "Audio" / "StartUp.wav").string()}, {}, 60) == 0;
    // A device that is set up: the main menu comes without the start-up screens.
    skinMade_ = skinMade_ && PrepareSetUpDevice(image_) && !map.bytes.empty();
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(image_, ignored);
  }

  // A copy of the image for one run, so that no run sees another's settings.
  fs::path CopyOfImage(const std::string& name) {
    const fs::path copy = image_.string() + "-" + name;
    fs::remove_all(copy);
    fs::copy(image_, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    copies_.push_back(copy);
    return copy;
  }
  void TearDown() override {
    std::error_code ignored;
    for (const fs::path& copy : copies_) fs::remove_all(copy, ignored);
  }

  static fs::path image_;
  static bool skinMade_;
  std::vector<fs::path> copies_;
};

fs::path MainMenuEndToEndTest::image_;
bool MainMenuEndToEndTest::skinMade_ = false;

TEST_F(MainMenuEndToEndTest, TheMainMenuSwitchesScreensByTapAndHardKeyAndQuits) {
  ASSERT_TRUE(skinMade_) << "the skin generator, the map compiler or the settings failed";
  const Size sizes[] = {
      {"480x272", 480, 272, 0, 0, 480, 168, 240, 216, 80, 56, 440, 244},
      {"320x240", 320, 240, 0, 0, 320, 144, 160, 192, 52, 48, 290, 216},
      {"240x320", 240, 320, 0, 0, 240, 216, 120, 264, 40, 56, 220, 292},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    const fs::path root = CopyOfImage(size.name);
    // The run's own folder; the pictures are kept in the build folder afterwards.
    const fs::path shots = root / "shots";
    fs::create_directories(shots);
    const fs::path script = root / "run.script";
    // The start runs from a 1 ms timer; the start of the components then waits for the BTU serial
    // port to settle (a timed sleep): the script's clock moves through both before the first shot.
    std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << (shots / "start.png").string() << "\n"
                          << "tap " << size.mapX + size.mapWidth / 2 << " " << size.mapY + size.mapHeight / 2 << "\n"
                          << "idle\nshot " << (shots / "map.png").string() << "\n"
                          << "key hk1\nidle\nshot " << (shots / "hardkey.png").string() << "\n"
                          << "tap " << size.quitX << " " << size.quitY << "\n"
                          << "idle\nkey hk3\nidle\nshot " << (shots / "after-quit.png").string() << "\n";
    const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                          root.string(), "--screen", size.name, "--script", script.string()},
                         {Namespace(size.name)}, 120);
    EXPECT_EQ(code, 0);
    Picture start, map, hardKey;
    ASSERT_TRUE(start.Read(shots / "start.png"));
    ASSERT_TRUE(map.Read(shots / "map.png"));
    ASSERT_TRUE(hardKey.Read(shots / "hardkey.png"));
    // After quit the loop takes no more input: the hard key "hk3" (the map) is not answered, so a
    // shot taken while the program goes down never shows the map screen.
    Picture afterQuit;
    if (afterQuit.Read(shots / "after-quit.png") && afterQuit.width == size.width) {
      EXPECT_NE(afterQuit.Differences(map, size.mainX, size.mainY, size.mainWidth, size.mainHeight), 0)
          << "quit did not end the program";
    }
    EXPECT_EQ(start.width, size.width);
    EXPECT_EQ(start.height, size.height);
    // The map screen's placeholder replaced the destination's, and the map button looks selected.
    EXPECT_GT(map.Differences(start, size.mainX, size.mainY, size.mainWidth, size.mainHeight), 0);
    EXPECT_GT(map.Differences(start, size.mapX, size.mapY, size.mapWidth, size.mapHeight), 0);
    // The hard key "hk1" of the skin's global keys shows the destination screen again.
    EXPECT_GT(hardKey.Differences(map, size.mainX, size.mainY, size.mainWidth, size.mainHeight), 0);
    const fs::path kept = BesideTestProgram("main-menu-screens") / size.name;
    fs::create_directories(kept);
    for (const char* file : {"start.png", "map.png", "hardkey.png"}) {
      fs::copy_file(shots / file, kept / file, fs::copy_options::overwrite_existing);
    }
  }
}

TEST_F(MainMenuEndToEndTest, TheWindowedStartAnswersASyntheticClick) {
  ASSERT_TRUE(skinMade_) << "the skin generator failed";
  const fs::path root = CopyOfImage("window");
  const fs::path shots = root / "shots";
  fs::create_directories(shots);
  const fs::path script = root / "window.script";
  // In a window "wait" takes real time: generous, for a loaded machine. The click on the map
  // button must change the screen; the click on quit ends the program.
  std::ofstream(script) << "wait 3000\nidle\nshot " << (shots / "before.png").string() << "\n"
                        << "tap 280 244\nwait 1000\nidle\nshot " << (shots / "after.png").string() << "\n"
                        << "tap 440 244\nwait 3000\n";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--script", script.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", Namespace("window")}, 120);
  EXPECT_EQ(code, 0);
  Picture before, after;
  ASSERT_TRUE(before.Read(shots / "before.png"));
  ASSERT_TRUE(after.Read(shots / "after.png"));
  EXPECT_GT(after.Differences(before, 0, 0, 480, 168), 0) << "the click on the map button was not answered";
}

// The 16-bit samples of a WAV file in the canonical layout (the sink's and the chime's).
std::vector<std::int16_t> WavSamples(const fs::path& path) {
  const std::string bytes = FileText(path);
  std::vector<std::int16_t> samples;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return samples;
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return samples;
}

// Headless, the program's wave output is the device root's WAV sink: after the start it holds the
// start chime from the language's folder, behind the 70 ms of silence that begins an announcement.
TEST_F(MainMenuEndToEndTest, TheStartChimeReachesTheSoundSink) {
  ASSERT_TRUE(skinMade_) << "the skin generator or the WAV writer failed";
  const fs::path root = CopyOfImage("chime");
  const fs::path script = root / "chime.script";
  std::ofstream(script) << "wait 1\nwait 2000\nidle\nwait 1000\nidle\nquit\n";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                               root.string(), "--script", script.string()},
                              {Namespace("chime")}, 120);
  EXPECT_EQ(code, 0);
  const std::vector<std::int16_t> chime = WavSamples(root / "Storage" / "Velomar" / "res" / "gb" / "Audio" / "StartUp.wav");
  const std::vector<std::int16_t> sink = WavSamples(root / "sound.wav");
  constexpr std::size_t kLeadIn = 1543;  // 70 ms at 22050 Hz
  ASSERT_FALSE(chime.empty());
  ASSERT_EQ(sink.size(), kLeadIn + chime.size());
  EXPECT_TRUE(std::all_of(sink.begin(), sink.begin() + kLeadIn, [](std::int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::equal(chime.begin(), chime.end(), sink.begin() + kLeadIn));
  EXPECT_GT(*std::max_element(sink.begin(), sink.end()), 8000) << "not silent";
  const std::string log = FileText(root / "sound.log");
  EXPECT_EQ(log.rfind("run ", 0), 0u) << log;
  EXPECT_NE(log.find(" category 0 format 22050/16/1 at 0"), std::string::npos) << log;
}

}  // namespace
