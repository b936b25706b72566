// The RDS-TMC settings screen through the whole program: VelomarApp headless at 480 x 272 on the
// default device image with the compiled Neubrandenburg map, on a device that carries our receiver
// library playing a scenario (a station found, its name, new health values, the station lost).
// The settings start page's RDS-TMC tile opens the screen: it shows the station's name and follows
// the reception and signal icons, blanks the name when the station is lost, and a reopened screen
// shows what the receiver last reported. Choosing another port in the port list and confirming it
// reopens the receiver on that port, as the library records; the settings file holds the port.
// The shots match their reviewed images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The default skin at 480 x 272: the RDS-TMC tile of the settings start page, the screen's port
// button, the port list's second row (COM 5: the list shows its last rows, where "Simulation" is
// selected) and its confirm button.
constexpr int kRtTileX = 416, kRtTileY = 43;
constexpr int kRtPortX = 397, kRtPortY = 142;
constexpr int kRtCom5X = 100, kRtCom5Y = 68;
constexpr int kRtUseX = 406, kRtUseY = 60;

TEST(RdsTmcScreenEndToEndTest, TheScreenFollowsTheReceiverAndAnotherPortReopensIt) {
  const fs::path image = fs::temp_directory_path() / ("velomar-rdstmc-screen-" + std::to_string(getpid()));
  fs::remove_all(image);
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  ASSERT_TRUE(WriteImageSettings(image, [](SettingsStore& store) {
    return SettingsStoreAccess(&store).WriteString(u"CommonSettings", u"RdsTmcPort", u"simulation");
  }));
  std::ofstream(image / ".device") << "libraries = gpstmc.dll\ngpstmc scenario = tmc.scn\n";
  // The receiver opens with the program; the health values change after 14 s and the station goes
  // after 24 s (the script looks in between, its steps taking their time besides the waits).
  std::ofstream(image / "tmc.scn") << "station 1012 4 5 NDR 2\nwait 500\nready\nwait 13500\nhealth 2 9\n"
                                      "wait 10000\nlost\n";
  const fs::path readings = image / "screen.txt";
  const auto look = [&](const std::string& shot) {
    return "elements " + readings.string() + " SelectRdsTmc 10161 10164 10222\nshot " + (image / shot).string() + "\n";
  };
  const auto tap = [](int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; };
  const std::string script = "wait 1\nwait 6000\nidle\nkey hk4\nidle\n" + tap(kRtTileX, kRtTileY) + "wait 2500\n" +
                             look("station.png") + "wait 12000\n" + look("health.png") + "wait 12000\n" +
                             look("lost.png") + tap(kRtPortX, kRtPortY) + "shot " + (image / "ports.png").string() +
                             "\n" + tap(kRtCom5X, kRtCom5Y) +
                             tap(kRtUseX, kRtUseY) + "wait 1000\n" + look("reopened.png");
  fs::remove(image / "tmc.scn.log");
  std::ofstream(image / "script.txt") << script;
  const int code = RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", image.string(),
                               "--screen", "480x272", "--headless", "--script", (image / "script.txt").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vrdstmc", "screen")},
                              240, image / "errors.txt");
  const std::string errors = FileText(image / "errors.txt");
  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  const std::vector<std::string> lines = FileLines(readings);
  ASSERT_EQ(lines.size(), 4u) << FileText(readings) << errors;
  // The station's name with its frequency; reception 4 of 5, signal 50 → state 3 of 6.
  EXPECT_EQ(lines[0], "form=SelectRdsTmc 10161=\"NDR 2^n^101.20 MHz\" 10164=4 10222=3");
  // Health 2 and 90: reception 2, signal state 5.
  EXPECT_EQ(lines[1], "form=SelectRdsTmc 10161=\"NDR 2^n^101.20 MHz\" 10164=2 10222=5");
  // Lost: no name, and the receiver reports no reception from then on.
  EXPECT_EQ(lines[2].find("form=SelectRdsTmc 10161=\" "), 0u) << lines[2];
  EXPECT_NE(lines[2].find("10164=0 10222=0"), std::string::npos) << lines[2];
  // Confirming COM 5 stored it and reopened the receiver there (the library knows no receiver on a
  // serial port), and the RDS-TMC screen is back with what the receiver reported last.
  EXPECT_EQ(lines[3], lines[2]);
  const std::string library = FileText(image / "tmc.scn.log");
  const std::size_t first = library.find("InitV4 0 38400 0x21800");
  ASSERT_NE(first, std::string::npos) << library;
  const std::size_t uninit = library.find("Uninit", first);
  ASSERT_NE(uninit, std::string::npos) << library;
  EXPECT_NE(library.find("InitV4 5 38400 0x21800", uninit), std::string::npos) << library;
  EXPECT_NE(ImageSettingsText(image).find("\"RdsTmcPort\"=\"com5\""), std::string::npos) << ImageSettingsText(image);

  for (const char* shot : {"station", "health", "lost", "ports"}) {
    EXPECT_EQ(CheckShotAgainstGolden(image / (std::string(shot) + ".png"),
                                     std::string("rds-tmc-") + shot + "-480x272.png", {}),
              "")
        << shot;
  }
  const fs::path kept = BesideTestProgram("rds-tmc-screen");
  fs::create_directories(kept);
  for (const char* file : {"station.png", "health.png", "lost.png", "ports.png", "reopened.png"}) {
    fs::copy_file(image / file, kept / file, fs::copy_options::overwrite_existing);
  }
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

// Where the taps go at one screen size: the RDS-TMC tile of the settings start page and the
// screen's port button (each a tile's centre).
struct RdsTmcScreenSize {
  const char* screen;
  int tileX, tileY;
  int portX, portY;
};
const RdsTmcScreenSize kRdsTmcScreenSizes[] = {
    {"480x272", kRtTileX, kRtTileY, kRtPortX, kRtPortY}, {"320x240", 56, 72, 271, 122}, {"240x320", 178, 81, 176, 195}};

TEST(RdsTmcScreenEndToEndTest, TheScreensAtEverySizeInEnglishAndGerman) {
  const fs::path image = fs::temp_directory_path() / ("velomar-rdstmc-sizes-" + std::to_string(getpid()));
  fs::remove_all(image);
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  std::ofstream(image / ".device") << "libraries = gpstmc.dll\ngpstmc scenario = tmc.scn\n";
  std::ofstream(image / "tmc.scn") << "station 1012 4 5 NDR 2\nwait 500\nready\n";
  const fs::path kept = BesideTestProgram("rds-tmc-screen");
  fs::create_directories(kept);
  for (const RdsTmcScreenSize& size : kRdsTmcScreenSizes) {
    for (const auto& [language, languageId] : {std::pair{"gb", 1u}, {"de", 3u}}) {
      const std::string name = std::string(size.screen) + "-" + language;
      SCOPED_TRACE(name);
      const fs::path root = image.string() + "-" + name;
      fs::remove_all(root);
      fs::copy(image, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      const std::uint32_t id = languageId;
      ASSERT_TRUE(WriteImageSettings(root, [id](SettingsStore& store) {
        SettingsStoreAccess settings(&store);
        return settings.WriteString(u"CommonSettings", u"RdsTmcPort", u"simulation") &&
               settings.WriteDword(u"CommonSettings", u"LangID", id);
      }));
      const std::string screenShot = "rds-tmc-" + name + ".png";
      const std::string portShot = "rds-tmc-ports-" + name + ".png";
      std::ofstream(root / "run.script") << "wait 1\nwait 4000\nidle\nkey hk4\nidle\ntap " << size.tileX << " "
                                         << size.tileY << "\nidle\nwait 2500\nidle\nshot " << (root / screenShot).string()
                                         << "\ntap " << size.portX << " " << size.portY << "\nidle\nshot "
                                         << (root / portShot).string() << "\nquit\n";
      const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                                   "--screen", size.screen, "--headless", "--script", (root / "run.script").string()},
                                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vrdstmcsz", name)},
                                  240, root / "errors.txt");
      const std::string errors = FileText(root / "errors.txt");
      EXPECT_EQ(code, 0) << errors;
      EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
      for (const std::string& shot : {screenShot, portShot}) {
        ASSERT_TRUE(fs::exists(root / shot)) << shot;
        fs::copy_file(root / shot, kept / shot, fs::copy_options::overwrite_existing);
      }
      EXPECT_EQ(CheckShotAgainstGolden(root / screenShot, screenShot, {}), "");
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
  }
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

}  // namespace
