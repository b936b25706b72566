// Guidance keeps up with the car through every manoeuvre in the whole program, with its threads,
// beside the device's audio manager as ./run.sh starts it: drives made by the drive maker along the
// routes the engine calculates (the two on which guidance once stuck at a manoeuvre "in 0 m", and a
// longer one across the town, like the one that stuck only in the window) are played into VelomarApp, whose guidance is read after every fix
// and held against the truth of the drive (tools/drivelog/DriveCheck.h): each manoeuvre passed is
// left behind, the road shown is the road driven, the distance to the next manoeuvre does not grow
// and the destination is reached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/AudioManagerProcess.h"
#include "support/TownImage.h"
#include "tools/drivelog/DriveCheck.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"

namespace {

namespace fs = std::filesystem;

constexpr char kGuidanceSuite[] = "vgdrives";

struct MadeDrive {
  const char* name;
  GeoCoord from;
  GeoCoord to;
  double noiseMetres;
};

const MadeDrive kMadeDrives[] = {
    {"forsthaus", GeoCoord(53.55181, 13.27657), GeoCoord(53.55443, 13.29216), 3.0},
    {"straussstrasse", GeoCoord(53.5600, 13.2700), GeoCoord(53.56438, 13.26563), 3.0},
    {"walter-karbe-weg", GeoCoord(53.55181, 13.27657), GeoCoord(53.5611, 13.2243), 5.0},
};

// The value after `key=` in a guidance line ("" when missing; a quoted value without its quotes).
std::string Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return std::string();
  std::size_t from = at + key.size() + 2;
  if (from < line.size() && line[from] == '"') {
    const std::size_t end = line.find('"', from + 1);
    return line.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
  }
  const std::size_t end = line.find(' ', from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

int Number(const std::string& text, int missing = -1) {
  if (text.empty() || text == "-") return missing;
  return std::atoi(text.c_str());
}

// The guidance lines as the drive session's steps, one per fix of the drive: the state of the last
// reading made at or before the fix's time of day.
std::vector<DriveStep> StepsOf(const std::vector<std::string>& lines, const DriveTrack& track) {
  std::vector<DriveStep> steps(track.fixes.size());
  std::size_t next = 0;
  DriveStep last;
  for (std::size_t i = 0; i < track.fixes.size(); ++i) {
    const std::int64_t due = track.fixes[i].timeMs % (24LL * 3600 * 1000);
    for (; next < lines.size(); ++next) {
      const std::string& line = lines[next];
      int h = 0, m = 0, s = 0;
      if (std::sscanf(line.c_str(), "utc=%*d-%*d-%*d %d:%d:%d", &h, &m, &s) != 3) continue;
      if ((h * 3600LL + m * 60LL + s) * 1000 > due) break;
      last.followState = Number(Field(line, "follow"), 0);
      last.routeId = Number(Field(line, "route"), 0);
      last.manoeuvreIndex = Number(Field(line, "manoeuvre-index"));
      last.manoeuvreDistance = Number(Field(line, "manoeuvre"));
      last.manoeuvreMetres = last.manoeuvreDistance;
      last.road = Field(line, "road");
      last.nextRoad = Field(line, "next-street");
      last.destinationReached = Field(line, "arrived") == "1";
    }
    steps[i] = last;
    steps[i].index = i;
    steps[i].timeMs = track.fixes[i].timeMs;
    steps[i].position = track.fixes[i].position;
    steps[i].speedKmh = track.fixes[i].speedKmh;
  }
  return steps;
}

std::string FiguresText(const DriveCheckFigures& figures) {
  std::ostringstream text;
  text << figures;
  return text.str();
}

// The manoeuvres the readings showed as the next one.
std::vector<DriveManoeuvre> ManoeuvresOf(const std::vector<DriveStep>& steps) {
  std::vector<DriveManoeuvre> seen;
  for (const DriveStep& s : steps) {
    if (s.followState != 1 || s.manoeuvreIndex < 0) continue;
    bool known = false;
    for (const DriveManoeuvre& m : seen) known = known || (m.routeId == s.routeId && m.segment == s.manoeuvreIndex);
    if (known) continue;
    DriveManoeuvre m;
    m.routeId = s.routeId;
    m.segment = s.manoeuvreIndex;
    m.firstSeen = s.index;
    seen.push_back(m);
  }
  return seen;
}

class GuidanceDrivesEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("gdrives"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(image_->Ready()); }

  static inline TownImage* image_ = nullptr;
};

TEST_F(GuidanceDrivesEndToEndTest, GuidanceFollowsEveryManoeuvreInTheProgramBesideTheAudioManager) {
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(image_->Map().path)) << planner.Error();
  DriveCheckFigures total;
  for (const MadeDrive& drive : kMadeDrives) {
    SCOPED_TRACE(drive.name);
    std::vector<DrivePathPoint> path;
    std::vector<DriveRoute> routes;
    ASSERT_TRUE(planner.Plan(drive.from, drive.to, DrivePlanOptions(), path, &routes)) << planner.Error();
    DriveMakerOptions options;
    options.noiseMetres = drive.noiseMetres;
    DriveTrack track;
    std::vector<DriveTruth> truth;
    ASSERT_TRUE(DriveMaker::Make(path, options, track, &truth));
    const fs::path nmea = BesideTestProgram(std::string("gdrives-") + drive.name + ".nmea");
    {
      std::ofstream out(nmea, std::ios::binary);
      track.WriteNmea(out);
    }
    const std::int64_t seconds = (track.fixes.back().timeMs - track.fixes.front().timeMs) / 1000 + 1;

    // The audio manager as ./run.sh starts it: in the device's namespace, before the navigator.
    AudioManagerProcess manager;
    ASSERT_TRUE(manager.Start({"--namespace", std::string(kGuidanceSuite) + "-" + std::to_string(getpid()) + "-" +
                                                  drive.name + "-manager"}));
    std::vector<std::string> lines;
    const auto script = [&](const fs::path& root) {
      std::ostringstream text;
      char to[64];
      std::snprintf(to, sizeof to, "%.6f %.6f", drive.to.latitude, drive.to.longitude);
      text << "wait 1\nwait 2000\nroute " << to << "\ndrive " << nmea.string() << "\n";
      for (std::int64_t s = 0; s < seconds; ++s) text << "wait 1000\nguidance " << (root / "guidance.txt").string() << "\n";
      text << "quit\n";
      return text.str();
    };
    const ImageRun run = RunOnImageCopy(image_->Path(), drive.name, script, {"480x272", kGuidanceSuite, 900},
                                        [&](const fs::path& root) {
                                          lines = FileLines(root / "guidance.txt");
                                          KeepBesideTestProgram(root / "guidance.txt",
                                                                std::string("gdrives-") + drive.name + ".guidance.txt");
                                        });
    manager.Stop();
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectNoSanitizerReports(run.errors);
    ASSERT_FALSE(lines.empty());

    std::vector<std::string> faults;
    const std::vector<DriveStep> steps = StepsOf(lines, track);
    const DriveCheckFigures figures =
        DriveCheck::Check(routes[0], truth, steps, nullptr, ManoeuvresOf(steps), drive.noiseMetres, faults);
    std::string text;
    for (const std::string& f : faults) text += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << drive.name << ":\n" << text;
    std::printf("%s: %s\n", drive.name, FiguresText(figures).c_str());
    total.Add(figures);
  }
  std::printf("in the program: %s\n", FiguresText(total).c_str());
}

}  // namespace
