// A recorded drive through the whole program: VelomarApp on a copy of the default device image
// with the compiled Neubrandenburg map, driven by its script as a person would try it by hand: the
// map screen, a route to the drive's end, the car's NMEA log replayed on the test clock and the
// guidance read three times. Guidance runs with the log's UTC times shifted, two runs give the
// same screen and the same readings byte for byte, and the screen matches its reviewed image. A
// log of a broken receiver (a 1970 date, coordinates out of range) gives no valid date and no
// crash. The error output holds no sanitizer report in every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TownImage.h"

namespace {

namespace fs = std::filesystem;

constexpr char kMalformed[] = "nmea/drives/malformed-2008.nmea";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The number after "name=" in a guidance line; -1 when there is none.
long Value(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return -1;
  const std::string rest = line.substr(at + name.size() + 2);
  return rest.empty() || rest[0] == '-' ? -1 : std::stol(rest);
}

class DriveEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("drive-e2e", WriteDriveStart); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    drive_ = TownDrivePath();
    malformed_ = FindSharedDataFile(VELOMAR_SOURCE_DIR, kMalformed);
    if (drive_.empty() || malformed_.empty()) GTEST_SKIP() << "the NMEA drives are missing";
    ASSERT_TRUE(image_->Ready());
  }

  struct Run {
    int exitCode = -1;
    std::string errors;
    std::string guidance;  // the guidance lines
    fs::path shot;         // kept beside the test program
  };
  // Runs the script's lines (GUIDANCE and SHOT stand for the run's files) headless on a copy of the
  // image named after the run.
  static Run RunOnImage(const std::string& name, const std::string& lines) {
    Run run;
    const auto script = [&](const fs::path& root) {
      std::string text = lines;
      for (const auto& [word, path] : {std::pair<std::string, fs::path>{"GUIDANCE", root / "g.txt"},
                                       {"SHOT", root / "s.png"}}) {
        for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), path.string());
      }
      return text;
    };
    const ImageRun done = RunOnImageCopy(image_->Path(), name, script, {"480x272", "vdrive"}, [&](const fs::path& root) {
      run.guidance = FileText(root / "g.txt");
      run.shot = KeepBesideTestProgram(root / "s.png", "drive-e2e-" + name + ".png");
    });
    run.exitCode = done.code;
    run.errors = done.errors;
    return run;
  }
  static void ExpectNoReports(const Run& run) { ExpectNoSanitizerReports(run.errors); }

  std::string drive_;
  std::string malformed_;
  static inline TownImage* image_ = nullptr;
};

TEST_F(DriveEndToEndTest, GuidanceRunsOnTheShiftedDriveAndTwoRunsAreTheSame) {
  // The main menu of 480 x 272 with the map button at 280,244; a reading right after the first fix,
  // then three twenty seconds apart.
  const std::string script = "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " + drive_ +
                             " +07:12\nguidance GUIDANCE\n"
                             "wait 20000\nguidance GUIDANCE\nwait 20000\nguidance GUIDANCE\n"
                             "wait 20000\nguidance GUIDANCE\nshot SHOT\n";
  const Run first = RunOnImage("first", script);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  ExpectNoReports(first);
  const std::vector<std::string> lines = Lines(first.guidance);
  ASSERT_EQ(lines.size(), 4u) << first.guidance;
  EXPECT_NE(lines[0].find("utc=2024-05-01 19:15:48 UTC date-valid=1"), std::string::npos) << lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_NE(lines[i].find("date-valid=1 guidance-active=1 on-route=1"), std::string::npos);
    EXPECT_GT(Value(lines[i], "leg-remaining"), 0);
    EXPECT_LT(Value(lines[i], "leg-remaining"), Value(lines[i - 1], "leg-remaining") < 0
                                                    ? 1000000
                                                    : Value(lines[i - 1], "leg-remaining"))
        << "the leg's remaining distance falls";
  }
  EXPECT_NE(lines[3].find("utc=2024-05-01 19:16:48"), std::string::npos) << "a minute of the drive later";

  const Run second = RunOnImage("second", script);
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  ExpectNoReports(second);
  EXPECT_EQ(second.guidance, first.guidance);
  ASSERT_FALSE(first.shot.empty());
  ASSERT_FALSE(second.shot.empty());
  // The map screen's arrival time follows the host's clock: the two shots are compared without it.
  const fs::path firstSteady = WithoutArrivalTime(first.shot);
  const fs::path secondSteady = WithoutArrivalTime(second.shot);
  ASSERT_FALSE(firstSteady.empty());
  ASSERT_FALSE(secondSteady.empty());
  EXPECT_EQ(FileText(secondSteady), FileText(firstSteady)) << "the shots differ in their bytes";

  // The reference check takes the one run's shot for the other's, and flags an 8 x 8 block changed
  // on the map screen.
  EXPECT_EQ(CheckShot(secondSteady, firstSteady, {}, "drive-e2e-second"), "");
  Picture changed;
  ASSERT_TRUE(changed.Read(secondSteady));
  for (int y = 100; y < 108; ++y) {
    for (int x = 200; x < 208; ++x) changed.rgb[(static_cast<std::size_t>(y) * changed.width + x) * 3] ^= 0x80;
  }
  const fs::path changedShot = BesideTestProgram("drive-e2e-changed.png");
  ASSERT_TRUE(changed.Write(changedShot));
  const std::string verdict = CheckShot(changedShot, firstSteady, {}, "drive-e2e-changed");
  EXPECT_NE(verdict.find("64 of 130560 pixels differ, the first at 200,100"), std::string::npos) << verdict;

  // The map button is lit: the top of its face is blue, its neighbour's is not.
  Picture shot;
  ASSERT_TRUE(shot.Read(first.shot));
  const Colour565 lit = Colour565::Reduce(24, 104, 200);
  EXPECT_EQ(shot.CountColour(lit, 246, 221, 8, 8), 64);
  EXPECT_EQ(shot.CountColour(lit, 166, 221, 8, 8), 0);

  // The reviewed picture of the map screen after a minute of the drive.
  EXPECT_EQ(CheckShotAgainstGolden(firstSteady, "drive-map-screen.png", {}), "");
}

TEST_F(DriveEndToEndTest, AMalformedLogGivesNoValidDateAndNoCrash) {
  const std::string script = "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " + malformed_ +
                             "\nguidance GUIDANCE\nwait 20000\nguidance GUIDANCE\nwait 20000\nguidance GUIDANCE\n"
                             "wait 20000\nguidance GUIDANCE\nshot SHOT\n";
  const Run run = RunOnImage("malformed", script);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ExpectNoReports(run);
  const std::vector<std::string> lines = Lines(run.guidance);
  ASSERT_EQ(lines.size(), 4u) << run.guidance;
  for (const std::string& line : lines) {
    EXPECT_NE(line.find("date-valid=0"), std::string::npos) << line;
    EXPECT_NE(line.find("guidance-active=0"), std::string::npos) << "no route from positions off the map: " << line;
  }
}

}  // namespace
