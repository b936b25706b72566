// The language and time zone screens in the real program, headless at 480 x 272 on a device image
// prepared as set up (the default skin brings English and German): choosing German ends the
// program with 99 and writes the language, the next start shows the German main menu (a reviewed
// picture in docs/pictures/skin/), and English brings the English one back. The time zone screen,
// with the receiver of the image fed a drive on its COM port, stores the British zone, and the
// device's clock follows it at the next fix (the next start, with a drive fed to its receiver; the
// program reports its clock through the script command "clock").
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "devices/tests/support/NmeaFeeder.h"
#include "foundation/CalendarTime.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/DeviceProcesses.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The default skin at 480 x 272: the second settings page ("More"), its time zone and language
// tiles, the first and second rows of the choice lists, the lists' confirm button, the settings'
// back button and the main menu's quit.
constexpr int kLrMoreX = 416, kLrMoreY = 124;
constexpr int kLrTimeZoneX = 62, kLrTimeZoneY = 43, kLrLanguageX = 180, kLrLanguageY = 43;
constexpr int kLrFirstRowX = 100, kLrFirstRowY = 48, kLrSecondRowY = 68, kLrThirdRowY = 88, kLrFifthRowY = 128;
constexpr int kLrChooseX = 406, kLrChooseY = 60;
constexpr int kLrBackX = 420, kLrBackY = 191, kLrQuitX = 440, kLrQuitY = 244;

// The settings file's text (UTF-16 with ASCII contents) as narrow text.
std::string LanguageRestartSettingsText(const fs::path& image) {
  std::ifstream in(image / "Storage" / "Settings" / "Navigation" / "Velomar.reg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (char c : bytes) {
    if (c != '\0') text += c;
  }
  return text;
}

// A number of the program's CommonSettings in the image's registry; -1 when it is not there.
long LanguageRestartRegistryNumber(const fs::path& image, const char16_t* name) {
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  long result = -1;
  ce::HKEY key = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar\\CommonSettings", 0, 0, &key) == 0) {
    ce::DWORD type = 0, value = 0, size = sizeof value;
    if (ce::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<ce::BYTE*>(&value), &size) == 0 && type == 4) {
      result = static_cast<long>(value);
    }
    ce::RegCloseKey(key);
  }
  ce::SetDeviceRoot(previous);
  return result;
}

class LanguageRestartEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = fs::temp_directory_path() / ("velomar-language-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(image_);
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    ok_ = !map.bytes.empty() && MakeDefaultDeviceImage(image_, map.bytes);
    shots_ = image_ / "shots";
    fs::create_directories(shots_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(image_, ignored);
  }

  // Runs the program with the script's lines after its start; `quit` adds the main menu's quit.
  int Run(const std::string& name, const std::string& lines, bool quit = true) {
    const fs::path script = image_ / (name + ".script");
    std::ofstream(script) << "wait 1\nwait 2000\nidle\n" << lines
                          << (quit ? "tap " + std::to_string(kLrQuitX) + " " + std::to_string(kLrQuitY) + "\nidle\n" : "");
    return RunProgram({(image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                       image_.string(), "--screen", "480x272", "--script", script.string()},
                      {DeviceNamespace("vlanguage", name)}, 120, image_ / (name + ".errors"));
  }
  // Runs the program with a script per start (start numbers count on the image): the first start
  // ends with a restart, whose program runs the next script; the call returns the first start's
  // code once the shot `last` of the last start exists.
  int RunStarts(const std::string& name, const std::vector<std::pair<int, std::string>>& starts, const std::string& last) {
    const fs::path folder = image_ / (name + "-scripts");
    fs::create_directories(folder);
    for (const auto& [start, lines] : starts) {
      std::ofstream(folder / ("VelomarApp." + std::to_string(start) + ".script")) << "wait 1\nwait 2000\nidle\n" << lines;
    }
    const int code = RunProgram({(image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                                 image_.string(), "--screen", "480x272", "--scripts", folder.string()},
                                {DeviceNamespace("vlanguage", name)}, 120, image_ / (name + ".errors"));
    for (int i = 0; i < 1200 && !fs::exists(shots_ / last); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The last start quits and saves its settings as it ends: the run is over when no process of
    // its device is left.
    const std::string device = DeviceNamespace("vlanguage", name);
    for (int i = 0; i < 300 && DeviceProcessRuns(device); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return code;
  }
  std::string Shot(const std::string& file) { return "shot " + (shots_ / file).string() + "\n"; }
  std::string Quit() { return Tap(kLrQuitX, kLrQuitY); }
  static std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; }
  // Settings, the second page, the language screen, the row, choose, restart now. A start that
  // goes on past the restart fails with 1.
  std::string ChooseLanguage(int rowY, const std::string& shotPrefix) {
    return "key hk4\nidle\n" + Tap(kLrMoreX, kLrMoreY) + Tap(kLrLanguageX, kLrLanguageY) +
           Shot(shotPrefix + "-list.png") + Tap(kLrFirstRowX, rowY) + Tap(kLrChooseX, kLrChooseY) +
           Shot(shotPrefix + "-restart.png") + Tap(kLrChooseX, kLrChooseY) + "wait 3000\nquit 1\n";
  }

  fs::path image_, shots_;
  bool ok_ = false;
};

TEST_F(LanguageRestartEndToEndTest, GermanAfterARestartAndBackToEnglish) {
  ASSERT_TRUE(ok_) << "the device image could not be made";
  // The languages sorted by name: "Cestina", "Dansk", then "Deutsch". Confirming ends the program
  // with 99, and the restarted program shows the German menu.
  ASSERT_EQ(RunStarts("to-german", {{1, Shot("english-menu.png") + ChooseLanguage(kLrThirdRowY, "to-german")},
                                    {2, Shot("german-menu.png") + Quit()}},
                      "german-menu.png"),
            99)
      << FileText(image_ / "to-german.errors");
  EXPECT_EQ(LanguageRestartRegistryNumber(image_, u"LangID"), 3);
  const std::string settings = LanguageRestartSettingsText(image_);
  EXPECT_NE(settings.find("\"LangID\"=dword:00000003"), std::string::npos) << settings;
  EXPECT_FALSE(fs::exists(image_ / "Storage" / "Settings" / "Navigation" / "Language.reg")) << "never created";

  Picture english, german;
  ASSERT_TRUE(english.Read(shots_ / "english-menu.png"));
  ASSERT_TRUE(german.Read(shots_ / "german-menu.png"));
  EXPECT_GT(german.Differences(english, 0, 0, 480, 272), 0) << "the menu's texts changed";
  EXPECT_EQ(CheckShotAgainstGolden(shots_ / "german-menu.png", "mainmenu-de-480x272.png", {},
                                   fs::path(VELOMAR_SOURCE_DIR) / "docs" / "pictures" / "skin"),
            "");

  // In German the list is the same ("Cestina", "Dansk", "Deutsch", "Ellinika", "English (UK)"):
  // English is the fifth row.
  ASSERT_EQ(RunStarts("to-english", {{3, ChooseLanguage(kLrFifthRowY, "to-english")},
                                     {4, Shot("english-again.png") + Quit()}},
                      "english-again.png"),
            99)
      << FileText(image_ / "to-english.errors");
  EXPECT_EQ(LanguageRestartRegistryNumber(image_, u"LangID"), 1);
  Picture again;
  ASSERT_TRUE(again.Read(shots_ / "english-again.png"));
  EXPECT_EQ(again.Differences(english, 0, 0, 480, 272), 0) << "the English menu as before";

  const fs::path kept = BesideTestProgram("language-screens");
  fs::create_directories(kept);
  for (const auto& entry : fs::directory_iterator(shots_)) {
    fs::copy_file(entry.path(), kept / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
}

// The time zone is chosen on the European form (the maps are Neubrandenburg's) and stored when the
// screen closes. At the next start the receiver, the NMEA receiver at COM4, delivers the Bradford
// drive: British summer time puts the device clock one hour ahead of the fixes' UTC time, where
// Europe's default zone (0) would put it two hours ahead.
TEST_F(LanguageRestartEndToEndTest, TheBritishZoneChosenOnTheEuropeanFormSetsTheDeviceClock) {
  ASSERT_TRUE(ok_) << "the device image could not be made";
  const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/bradford-2008-car.nmea");
  if (drive.empty()) GTEST_SKIP() << "the NMEA drives are missing";
  ASSERT_EQ(Run("zone", "key hk4\nidle\n" + Tap(kLrMoreX, kLrMoreY) + Tap(kLrTimeZoneX, kLrTimeZoneY) +
                            Shot("zones.png") + Tap(kLrFirstRowX, kLrSecondRowY) + Shot("zone-london.png") +
                            Tap(kLrBackX, kLrBackY)),
            0)
      << FileText(image_ / "zone.errors");
  const std::string settings = LanguageRestartSettingsText(image_);
  EXPECT_NE(settings.find("\"TimeZone\"=dword:00000001"), std::string::npos) << settings;

  ASSERT_TRUE(WriteImageSettings(image_, [](SettingsStore& store) {
    SettingsStoreAccess access(&store);
    return access.WriteDword(u"PosEquipmentConfig", u"PosEquipment", 5) &&
           access.WriteDword(u"PosEquipmentConfig", u"00000005-Id", 7461) &&
           access.WriteString(u"PosEquipmentConfig", u"00000005-SettingsString", u"4");
  }));
  // The port lives in the image's registry, which the program shares. The script runs the program
  // on its test clock, whose calendar clock is the program's own: the program reports it.
  const std::string previousRoot = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image_.string());
  int code = -1;
  const fs::path clock = image_ / "clock.txt";
  {
    NmeaFeeder feeder(u"COM4:");
    ASSERT_TRUE(feeder.IsReady());
    feeder.Play(NmeaFeeder::ReadLog(drive));
    code = Run("fixes", "wait 60000\nidle\nclock " + clock.string() + "\n");
    EXPECT_GE(feeder.StartCommandCount(), 1) << "the receiver never opened COM4";
    feeder.Stop();
  }
  ce::SetDeviceRoot(previousRoot);
  ASSERT_EQ(code, 0) << FileText(image_ / "fixes.errors");
  const std::string reported = FileText(clock);
  ASSERT_EQ(reported.rfind("local=", 0), 0u) << reported;
  const std::int64_t local = std::stoll(reported.substr(6));

  // The drive runs from 14 August 2008, 15:05:53 UTC, for twenty minutes.
  CalendarTime start;
  start.year = 2008, start.month = 8, start.day = 14, start.hour = 15, start.minute = 5, start.second = 53;
  const std::int64_t ahead = local - static_cast<std::int64_t>(start.ToSecondsSince1970());
  EXPECT_GE(ahead, 3600) << reported;
  EXPECT_LT(ahead, 3600 + 1800) << reported << ": more than British summer time";

  const fs::path kept = BesideTestProgram("language-screens");
  fs::create_directories(kept);
  for (const char* file : {"zones.png", "zone-london.png"}) {
    fs::copy_file(shots_ / file, kept / file, fs::copy_options::overwrite_existing);
  }
}

}  // namespace

namespace {

// The main menu's texts in Greek, as the Greek folder's texts file holds them: in code page 1253.
std::string GreekMenuTexts(const fs::path& englishFile) {
  const std::vector<std::pair<std::string, std::string>> greek = {
      {"2601", "\xCC\xE5\xED\xEF\xFD"},                          // "Menu"
      {"2602", "\xD0\xF1\xEF\xEF\xF1\xE9\xF3\xEC\xFC\xF2"},      // "Destination"
      {"2603", "\xD0\xEB\xEF\xDE\xE3\xE7\xF3\xE7"},              // "Navigation"
      {"2604", "\xD7\xDC\xF1\xF4\xE7\xF2"},                      // "Map"
      {"2605", "\xD1\xF5\xE8\xEC\xDF\xF3\xE5\xE9\xF2"},          // "Settings"
      {"2606", "\xC5\xEE\xEF\xE4\xEF\xF2"},                      // "Quit"
      {"2630", "\xCA\xFD\xF1\xE9\xEF \xEC\xE5\xED\xEF\xFD"}};    // "Main menu"
  std::string text = FileText(englishFile);
  for (const auto& [id, value] : greek) {
    const std::size_t at = text.find("  " + id + " : \"");
    if (at == std::string::npos) return {};
    const std::size_t from = at + id.size() + 6, to = text.find('"', from);
    text.replace(from, to - from, value);
  }
  return text;
}

}  // namespace

// Greek texts are written in the Greek code page; the same bytes read under the Western one are
// Latin letters with accents. The program started in Greek draws the Greek letters, so its menu
// differs from the one drawn from the same file under English.
TEST_F(LanguageRestartEndToEndTest, GreekTextsAreDrawnWithGreekLetters) {
  ASSERT_TRUE(ok_) << "the device image could not be made";
  const fs::path res = image_ / "Storage" / "Velomar" / "res";
  const std::string greek = GreekMenuTexts(res / "gb" / "VMTexts.skn");
  ASSERT_FALSE(greek.empty());
  fs::create_directories(res / "gr");
  std::ofstream(res / "gr" / "VMTexts.skn", std::ios::binary) << greek;
  auto language = [&](std::uint32_t index) {
    return WriteImageSettings(image_, [index](SettingsStore& store) {
      return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), index);
    });
  };

  ASSERT_TRUE(language(16));
  ASSERT_EQ(Run("greek", Shot("greek-menu.png")), 0) << FileText(image_ / "greek.errors");
  EXPECT_EQ(LanguageRestartRegistryNumber(image_, u"LangID"), 16);
  fs::remove_all(res / "gr");
  std::ofstream(res / "gb" / "VMTexts.skn", std::ios::binary | std::ios::trunc) << greek;
  ASSERT_TRUE(language(1));
  ASSERT_EQ(Run("western", Shot("greek-bytes-western.png")), 0) << FileText(image_ / "western.errors");

  Picture greekMenu, western;
  ASSERT_TRUE(greekMenu.Read(shots_ / "greek-menu.png"));
  ASSERT_TRUE(western.Read(shots_ / "greek-bytes-western.png"));
  EXPECT_GT(greekMenu.Differences(western, 0, 0, 480, 272), 0) << "Greek letters, not Latin ones";
  const fs::path kept = BesideTestProgram("language-screens");
  fs::create_directories(kept);
  fs::copy_file(shots_ / "greek-menu.png", kept / "greek-menu.png", fs::copy_options::overwrite_existing);
}
