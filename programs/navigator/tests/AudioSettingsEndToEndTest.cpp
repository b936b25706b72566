// The audio and speed limit settings end to end, headless at 480 x 272 on a device image prepared
// as set up: two steps down of the voice channel on the audio screen and one more by the volume
// key reach the settings file and the sound output; the volume key's pop-up shows over the main
// menu's screen and is gone after three seconds; a restart shows the same levels; the speed limit
// screen stores its choice. The screenshots are kept in the build folder (audio-settings-screens/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The default skin at 480 x 272: the main area, the settings start page's buttons, the audio
// screen's voice "-", the settings' back button and the main menu's quit.
constexpr int kMainX = 0, kMainY = 0, kMainWidth = 480, kMainHeight = 168;
constexpr int kAudioX = 62, kAudioY = 43, kMoreX = 416, kMoreY = 124, kSpeedX = 62, kSpeedY = 124;
constexpr int kTenX = 200, kTenY = 104;  // the speed limit list's fourth row
constexpr int kVoiceDownX = 210, kVoiceDownY = 48, kBackX = 420, kBackY = 191, kQuitX = 440, kQuitY = 244;

// The settings file's text (UTF-16 with ASCII contents) as narrow text.
std::string SettingsFileText(const fs::path& image) {
  std::ifstream in(image / "Storage" / "Settings" / "Navigation" / "Velomar.reg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (char c : bytes) {
    if (c != '\0') text += c;
  }
  return text;
}

std::string AudioSettingsEndToEndFileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AudioSettingsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = fs::temp_directory_path() / ("velomar-audio-" + std::to_string(getpid()));
    fs::remove_all(image_);
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    ok_ = !map.bytes.empty() && MakeDefaultDeviceImage(image_, map.bytes);
    // The start chime, as ./run.sh writes it: the sound of every start.
    const fs::path audio = image_ / "Storage" / "Velomar" / "res" / "us" / "Audio";
    fs::create_directories(audio);
    ok_ = ok_ && RunProgram({WAVGEN_PATH, "--chime", (audio / "StartUp.wav").string()}, {}, 60) == 0;
    shots_ = image_ / "shots";
    fs::create_directories(shots_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(image_, ignored);
  }

  int Run(const std::string& name, const std::string& lines) {
    const fs::path script = image_ / (name + ".script");
    // The start runs from a 1 ms timer and then waits for the signal port to settle.
    std::ofstream(script) << "wait 1\nwait 2000\nidle\n" << lines << "tap " << kQuitX << " " << kQuitY << "\nidle\n";
    return RunProgram({(image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                       image_.string(), "--screen", "480x272", "--script", script.string()},
                      {DeviceNamespace("vaudio", name)}, 120);
  }
  std::string Shot(const std::string& file) { return "shot " + (shots_ / file).string() + "\n"; }
  static std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; }

  fs::path image_, shots_;
  bool ok_ = false;
};

TEST_F(AudioSettingsEndToEndTest, VolumeStepsPopupRestartAndSpeedLimit) {
  ASSERT_TRUE(ok_) << "the device image could not be made";
  // Audio screen, voice two steps down (100 % to 50 %), leave to the destination screen; then the
  // volume key: the pop-up, one more step (25 %), gone after 3 s. Back on the audio screen.
  std::string lines = "key hk4\nidle\n" + Tap(kAudioX, kAudioY) + Shot("audio.png") + Tap(kVoiceDownX, kVoiceDownY) +
                      Tap(kVoiceDownX, kVoiceDownY) + Shot("audio-down.png") + "key hk1\nidle\n" + Shot("beneath.png") +
                      "key vol-\nidle\n" + Shot("popup.png") + "wait 3000\nidle\n" + Shot("popup-gone.png") +
                      "key hk4\nidle\n" + Tap(kAudioX, kAudioY) + Shot("audio-after.png");
  ASSERT_EQ(Run("first", lines), 0);
  Picture audio, down, beneath, popup, gone, after;
  ASSERT_TRUE(audio.Read(shots_ / "audio.png"));
  ASSERT_TRUE(down.Read(shots_ / "audio-down.png"));
  ASSERT_TRUE(beneath.Read(shots_ / "beneath.png"));
  ASSERT_TRUE(popup.Read(shots_ / "popup.png"));
  ASSERT_TRUE(gone.Read(shots_ / "popup-gone.png"));
  ASSERT_TRUE(after.Read(shots_ / "audio-after.png"));
  EXPECT_GT(down.Differences(audio, kMainX, kMainY, kMainWidth, kMainHeight), 0) << "the voice level moved";
  EXPECT_GT(popup.Differences(beneath, kMainX, kMainY, kMainWidth, kMainHeight), 0) << "the pop-up shows";
  EXPECT_EQ(gone.Differences(beneath, kMainX, kMainY, kMainWidth, kMainHeight), 0) << "gone, the area repainted";
  EXPECT_GT(after.Differences(down, kMainX, kMainY, kMainWidth, kMainHeight), 0) << "the key's step shows";
  // Saved at the end of the run: voice 25 % (16383) in volume set 1, the second channel untouched.
  const std::string settings = SettingsFileText(image_);
  EXPECT_NE(settings.find("\"Audio1_0\"=dword:00003fff"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("\"Audio1_1\""), std::string::npos);

  // A restart: the start chime plays at the stored volume, and the audio screen looks the same.
  ASSERT_EQ(Run("second", "key hk4\nidle\n" + Tap(kAudioX, kAudioY) + Shot("audio-restart.png")), 0);
  Picture restart;
  ASSERT_TRUE(restart.Read(shots_ / "audio-restart.png"));
  EXPECT_EQ(restart.Differences(after, kMainX, kMainY, kMainWidth, kMainHeight), 0);
  const std::string sounds = AudioSettingsEndToEndFileText(image_ / "sound.log");
  EXPECT_NE(sounds.find("category 0 value 16383"), std::string::npos) << sounds;

  // Speed limit: "Warning at 10" (the fourth row of the list) and back.
  ASSERT_EQ(Run("speed", "key hk4\nidle\n" + Tap(kMoreX, kMoreY) + Tap(kSpeedX, kSpeedY) +
                             Shot("speed-open.png") + Tap(kTenX, kTenY) + Shot("speed.png") +
                             Tap(kBackX, kBackY)),
            0);
  const std::string speed = SettingsFileText(image_);
  const std::size_t at = speed.find("\"SpeedLimit\"");
  EXPECT_EQ(at == std::string::npos ? std::string("none") : speed.substr(at, 27), "\"SpeedLimit\"=dword:00000003");

  // The reviewed pictures of the three screens.
  EXPECT_EQ(CheckShotAgainstGolden(shots_ / "audio-down.png", "audio-screen-480x272.png", {}), "");
  EXPECT_EQ(CheckShotAgainstGolden(shots_ / "popup.png", "audio-popup-480x272.png", {}), "");
  EXPECT_EQ(CheckShotAgainstGolden(shots_ / "speed.png", "speed-limit-480x272.png", {}), "");

  const fs::path kept = BesideTestProgram("audio-settings-screens");
  fs::create_directories(kept);
  for (const char* file : {"audio.png", "audio-down.png", "popup.png", "popup-gone.png", "audio-restart.png", "speed-open.png",
                           "speed.png"}) {
    fs::copy_file(shots_ / file, kept / file, fs::copy_options::overwrite_existing);
  }
}

}  // namespace
