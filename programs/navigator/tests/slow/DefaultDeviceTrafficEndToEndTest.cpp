// The traffic radio of the default device, as ./run.sh prepares the image (its FM receiver on COM1
// playing the image's scenario made from data/device/tmc.scn.in): VelomarApp headless at
// 480 x 272, the car standing on the road beside the A20, where the scenario's two messages lie.
// Both reach the traffic list and the map, and in half an hour on the radio the tuner stays on the
// station that carries them: it looks at the scenario's other station once each dwell limit of the
// station search (ten minutes) and comes back, instead of tuning between the two all the time.
// Pictures: build folder, default-device-traffic/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/tests/support/NmeaText.h"
#include "support/PreparedDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// An NMEA log (RMC and GGA each second) of a car standing for five minutes beside the A20 north of
// Neubrandenburg, between the two locations of the scenario's messages.
std::string StandingBesideTheA20() {
  const std::string where = "5335.8200,N,01322.4400,E";
  std::string log;
  for (int i = 0; i < 300; ++i) {
    const int t = 12 * 3600 + i;
    char time[24];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", t / 3600, t / 60 % 60, t % 60);
    log += Sentence("GPRMC," + std::string(time) + ",A," + where + ",0.00,90.0,010524,,,A");
    log += Sentence("GPGGA," + std::string(time) + "," + where + ",1,08,0.9,40.0,M,39.0,M,,");
  }
  return log;
}

std::size_t CountLines(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size()) {
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}

TEST(DefaultDeviceTrafficEndToEndTest, TheRadiosMessagesReachTheListAndTheMapAndTheTunerStaysOnTheirStation) {
  const fs::path image = fs::temp_directory_path() / ("velomar-default-traffic-" + std::to_string(getpid()));
  fs::remove_all(image);
  ASSERT_TRUE(PrepareDefaultDevice(image)) << FileText(image.string() + "-prepare.txt");
  std::ofstream(image / "standing.nmea") << StandingBesideTheA20();
  const fs::path readings = image / "readings.txt";
  const fs::path texts = image / "texts.txt";
  const auto shot = [&](const std::string& name) { return "shot " + (image / (name + ".png")).string() + "\n"; };
  const auto tap = [](int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1000\nidle\n"; };
  // The receiver hands its first batch on 64 s after it opened.
  std::string script = "wait 1\ndrive " + (image / "standing.nmea").string() + "\nwait 80000\nidle\ntmc " +
                       readings.string() + "\n";
  // At 480 x 272: the main menu's navigation button, the guidance strip's menu button and the
  // guidance menu's traffic button. Off a route the current country is not known, so the messages
  // come under their country's header row (24 high), and the list, 134 high, then holds that header
  // and the first three-line message (59 high, 2 between rows): the second would end at 146. The
  // first entry taken and the down key show the next.
  script += tap(200, 244) + tap(196, 192) + tap(180, 74) + "screentexts " + texts.string() + " list\n" +
            shot("list") + tap(240, 60) + "key down\nwait 500\nidle\nscreentexts " + texts.string() +
            " list-down\n" + shot("list-down");
  // The map's button and its zoom out, five times: 2 km across the A20.
  script += tap(280, 244);
  for (int i = 0; i < 5; ++i) script += tap(180, 191);
  script += shot("map");
  // Half an hour on the radio.
  script += "wait 1800000\nidle\ntmc " + readings.string() + "\nquit\n";
  fs::remove(image / "tmc.scn.log");
  std::ofstream(image / "run.script") << script;
  const int code = RunProgram({(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", image.string(),
                               "--screen", "480x272", "--headless", "--script", (image / "run.script").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vdevtraffic", "run")},
                              600, image / "errors.txt");
  const std::string errors = FileText(image / "errors.txt");
  const fs::path kept = BesideTestProgram("default-device-traffic");
  fs::create_directories(kept);
  for (const char* file : {"list.png", "list-down.png", "map.png", "texts.txt", "tmc.scn.log"}) {
    std::error_code failed;
    fs::copy_file(image / file, kept / file, fs::copy_options::overwrite_existing, failed);
  }
  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

  // Both messages are on the map's links: locations 1 and 2 of the map's TMC table, which the
  // image's scenario names.
  const std::vector<std::string> lines = FileLines(readings);
  ASSERT_EQ(lines.size(), 2u) << FileText(readings);
  for (const std::string& line : lines) {
    EXPECT_NE(line.find("open=1 found=1 "), std::string::npos) << line;
    EXPECT_NE(line.find(" locations=1:"), std::string::npos) << line;
    EXPECT_NE(line.find(",2:"), std::string::npos) << line;
  }
  // The list names the road, the section in the message's direction and the event of each; the
  // messages give no length of their stretch, and their rows end with the event.
  const std::string list = FileText(texts);
  EXPECT_NE(list.find("=\"A20^n^GLOCKSIN - LUISENHOF^n^Stationary traffic\"\n"), std::string::npos) << list;
  EXPECT_NE(list.find("=\"A20^n^LUISENHOF - GLOCKSIN^n^Road closed\"\n"), std::string::npos) << list;
  // The map shows their icons on the A20, as reviewed.
  EXPECT_EQ(CheckShotAgainstGolden(image / "map.png", "default-device-traffic-map-480x272.png", {}), "");

  // The first search, then out to the other station and back each ten minutes.
  const std::string tuner = FileText(image / "tmc.scn.log");
  EXPECT_EQ(CountLines(tuner, "ControlTuner 32 0"), 1u) << tuner;
  EXPECT_LE(CountLines(tuner, "ControlTuner "), 1u + 2u * 3u) << tuner;
  EXPECT_EQ(CountLines(tuner, "ReInit"), 0u) << tuner;
  std::error_code ignored;
  fs::remove_all(image, ignored);
  fs::remove(image.string() + "-prepare.txt", ignored);
}

}  // namespace
