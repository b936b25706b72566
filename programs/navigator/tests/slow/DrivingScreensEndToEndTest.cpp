// What a driver reads while driving, through the whole program: VelomarApp headless at 480 x 272
// on a copy of the default device image with the compiled Neubrandenburg map, the car's NMEA log
// replayed along a route to its end. Between the fifth and the seventh minute the car drives the
// B 197 (the map holds its number and name as one text, "B197\AM BAHNHOF"): the map screen's road
// texts show a blank there, never the backslash. Then the turn-by-turn screen shows, between two
// turns, the next manoeuvre's arrow panel and the direction as an arrow icon, and the GPS screen's
// "Time" row reads the fix on the device's local clock while its "UTC" row keeps UTC. A car that
// stands at the start of its route reads the route's time and distance left.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

// The drive's first fix (the car standing) repeated for `seconds`, a fix a second: the RMC and GGA
// sentences with their times counted on and their checksums made anew.
std::string StandingLog(const std::string& drive, int seconds) {
  std::istringstream in(FileText(drive));
  std::string rmc, gga;
  for (std::string line; std::getline(in, line) && (rmc.empty() || gga.empty());) {
    if (line.rfind("$GPRMC,", 0) == 0 && rmc.empty()) rmc = line.substr(1, line.find('*') - 1);
    if (line.rfind("$GPGGA,", 0) == 0 && gga.empty()) gga = line.substr(1, line.find('*') - 1);
  }
  if (rmc.empty() || gga.empty()) return "";
  const int start = std::stoi(rmc.substr(7, 2)) * 3600 + std::stoi(rmc.substr(9, 2)) * 60 + std::stoi(rmc.substr(11, 2));
  std::ostringstream out;
  for (int i = 0; i < seconds; ++i) {
    const int t = start + i;
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d", t / 3600 % 24, t / 60 % 60, t % 60);
    for (std::string body : {rmc, gga}) {
      body.replace(6, 6, time);
      unsigned sum = 0;
      for (char c : body) sum ^= static_cast<unsigned char>(c);
      char tail[8];
      std::snprintf(tail, sizeof tail, "*%02X", sum);
      out << '$' << body << tail << "\r\n";
    }
  }
  return out.str();
}

// A car that stands where its route begins reads the route's whole time, not "0:00 h".
TEST_F(DrivingScreensEndToEndTest, StandingAtTheStartTheTimeLeftIsTheRoutes) {
  const std::string standing = StandingLog(drive_, 40);
  ASSERT_FALSE(standing.empty());
  const DriveRun run = Run(
      "standing",
      [&](const fs::path& root) {
        std::ofstream(root / "standing.nmea", std::ios::binary) << standing;
        std::ostringstream lines;
        lines << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << (root / "standing.nmea").string()
              << "\nwait 20000\nmapview " << (root / "map.txt").string() << "\nshot " << (root / "map.png").string()
              << "\nquit\n";
        return lines.str();
      },
      {"map"}, "480x272", {"map.txt"});
  ASSERT_EQ(run.code, 0) << run.errors;
  const std::vector<std::string> map = DrivingLines(run.files.at("map.txt"));
  ASSERT_EQ(map.size(), 1u);
  const std::string time = DrivingValue(map[0], "45");
  EXPECT_NE(time, "") << map[0];
  EXPECT_NE(time.rfind("0:00", 0), 0u) << map[0];
  EXPECT_NE(DrivingValue(map[0], "54"), "") << "the route's length: " << map[0];
}

}  // namespace
