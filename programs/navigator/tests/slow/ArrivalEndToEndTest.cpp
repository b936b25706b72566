// What the screens say after the arrival, through the whole program: VelomarApp headless at
// 480 x 272 on a copy of the default device image with the compiled Neubrandenburg map, guided to
// a point of the car's recorded drive by a drive cut from it that stands half a minute at the
// destination and then drives on for kilometres, the map or the turn-by-turn screen shown. On the
// way a few fixes jump off the road, as a receiver's do between houses, so that the guidance counts
// the car off its route for a moment. Each second the script reads the guidance (with the car's
// position) and the screen's texts.
// - While the car is at the destination, the map's road box says it has arrived.
// - Once the car has driven away, neither screen shows the arrival message any more (the map's
//   road box kept it for minutes), nor a distance of "0 m", nor any distance: without a route
//   there is none (the turn-by-turn screen kept the distance to the route of that moment off it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "support/DriveImageTest.h"
#include "support/ElementReadings.h"
#include "support/StandingNmea.h"

namespace {

namespace fs = std::filesystem;

struct ArrivalSettings {
  static constexpr char kName[] = "arrival";
  static bool Write(SettingsAccess&) { return true; }
};

using ArrivalEndToEndTest = DriveImageTest<ArrivalSettings>;

// The destination: a point of the recorded drive on the B104, which the drive passes at speed.
constexpr double kDestinationLatitude = 53.55718, kDestinationLongitude = 13.23542;
// The guidance's arrival radius; and a distance from the destination at which the car has surely
// driven away from wherever within that radius it arrived.
constexpr double kArrivalMetres = 40, kAwayMetres = 150;
constexpr char kArrivalMessage[] = "You have reached your destination.";

struct ArrivalFix {
  double latitude = 0, longitude = 0, knots = 0, course = 0;
};

double ArrivalMetresBetween(double latitudeA, double longitudeA, double latitudeB, double longitudeB) {
  return GeoCoord(latitudeA, longitudeA).GreatCircleDistanceCm(GeoCoord(latitudeB, longitudeB)) / 100.0;
}

// "5333.4650" (degrees, then minutes) as degrees.
double ArrivalDegrees(const std::string& text, int width) {
  return std::atof(text.substr(0, static_cast<std::size_t>(width)).c_str()) +
         std::atof(text.substr(static_cast<std::size_t>(width)).c_str()) / 60;
}

// The valid RMC fixes of an NMEA log.
std::vector<ArrivalFix> ArrivalFixesOf(const std::string& log) {
  std::vector<ArrivalFix> fixes;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("$GPRMC,", 0) != 0) continue;
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string field; std::getline(words, field, ',');) fields.push_back(field);
    if (fields.size() < 9 || fields[2] != "A") continue;
    fixes.push_back({ArrivalDegrees(fields[3], 2), ArrivalDegrees(fields[5], 3), std::atof(fields[7].c_str()),
                     std::atof(fields[8].c_str())});
  }
  return fixes;
}

// The drive of the test, a fix a second from noon on: ten seconds standing at the start, the
// recorded drive from a minute and a half before the destination to it (with four fixes half a
// minute into it 65 m off the road, and one 10 m off), half a minute standing there, then the
// recorded drive on for five minutes.
std::string ArrivalDrive(const std::vector<ArrivalFix>& recorded) {
  std::size_t nearest = 0;
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    if (ArrivalMetresBetween(recorded[i].latitude, recorded[i].longitude, kDestinationLatitude, kDestinationLongitude) <
        ArrivalMetresBetween(recorded[nearest].latitude, recorded[nearest].longitude, kDestinationLatitude,
                             kDestinationLongitude)) {
      nearest = i;
    }
  }
  const std::size_t first = nearest > 90 ? nearest - 90 : 0;
  const std::size_t last = std::min(recorded.size() - 1, nearest + 300);
  std::vector<ArrivalFix> fixes(10, ArrivalFix{recorded[first].latitude, recorded[first].longitude, 0,
                                               recorded[first].course});
  for (std::size_t i = first; i <= nearest; ++i) {
    ArrivalFix fix = recorded[i];
    const std::size_t k = i - first;
    if (k >= 30 && k < 35) fix.latitude += k < 34 ? 0.0006 : 0.00009;
    fixes.push_back(fix);
  }
  for (int i = 0; i < 30; ++i) fixes.push_back({recorded[nearest].latitude, recorded[nearest].longitude, 0, recorded[nearest].course});
  for (std::size_t i = nearest + 1; i <= last; ++i) fixes.push_back(recorded[i]);
  std::string log;
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    log += NmeaFix(static_cast<int>(i), fixes[i].latitude, fixes[i].longitude, fixes[i].knots, fixes[i].course);
  }
  return log;
}

// One second of the drive: whether the destination counts as reached, how far the car is from it,
// and the screen's texts.
struct ArrivalReading {
  bool arrived = false;
  double metres = 0;
  std::string screen;
};

struct ArrivalScreen {
  const char* name;
  const char* form;
  std::vector<int> ids;    // the texts read
  int distance;            // the distance to the next manoeuvre or to the route
  const char* show;        // the script lines that open the screen
  bool keepsTheArrival;    // shows the arrival message while the car is at the destination
};

TEST_F(ArrivalEndToEndTest, TheArrivalShowsAtTheDestinationAndNothingStaleOnceTheCarDrivesOn) {
  const std::vector<ArrivalFix> recorded = ArrivalFixesOf(FileText(drive_));
  ASSERT_GT(recorded.size(), 1500u);
  const ArrivalScreen screens[] = {
      // The map's road box, distances, times and road texts.
      {"map", "MapViewArea", {44, 45, 49, 50, 54, 55, 56}, 44, "", true},
      // The turn-by-turn screen's distance (number and unit), roads, remaining distance and times.
      {"turns", "TurnByTurnArea", {41, 53, 49, 50, 44, 45, 55}, 41, "wait 5000\ntap 200 244\nwait 1500\n", false},
  };
  for (const ArrivalScreen& screen : screens) {
    SCOPED_TRACE(screen.name);
    const DriveRun run = Run(
        std::string("arrival-") + screen.name,
        [&](const fs::path& root) {
          std::ofstream(root / "arrival.nmea") << ArrivalDrive(recorded);
          std::ostringstream lines;
          // The main menu's map button (280, 244); on the map, the navigation button (200, 244).
          lines << "wait 1\nwait 2000\ntap 280 244\ndrive " << (root / "arrival.nmea").string() << "\nwait 2000\nroute "
                << kDestinationLatitude << " " << kDestinationLongitude << "\n"
                << screen.show;
          for (int i = 0; i < 460; ++i) {
            lines << "wait 1000\nguidance " << (root / "guidance.txt").string() << "\nelements "
                  << (root / "screen.txt").string() << " " << screen.form;
            for (int id : screen.ids) lines << " " << id;
            lines << "\n";
            if (i == 115) lines << "shot " << (root / "arrived.png").string() << "\n";
          }
          lines << "shot " << (root / "away.png").string() << "\nquit\n";
          return lines.str();
        },
        {"arrived", "away"}, "480x272", {"guidance.txt", "screen.txt"});
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::vector<std::string> guidance = FileLines(run.files.at("guidance.txt"));
    const std::vector<std::string> shown = FileLines(run.files.at("screen.txt"));
    ASSERT_EQ(guidance.size(), shown.size());
    std::vector<ArrivalReading> readings;
    for (std::size_t i = 0; i < guidance.size(); ++i) {
      ArrivalReading reading;
      reading.arrived = guidance[i].find(" arrived=1") != std::string::npos;
      const std::size_t at = guidance[i].find(" position=");
      ASSERT_NE(at, std::string::npos) << guidance[i];
      double latitude = 0, longitude = 0;
      ASSERT_EQ(std::sscanf(guidance[i].c_str() + at, " position=%lf,%lf", &latitude, &longitude), 2) << guidance[i];
      reading.metres = ArrivalMetresBetween(latitude, longitude, kDestinationLatitude, kDestinationLongitude);
      reading.screen = shown[i];
      readings.push_back(reading);
    }
    std::size_t arrival = 0;
    while (arrival < readings.size() && !readings[arrival].arrived) ++arrival;
    ASSERT_LT(arrival, readings.size()) << "the destination was never reached";

    int there = 0, away = 0;
    for (std::size_t i = arrival; i < readings.size(); ++i) {
      const ArrivalReading& reading = readings[i];
      SCOPED_TRACE(std::to_string(static_cast<int>(reading.metres)) + " m from the destination: " + reading.screen);
      if (reading.metres < kArrivalMetres) {
        ++there;
        if (screen.keepsTheArrival) {
          EXPECT_EQ(ElementReading(reading.screen, 56), kArrivalMessage);
        }
      } else if (reading.metres > kAwayMetres) {
        ++away;
        for (int id : screen.ids) {
          const std::string text = ElementReading(reading.screen, id);
          EXPECT_NE(text, kArrivalMessage) << "element " << id;
          EXPECT_NE(text, "0 m") << "element " << id;
        }
        EXPECT_FALSE(ElementReading(reading.screen, 41) == "0" && ElementReading(reading.screen, 53) == "m") << "0 m";
        const std::string distance = ElementReading(reading.screen, screen.distance);
        EXPECT_TRUE(distance.empty() || distance == "-") << "a distance without a route: " << distance;
      }
    }
    EXPECT_GT(there, 20) << "the car hardly stood at the destination";
    EXPECT_GT(away, 150) << "the car hardly drove on";
  }
}

}  // namespace
