// The navigator next to a Bluetooth dialer program: VelomarApp runs headless at 480 x 272 on a copy
// of the default device image whose registry names the stand-in dialer (tools/fakedialer) in
// HKLM\Dialer DialerName; the dialer runs first, on the same device. The two talk through the
// device programs' channel: the wrapper greets the dialer, the map screen's phone button sends the
// dialer its call key, the dialer's reports switch the button (DialerActive) and the program's
// sound, and the program's end sends the farewell. The dialer's log and the program's sound sink
// tell what happened; the pictures are kept in the build folder (dialer-screens/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The default skin at 480 x 272: the main menu's map button, and the map screen's phone button
// (mvTelephone in VMLayout.skn).
constexpr int kMapX = 280, kMapY = 244;
constexpr int kPhoneX = 448, kPhoneY = 70, kPhoneSize = 28;

constexpr char16_t kDialerName[] = u"\\Windows\\BTDialer.exe";

// Writes HKLM\Dialer DialerName into the image's registry.
bool NameTheDialer(const fs::path& image) {
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  ce::HKEY key = nullptr;
  ce::DWORD disposition = 0;
  bool written = false;
  if (ce::RegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, u"Dialer", 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr, &key,
                         &disposition) == ce::ERROR_SUCCESS) {
    written = ce::RegSetValueEx(key, u"DialerName", 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(kDialerName),
                                sizeof kDialerName) == ce::ERROR_SUCCESS;
    ce::RegCloseKey(key);
  }
  ce::SetDeviceRoot(previous);
  return written;
}

int CountLines(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  int count = 0;
  for (std::string each; std::getline(in, each);) count += each == line ? 1 : 0;
  return count;
}

class DialerEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = fs::temp_directory_path() / ("velomar-dialer-" + std::to_string(getpid()));
    fs::remove_all(image_);
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    // The start chime is the wave the run plays.
    ok_ = !map.bytes.empty() && MakeDefaultDeviceImage(image_, map.bytes) && AddStartChime(image_);
    fs::create_directories(image_ / "Windows");
    fs::create_symlink(FAKE_DIALER_PROGRAM, image_ / "Windows" / "BTDialer.exe");
    ok_ = ok_ && NameTheDialer(image_);
    shots_ = image_ / "shots";
    fs::create_directories(shots_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(image_, ignored);
  }
  std::string Shot(const std::string& name) const { return "shot " + (shots_ / name).string() + "\n"; }

  fs::path image_, shots_;
  bool ok_ = false;
};

TEST_F(DialerEndToEndTest, TheWrapperGreetsDialsByThePhoneButtonFollowsTheReportsAndSaysFarewell) {
  ASSERT_TRUE(ok_) << "the device image could not be made";
  const fs::path log = image_ / "dialer.log";
  // The dialer: the first press of the call key makes it ready, the second starts a call (the
  // navigator falls silent), the third ends it; then it goes away (not ready) and waits for the
  // navigator's farewell.
  const fs::path dialerScript = image_ / "dialer.script";
  std::ofstream(dialerScript) << "await greeting\nawait keyup 1\nreport 1\nawait keyup 2\nreport 5\n"
                                 "await keyup 3\nreport 6\nnotready\nawait farewell\nquit\n";
  const std::string awaitLine = "await " + log.string() + " ";
  const std::string phone = "tap " + std::to_string(kPhoneX + kPhoneSize / 2) + " " +
                            std::to_string(kPhoneY + kPhoneSize / 2) + "\nidle\n";
  // The map screen's phone button follows DialerActive every 3 s.
  const std::string settleButton = "wait 3000\nidle\n";
  const fs::path navigatorScript = image_ / "navigator.script";
  std::ofstream(navigatorScript) << "wait 1\nwait 2000\nidle\n" << awaitLine << "greeting\n"
                                 << "tap " << kMapX << " " << kMapY << "\nidle\n" << settleButton
                                 << Shot("greeted.png") << phone << awaitLine << "\"reported 1\"\n" << settleButton
                                 << Shot("ready.png") << phone << awaitLine << "\"reported 5\"\n"
                                 << "play Audio\\StartUp.wav\nwait 3000\nidle\n"
                                 << phone << awaitLine << "\"reported 6\"\n"
                                 << "play Audio\\StartUp.wav\nwait 3000\nidle\n"
                                 << awaitLine << "notready\n" << settleButton << Shot("not-ready.png") << "quit\n";

  const std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                                DeviceNamespace("vdialer", "call")};
  int dialerCode = -1;
  std::thread dialer([&] {
    dialerCode = RunProgram({(image_ / "Windows" / "BTDialer.exe").string(), "--headless", "--root", image_.string(),
                             "--script", dialerScript.string()},
                            environment, 180, image_ / "dialer-errors.txt");
  });
  // The dialer's window is there once its log is: the navigator's first look finds it.
  for (int waited = 0; waited < 300 && !fs::exists(log); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const int code = RunProgram({(image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                               image_.string(), "--screen", "480x272", "--script", navigatorScript.string()},
                              environment, 180, image_ / "errors.txt");
  dialer.join();
  const std::string dialerLog = FileText(log);
  EXPECT_EQ(code, 0) << FileText(image_ / "errors.txt") << dialerLog;
  EXPECT_EQ(dialerCode, 0) << FileText(image_ / "dialer-errors.txt") << dialerLog;

  // What the dialer got, in order: the greeting (two 100-character fields), three presses of its
  // call key, the farewell.
  EXPECT_EQ(CountLines(dialerLog, "greeting IVTDialerWrapper IVTDialerWrapper 400"), 1) << dialerLog;
  EXPECT_EQ(CountLines(dialerLog, "keydown 196"), 3) << dialerLog;
  EXPECT_EQ(CountLines(dialerLog, "keyup 196"), 3) << dialerLog;
  EXPECT_EQ(CountLines(dialerLog, "farewell IVTDialerWrapper IVTDialerWrapper 400"), 1) << dialerLog;
  EXPECT_LT(dialerLog.find("greeting"), dialerLog.find("keydown"));
  EXPECT_LT(dialerLog.find("notready"), dialerLog.find("farewell"));

  // The phone button: grey while the dialer is only greeted, green (its ready state) after the
  // ready report, grey again after "not ready". A tap also leaves the button focused, so only the
  // colour of the handset is compared.
  Picture greeted, ready, notReady;
  ASSERT_TRUE(greeted.Read(shots_ / "greeted.png"));
  ASSERT_TRUE(ready.Read(shots_ / "ready.png"));
  ASSERT_TRUE(notReady.Read(shots_ / "not-ready.png"));
  const Colour565 green = Colour565::Reduce(40, 160, 70);  // the skin generator's ready handset
  auto greenOf = [&](const Picture& shot) { return shot.CountColour(green, kPhoneX, kPhoneY, kPhoneSize, kPhoneSize); };
  EXPECT_EQ(greenOf(greeted), 0);
  EXPECT_GT(greenOf(ready), 20) << "DialerActive was written";
  EXPECT_EQ(greenOf(notReady), 0) << "DialerActive was removed";

  // The sound sink: the start chime, and the chime played after the call; the one played while the
  // dialer talked never reached the wave output.
  const std::string sounds = FileText(image_ / "sound.log");
  int runs = 0;
  std::istringstream lines(sounds);
  for (std::string line; std::getline(lines, line);) runs += line.rfind("run ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(runs, 2) << sounds;

  const fs::path kept = BesideTestProgram("dialer-screens");
  fs::create_directories(kept);
  for (const char* file : {"greeted.png", "ready.png", "not-ready.png"}) {
    fs::copy_file(shots_ / file, kept / file, fs::copy_options::overwrite_existing);
  }
}

}  // namespace
