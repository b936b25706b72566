// The program in a real window (a virtual X server) on a machine without a sound device: its sound
// goes to the device's sound log, and its error output says so once, not the dozen errors of the
// ALSA library at every start, and no announcement is lost. Skipped where there is no Xvfb, or
// where the machine has a sound device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/SoundDevices.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "support/VirtualScreen.h"

namespace {

namespace fs = std::filesystem;

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SoundWithoutDeviceInWindowTest, TheWindowsSoundGoesToTheSoundLogAndIsSaidOnce) {
  if (!fs::exists(VirtualScreen::kXvfb)) GTEST_SKIP() << "no Xvfb";
  if (ce::HasSoundDevice(ce::SoundDeviceProbe::FromEnvironment())) GTEST_SKIP() << "this machine has a sound device";
  const fs::path image = fs::temp_directory_path() / ("velomar-nosound-" + std::to_string(getpid()));
  fs::remove_all(image);
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes) && AddStartChime(image));
  VirtualScreen screen;
  ASSERT_FALSE(screen.Display().empty()) << "Xvfb gave no display";

  std::ofstream(image / "script.txt") << "wait 1\nwait 2000\nidle\nplay Audio\\StartUp.wav\nwait 3000\nidle\n"
                                      << "play Audio\\StartUp.wav\nwait 3000\nidle\nquit\n";
  const int code = RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", image.string(),
                               "--screen", "480x272", "--script", (image / "script.txt").string()},
                              {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11", DeviceNamespace("vnosound", "x")}, 180,
                              image / "errors.txt");
  const std::string errors = FileText(image / "errors.txt");
  const std::string log = FileText(image / "sound.log");
  std::error_code ignored;
  fs::remove_all(image, ignored);
  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(CountOf(errors, "ALSA"), 0) << errors;
  EXPECT_EQ(CountOf(errors, "sound: no sound device"), 1) << errors;
  EXPECT_GE(CountOf(log, "run "), 2) << "the chimes reached the sound log:\n" << log;
}

}  // namespace
