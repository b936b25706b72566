// What a driver reads while driving, through the whole program: VelomarApp headless at 480 x 272
// on a copy of the default device image with the compiled Neubrandenburg map, the car's NMEA log
// replayed along a route to its end. Between the fifth and the seventh minute the car drives the
// B 197 (the map holds its number and name as one text, "B197\AM BAHNHOF"): the map screen's road
// texts show a blank there, never the backslash. Then the turn-by-turn screen shows, between two
// turns, the next manoeuvre's arrow panel and the direction as an arrow icon, and the GPS screen's
// "Time" row reads the fix on the device's local clock while its "UTC" row keeps UTC.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"

namespace {

namespace fs = std::filesystem;

struct DrivingScreensSettings {
  static constexpr char kName[] = "driving";
  static bool Write(SettingsAccess&) { return true; }
};

using DrivingScreensEndToEndTest = DriveImageTest<DrivingScreensSettings>;

std::vector<std::string> DrivingLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(FileText(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text after `name="` up to the next quote; "-" when the element is hidden.
std::string DrivingValue(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  std::size_t from = at + name.size() + 2;
  if (from < line.size() && line[from] == '"') {
    const std::size_t end = line.find('"', from + 1);
    return line.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
  }
  const std::size_t end = line.find(' ', from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

TEST_F(DrivingScreensEndToEndTest, RoadNamesDirectionPanelAndClockReadAsADriverExpects) {
  const DriveRun run = Run(
      "driving",
      [&](const fs::path& root) {
        std::ostringstream lines;
        // The main menu's map button (280, 244) and navigation button (200, 244); the strip's GPS
        // button (274, 192).
        lines << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive_ << "\nwait 280000\n";
        for (int i = 0; i < 60; ++i) lines << "wait 2000\nmapview " << (root / "map.txt").string() << "\n";
        lines << "shot " << (root / "map.png").string() << "\n"
              << "tap 200 244\nwait 1500\nelements " << (root / "screens.txt").string()
              << " TurnByTurnArea 10286 48 46 49 50\n"
              << "shot " << (root / "turns.png").string() << "\n"
              << "tap 274 192\nwait 1500\nelements " << (root / "screens.txt").string() << " GPSView 110 10176\n"
              << "shot " << (root / "gps.png").string() << "\nquit\n";
        return lines.str();
      },
      {"map", "turns", "gps"}, "480x272", {"map.txt", "screens.txt"});
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;

  // The road texts over the map (49 the road driven, 50 the next one).
  const std::vector<std::string> map = DrivingLines(run.files.at("map.txt"));
  ASSERT_EQ(map.size(), 60u);
  int numbered = 0;
  for (const std::string& line : map) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find('\\'), std::string::npos) << "a raw separator on the map screen";
    if (DrivingValue(line, "49").rfind("B197 ", 0) == 0) ++numbered;
  }
  EXPECT_GT(numbered, 10) << "the B 197's number and name were never shown";

  const std::vector<std::string> screens = DrivingLines(run.files.at("screens.txt"));
  ASSERT_EQ(screens.size(), 2u);
  // Between two turns: the panel with the next manoeuvre's arrow, and the direction as an icon.
  EXPECT_NE(DrivingValue(screens[0], "10286"), "-") << screens[0];
  EXPECT_NE(DrivingValue(screens[0], "48"), "-") << screens[0];
  // The direction is an arrow beside the travel time's rule, not a bare "<" or ">": its 20 x 20
  // tile holds a filled arrow of some 70 ink pixels, where a character has some 20.
  Picture turns;
  ASSERT_TRUE(turns.Read(run.shots.at("turns")));
  EXPECT_GT(turns.CountColour(Colour565::Reduce(30, 36, 46), 348, 144, 20, 20), 50);
  // The fix's UTC and the local clock of the device's zone.
  const std::string utc = DrivingValue(screens[1], "110");
  const std::string local = DrivingValue(screens[1], "10176");
  ASSERT_EQ(utc.size(), 8u) << screens[1];
  ASSERT_EQ(local.size(), 8u) << screens[1];
  EXPECT_NE(local, utc) << "the time row shows UTC";
  EXPECT_EQ(local.substr(2), utc.substr(2)) << "a zone of whole hours";
}

}  // namespace
