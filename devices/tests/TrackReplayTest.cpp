// The replay of track files: what a line gives, how a pass ends and starts over, cut and short
// lines, a missing file, and malformed numbers as the user's files may hold them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/position/GpsSimulationDevice.h"
#include "devices/position/GpsSimulationPlayer.h"
#include "devices/position/TrackFileReader.h"
#include "foundation/String.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "support/PositionLog.h"

namespace {

constexpr const char* kTrackReplayTrack = "\\Tracks\\drive.trk";

void WriteTrack(const std::string& text, const char* path = kTrackReplayTrack) {
  ce::CreateDirectory(u"\\Tracks", nullptr);
  std::u16string wide(path, path + std::char_traits<char>::length(path));
  std::ofstream(ce::MapDevicePath(wide), std::ios::binary) << text;
}

// What ReadNextFix answers, step by step: the record when it answered true, else nothing.
struct Step {
  bool reported = false;
  PositionRecord record;
};

std::vector<Step> Read(GpsSimulationDevice& device, int steps) {
  std::vector<Step> out;
  for (int i = 0; i < steps; ++i) {
    Step step;
    step.reported = device.ReadNextFix(step.record);
    out.push_back(step);
  }
  return out;
}

class TrackReplayTest : public testing::Test {
 protected:
  ce::TestDeviceRoot root_;
  GpsSimulationPlayer device_;  // not started: the test reads step by step
};

TEST_F(TrackReplayTest, ASixFieldLineIsAValidFixOnTheFixedDate) {
  WriteTrack("1000, 134603, 8.5, 49.5, 90, 50\n");
  device_.SetTrackFile(kTrackReplayTrack);
  PositionRecord r;
  ASSERT_TRUE(device_.ReadNextFix(r));
  EXPECT_EQ(r.fixStatus, 2);
  EXPECT_EQ(r.tick, 1000u);
  EXPECT_EQ(r.longitude, 8.5);
  EXPECT_EQ(r.latitude, 49.5);
  EXPECT_EQ(r.course, 90.0);
  EXPECT_EQ(r.speed, 50.0);
  EXPECT_TRUE(r.latitudeValid && r.longitudeValid && r.courseValid && r.speedValid);
  EXPECT_EQ(r.movingState, 1);
  EXPECT_EQ(r.hdop, 50.0f);
  EXPECT_FALSE(r.hdopValid);
  EXPECT_FALSE(r.satellitesValid);
  EXPECT_EQ(r.simulated, 0);
  EXPECT_TRUE(r.dateValid);
  EXPECT_EQ((std::vector<int>{r.utc.day, r.utc.month, r.utc.year, r.utc.hour, r.utc.minute, r.utc.second}),
            (std::vector<int>{24, 12, 2004, 13, 46, 3}));
}

// Only a recorded fix (1 or 2, or no status at all) replays as one: the other statuses were
// recorded without a position.
TEST_F(TrackReplayTest, TheRecordedStatusDecidesWhetherTheReplayIsAFix) {
  struct Case {
    const char* status;  // the seventh field; null: none
    int replayed;
  };
  const Case cases[] = {{nullptr, 2}, {"0", 0}, {"1", 2}, {"2", 2}, {"3", 0},   {"4", 0},
                        {"5", 0},     {"6", 0}, {"7", 0}, {"-2", 0}, {"nan", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status != nullptr ? c.status : "none");
    std::string line = "1000, 134603, 8.5, 49.5, 90, 50";
    if (c.status != nullptr) line += std::string(", ") + c.status;
    char text[256];
    line.copy(text, line.size());
    text[line.size()] = 0;
    PositionRecord r;
    ASSERT_TRUE(TrackFileReader::ParseLine(text, r));
    EXPECT_EQ(r.fixStatus, c.replayed);
  }
  PositionRecord full;
  char text[] = "1000, 134603, 8.5, 49.5, 90, 5, 2, 1.200000, 7\n";
  ASSERT_TRUE(TrackFileReader::ParseLine(text, full));
  EXPECT_TRUE(full.hdopValid);
  EXPECT_FLOAT_EQ(full.hdop, 1.2f);
  EXPECT_TRUE(full.satellitesValid);
  EXPECT_EQ(full.satellites, 7);
  EXPECT_EQ(full.movingState, 2);
}

TEST_F(TrackReplayTest, EachPassEndsWithOneEmptyRecordAndStartsOver) {
  WriteTrack("1000, 120000, 8.5, 49.5, 90, 50\n2000, 120001, 8.6, 49.6, 91, 51, 2\n3000, 120002, 8.7, 49.7, 92, 52, 0\n");
  device_.SetTrackFile(kTrackReplayTrack);
  const std::vector<Step> steps = Read(device_, 8);
  std::vector<std::uint32_t> ticks;
  for (const Step& s : steps) {
    ASSERT_TRUE(s.reported);
    ticks.push_back(s.record.tick);
  }
  EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1000, 2000, 3000, 0, 1000, 2000, 3000, 0}));
  EXPECT_EQ(steps[2].record.fixStatus, 0);
  EXPECT_EQ(steps[3].record.fixStatus, 0) << "the empty record";
  EXPECT_FALSE(steps[3].record.latitudeValid || steps[3].record.dateValid);

  // Rewind and a new track both start from the first line.
  Read(device_, 1);
  device_.Rewind();
  EXPECT_EQ(Read(device_, 1)[0].record.tick, 1000u);
  WriteTrack("7000, 120000, 1, 2, 3, 4\n", "\\Tracks\\other.trk");
  device_.SetTrackFile("\\Tracks\\other.trk");
  EXPECT_EQ(device_.GetTrackName(), "\\Tracks\\other.trk");
  EXPECT_EQ(Read(device_, 1)[0].record.tick, 7000u);
}

// Lines over 255 characters are cut and their rest read as the next line; lines of fewer than six
// fields give nothing; an empty line ends the pass; a last line without line feed still counts.
TEST_F(TrackReplayTest, LongShortAndEmptyLines) {
  std::string first = "1000, 120000, 8.5, 49.5, 90, 50, 2, 1.0, 7, ";
  first += std::string(TrackFileReader::kMaxLineBytes - first.size(), 'x');
  WriteTrack(first + "2000, 120001, 8.6, 49.6, 91, 51\n" + "3000, 120002, 8.7\n" + "4000, 120003, 8.8, 49.8, 93, 53\n" +
             "\n" + "5000, 120004, 8.9, 49.9, 94, 54");
  device_.SetTrackFile(kTrackReplayTrack);
  const std::vector<Step> steps = Read(device_, 6);
  const std::vector<bool> reported = {steps[0].reported, steps[1].reported, steps[2].reported,
                                      steps[3].reported, steps[4].reported, steps[5].reported};
  EXPECT_EQ(reported, (std::vector<bool>{true, true, false, true, true, true}));
  EXPECT_EQ(steps[0].record.tick, 1000u);
  EXPECT_EQ(steps[1].record.tick, 2000u) << "the rest of the cut line";
  EXPECT_EQ(steps[3].record.tick, 4000u);
  EXPECT_EQ(steps[4].record.tick, 0u) << "the empty line ends the pass";
  EXPECT_EQ(steps[5].record.tick, 1000u);

  WriteTrack("5000, 120004, 8.9, 49.9, 94, 54");
  device_.Rewind();
  EXPECT_EQ(Read(device_, 1)[0].record.tick, 5000u) << "a last line without line feed";
}

TEST_F(TrackReplayTest, AMissingFileGivesNothingUntilItAppears) {
  device_.SetTrackFile("\\Tracks\\later.trk");
  for (const Step& s : Read(device_, 3)) EXPECT_FALSE(s.reported);
  device_.SetTrackFile("");
  EXPECT_FALSE(Read(device_, 1)[0].reported);
  WriteTrack("1000, 120000, 8.5, 49.5, 90, 50\n", "\\Tracks\\later.trk");
  device_.SetTrackFile("\\Tracks\\later.trk");
  EXPECT_TRUE(Read(device_, 1)[0].reported);
}

// Numbers of a user's file: no NaN, infinity or overflow reaches a record. A value that is not a
// number within its range makes its field not valid; a tick or time that is none drops the line.
TEST_F(TrackReplayTest, MalformedNumbersAreNotValid) {
  struct Case {
    const char* line;
    bool kept;
    const char* invalid;  // the fields that are not valid: o lon, a lat, c course, s speed, h HDOP, n satellites
  };
  const Case cases[] = {
      {"1000, 134603, nan, 49.5, 90, 50, 2, 1.0, 7", true, "o"},
      {"1000, 134603, 8.5, -nan, 90, 50, 2, 1.0, 7", true, "a"},
      {"1000, 134603, 8.5, 49.5, inf, 50, 2, 1.0, 7", true, "c"},
      {"1000, 134603, 8.5, 49.5, 90, 1e999, 2, 1.0, 7", true, "s"},
      {"1000, 134603, 8.5, 49.5, 90, 50, 2, nan, 7", true, "h"},
      {"1000, 134603, 8.5, 49.5, 90, 50, 2, 1.0, 4294967296", true, "n"},
      {"1000, 134603, 8.5, 49.5, 90, 50, 2, 1.0, -1", true, "n"},
      {"1000, 134603, 180.5, 91, 361, 2001, 2, 1001, 100", true, "oacshn"},
      {"1000, 134603, 0x10, 49N, 90deg, , 2, 1.0, 7", true, "oac"},
      {"1000, 134603, 8.5, 49.5, 90, 1.852e-05, 2, 1.0, 7", true, ""},
      {"99999999999999999999, 134603, 8.5, 49.5, 90, 50", false, ""},
      {"1000, 1e5, 8.5, 49.5, 90, 50", false, ""},
      {"1000, 240000, 8.5, 49.5, 90, 50", false, ""},
      {"abc, 134603, 8.5, 49.5, 90, 50", false, ""},
      {"1000, 134603, 8.5, 49.5, 90, 50, 99999999999999999999", true, "hn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char text[256];
    std::string(c.line).copy(text, std::string(c.line).size());
    text[std::string(c.line).size()] = 0;
    PositionRecord r;
    ASSERT_EQ(TrackFileReader::ParseLine(text, r), c.kept);
    if (!c.kept) continue;
    const std::string invalid = c.invalid;
    const auto valid = [&](char field) { return invalid.find(field) == std::string::npos; };
    EXPECT_EQ(r.longitudeValid != 0, valid('o'));
    EXPECT_EQ(r.latitudeValid != 0, valid('a'));
    EXPECT_EQ(r.courseValid != 0, valid('c'));
    EXPECT_EQ(r.speedValid != 0, valid('s'));
    EXPECT_EQ(r.hdopValid != 0, valid('h'));
    EXPECT_EQ(r.satellitesValid != 0, valid('n'));
    for (double v : {r.latitude, r.longitude, r.course, r.speed, static_cast<double>(r.hdop)}) {
      EXPECT_TRUE(std::isfinite(v)) << r;
    }
    if (!valid('s')) {
      EXPECT_EQ(r.movingState, 0);
    }
  }
  // Negative ticks are those beyond 2^31 as "%d" wrote them.
  char negative[] = "-16, -01-01-01, 0.000000, 0.000000, 0, 0, 4, 0.000000, 0";
  PositionRecord r;
  ASSERT_TRUE(TrackFileReader::ParseLine(negative, r));
  EXPECT_EQ(r.tick, 0xFFFFFFF0u);
  EXPECT_EQ(r.utc.hour, -1) << "an unset time stays unset";
  EXPECT_EQ(r.fixStatus, 0);
}

// The player reports one line per interval on its thread, and nothing once stopped.
TEST_F(TrackReplayTest, ThePlayerReportsEachLineOnItsThreadUntilStopped) {
  WriteTrack("1000, 120000, 8.5, 49.5, 90, 50\n2000, 120001, 8.6, 49.6, 91, 51\n");
  GpsSimulationPlayer player;
  String name;
  player.GetName(name);
  EXPECT_STREQ(String(kEncodingNarrow, name).GetNarrow(), "GPS Simulation");
  EXPECT_EQ(player.GetInterval(), 1000);
  player.SetInterval(5);
  player.SetTrackFile(kTrackReplayTrack);
  PositionLog log;
  player.Start(&log);
  PositionLog other;
  player.Start(&other);  // a running player keeps its listener
  ASSERT_TRUE(log.WaitFor(7, 60000));
  player.Stop();
  const std::size_t seen = log.Records().size();
  std::vector<std::uint32_t> ticks;
  for (const PositionRecord& r : log.Records()) ticks.push_back(r.tick);
  ticks.resize(7);
  EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1000, 2000, 0, 1000, 2000, 0, 1000}));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(log.Records().size(), seen) << "nothing after Stop";
  EXPECT_TRUE(other.Records().empty());
}

}  // namespace
