// Guidance keeps up with the car through every manoeuvre in the whole program, with its threads,
// beside the device's audio manager as ./run.sh starts it: drives made by the drive maker along the
// routes the engine calculates (the two on which guidance once stuck at a manoeuvre "in 0 m", and a
// longer one across the town, like the one that stuck only in the window) are played into
// VelomarApp, whose guidance is read every second and held against the truth of the drive
// (tools/drivelog/DriveCheck.h) with the notices it posted for the voice: each manoeuvre passed is
// left behind and announced onto its road, the road shown is the road driven, the distance to the
// next manoeuvre does not grow and the destination is reached after the last turn; every
// announcement is played after the audio manager gave the navigator the focus. The drives run
// headless on the test clock, and the two stuck ones in a real window on a virtual X server, on the
// real clock, where one drive stuck that never did headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/AudioManagerProcess.h"
#include "support/GuidanceReadings.h"
#include "support/TownImage.h"
#include "support/VirtualScreen.h"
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
// The drives that stuck, in a real window: each a test of its own, as it takes as long as it drives.
const MadeDrive* const kWindowDrives[] = {&kMadeDrives[0], &kMadeDrives[1]};

std::string FiguresText(const DriveCheckFigures& figures) {
  std::ostringstream text;
  text << figures;
  return text.str();
}

// The manoeuvres the readings showed as the next one. The destination ahead is none: the readings
// give its segment, the route's last one, as the next one (shown as "follow the road" until it is
// reached).
std::vector<DriveManoeuvre> ManoeuvresOf(const std::vector<DriveStep>& steps, const DriveRoute& route) {
  std::vector<DriveManoeuvre> seen;
  for (const DriveStep& s : steps) {
    if (s.followState != 1 || s.manoeuvreIndex < 0 || IsDestinationAhead(s, route)) continue;
    bool known = false;
    for (const DriveManoeuvre& m : seen) known = known || (m.routeId == s.routeId && m.segment == s.manoeuvreIndex);
    if (known) continue;
    DriveManoeuvre m;
    m.routeId = s.routeId;
    m.segment = s.manoeuvreIndex;
    m.family = s.manoeuvreFamily;
    m.exit = s.manoeuvreExit;
    m.firstSeen = s.index;
    seen.push_back(m);
  }
  return seen;
}

// Plays the drive into the program (headless, or in a window on `display`) beside the device's
// audio manager and checks what its guidance showed; the drive's figures are added to total.
void DriveInProgram(const std::filesystem::path& image, const std::string& mapFile, const MadeDrive& drive,
                    const std::string& display, DriveCheckFigures& total) {
  const bool windowed = !display.empty();
  const std::string run = std::string(drive.name) + (windowed ? "-window" : "");
  SCOPED_TRACE(run);
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(mapFile)) << planner.Error();
  std::vector<DrivePathPoint> path;
  std::vector<DriveRoute> routes;
  ASSERT_TRUE(planner.Plan(drive.from, drive.to, DrivePlanOptions(), path, &routes)) << planner.Error();
  DriveMakerOptions options;
  options.noiseMetres = drive.noiseMetres;
  DriveTrack track;
  std::vector<DriveTruth> truth;
  ASSERT_TRUE(DriveMaker::Make(path, options, track, &truth));
  const fs::path nmea = BesideTestProgram("gdrives-" + run + ".nmea");
  {
    std::ofstream out(nmea, std::ios::binary);
    track.WriteNmea(out);
  }
  const std::int64_t seconds = (track.fixes.back().timeMs - track.fixes.front().timeMs) / 1000 + 1;

  // The audio manager as ./run.sh starts it: in the device's namespace, before the navigator.
  const std::string device = DeviceNamespace(kGuidanceSuite, run);
  AudioManagerProcess manager;
  ASSERT_TRUE(manager.Start({"--namespace", device.substr(device.find('=') + 1)}));
  std::vector<std::string> lines;
  std::vector<std::string> noticeLines;
  std::vector<std::string> sound;
  // In a window a picture every half minute shows what the driver saw; they are kept with the
  // readings beside the test program.
  const fs::path kept = BesideTestProgram("gdrives-" + run);
  fs::remove_all(kept);
  fs::create_directories(kept);
  const auto script = [&](const fs::path& root) {
    std::ostringstream text;
    char to[64];
    std::snprintf(to, sizeof to, "%.6f %.6f", drive.to.latitude, drive.to.longitude);
    text << "wait 1\nwait 2000\nnotices " << (root / "notices.txt").string() << "\nroute " << to << "\ndrive "
         << nmea.string() << "\n";
    // On the real clock the readings run a little behind the fixes: some more of them in a window.
    for (std::int64_t s = 0; s < seconds + (windowed ? 30 : 0); ++s) {
      text << "wait 1000\nguidance " << (root / "guidance.txt").string() << "\n";
      if (windowed && s % 30 == 15) text << "shot " << (root / "shots" / (std::to_string(s) + ".png")).string() << "\n";
    }
    text << "quit\n";
    return text.str();
  };
  const auto prepare = [&](const fs::path& root) {
    fs::create_directories(root / "shots");
    // In a window the sound goes to the device's sound file as it does headless.
    if (windowed) std::ofstream(root / ".device", std::ios::app) << "\nwave out = file\n";
  };
  const auto keep = [&](const fs::path& root) {
    lines = FileLines(root / "guidance.txt");
    noticeLines = FileLines(root / "notices.txt");
    sound = FileLines(root / "sound.log");
    std::error_code ignored;
    fs::copy(root / "shots", kept, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ignored);
    fs::copy_file(root / "guidance.txt", kept / "guidance.txt", fs::copy_options::overwrite_existing, ignored);
  };
  const int limit = static_cast<int>(windowed ? seconds + 180 : 900);
  const ImageRun done = RunOnImageCopy(image, run, script, {"480x272", kGuidanceSuite, limit}, keep, prepare, display);
  manager.Stop();
  ASSERT_EQ(done.code, 0) << done.errors;
  ExpectNoSanitizerReports(done.errors);
  ASSERT_FALSE(lines.empty());

  std::vector<std::string> faults;
  const std::vector<DriveStep> steps = GuidanceSteps(lines, track);
  const std::vector<DriveNotice> notices = GuidanceNotices(noticeLines, track, track.fixes.size());
  const DriveCheckFigures figures =
      DriveCheck::Check(routes[0], truth, steps, &notices, ManoeuvresOf(steps, routes[0]), drive.noiseMetres, faults);
  std::string text;
  for (const std::string& f : faults) text += "  " + f + "\n";
  EXPECT_TRUE(faults.empty()) << run << ":\n" << text;
  // Announcements were heard, each after the audio manager gave the navigator the focus.
  std::size_t played = 0;
  for (const std::string& line : sound) played += line.rfind("run ", 0) == 0 ? 1 : 0;
  EXPECT_GE(played, static_cast<std::size_t>(figures.manoeuvres) / 2);
  EXPECT_EQ(manager.LinesStartingWith("focus 2").size(), played);
  std::printf("%s: %s; %zu announcements heard, %zu focus grants\n", run.c_str(), FiguresText(figures).c_str(), played,
              manager.LinesStartingWith("focus 2").size());
  total.Add(figures);
}

class GuidanceDrivesEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = new TownImage("gdrives");
    // The skin's British voice speaks the phrase generator's recordings: each announcement is
    // heard in the device's sound log.
    const fs::path program = image_->Path() / "Storage" / "Velomar";
    voiced_ = fs::exists(program) &&
              RunProgram({VOICEGEN_PATH, (program / "res").string(), std::string(VELOMAR_SOURCE_DIR) + "/data/voice/gb.tsv"},
                         {}, 120) == 0;
  }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(image_->Ready());
    ASSERT_TRUE(voiced_) << "the phrase generator failed";
  }

  static inline TownImage* image_ = nullptr;
  static inline bool voiced_ = false;
};

TEST_F(GuidanceDrivesEndToEndTest, GuidanceFollowsEveryManoeuvreInTheProgramBesideTheAudioManager) {
  DriveCheckFigures total;
  for (const MadeDrive& drive : kMadeDrives) DriveInProgram(image_->Path(), image_->Map().path, drive, "", total);
  std::printf("in the program: %s\n", FiguresText(total).c_str());
}

class GuidanceDrivesInAWindow : public GuidanceDrivesEndToEndTest, public ::testing::WithParamInterface<int> {};

TEST_P(GuidanceDrivesInAWindow, GuidanceFollowsEveryManoeuvreInAWindowBesideTheAudioManager) {
  VirtualScreen screen;
  if (screen.Display().empty()) GTEST_SKIP() << "no Xvfb here";
  DriveCheckFigures total;
  DriveInProgram(image_->Path(), image_->Map().path, *kWindowDrives[GetParam()], screen.Display(), total);
}

INSTANTIATE_TEST_SUITE_P(Drives, GuidanceDrivesInAWindow, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = kWindowDrives[info.param]->name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
