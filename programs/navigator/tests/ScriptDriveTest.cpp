// The recorded drive of the program's scripts: the shift of its times (the date rolls over when
// there is one), when each record is due, and the hand-over on the test clock, where a stop ends
// a drive at once although the clock no longer moves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "programs/navigator/ScriptDrive.h"

namespace {

namespace fs = std::filesystem;

class RecordingListener : public PositionListener {
 public:
  void OnPosition(const PositionRecord& record) override {
    std::lock_guard<std::mutex> hold(lock);
    records.push_back(record);
  }
  std::vector<PositionRecord> Copy() {
    std::lock_guard<std::mutex> hold(lock);
    return records;
  }
  std::mutex lock;
  std::vector<PositionRecord> records;
};

// Polls in real time for the drive's thread to reach a state; the limits only guard against a hang.
template <typename Condition>
bool ScriptWithin(int milliseconds, Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string Hms(const CalendarTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(t.year), t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

PositionRecord At(int hour, int minute, int second) {
  PositionRecord record;
  record.utc.hour = static_cast<std::int16_t>(hour);
  record.utc.minute = static_cast<std::int16_t>(minute);
  record.utc.second = static_cast<std::int16_t>(second);
  return record;
}

class ScriptDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("velomar-script-drive-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Write(const char* name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path folder_;
};

TEST(ScriptDriveShiftTest, OnlyPlusHoursAndMinutesWithinADay) {
  const struct {
    const char* text;
    bool ok;
    int minutes;
  } cases[] = {{"+07:12", true, 432}, {"+00:00", true, 0},    {"+23:59", true, 1439}, {"07:12", false, 0},
               {"+7:12", false, 0},   {"+24:00", false, 0},   {"+07:60", false, 0},   {"+07-12", false, 0},
               {"", false, 0},        {"+07:12x", false, 0},  {"-01:00", false, 0},   {"+0a:00", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int minutes = -1;
    EXPECT_EQ(ScriptDrive::ParseShift(c.text, minutes), c.ok);
    if (c.ok) {
      EXPECT_EQ(minutes, c.minutes);
    }
  }
}

// The receiver's records only (GGA, checksums, garbage and an over-long line as the receiver
// treats them); a valid date rolls over with the shift, a date before 2005 stays invalid and only
// its time of day wraps.
TEST_F(ScriptDriveTest, TheLogsRecordsAreShiftedAndTheDateRollsOver) {
  const std::string log = Write("roll.nmea",
                                "$GPGGA,235958.00,5336.7709,N,01321.0478,E,1,08,0.9,40.0,M,39.0,M,,\n"
                                "$GPRMC,235958.00,A,5336.7709,N,01321.0478,E,0.00,37.9,311223,,,A\n"
                                "not a sentence\n"
                                "$GPRMC,235959.00,A,5336.7720,N,01321.0491,E,4.68,37.9,311223,,,A" +
                                    std::string(120, '0') + "\n" +
                                "$GPRMC,000001.00,A,5336.7720,N,01321.0491,E,4.68,37.9,010124,,,A\n"
                                "$GPRMC,230000.000,A,5336.7720,N,01321.0491,E,4.68,37.9,000070,,,A\n");
  std::vector<PositionRecord> records;
  std::string why;
  ASSERT_TRUE(ScriptDrive::ReadLog(log, 7 * 60 + 12, records, why)) << why;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Hms(records[0].utc), "2024-01-01 07:11:58");
  EXPECT_EQ(records[0].dateValid, 1);
  EXPECT_EQ(records[0].fixStatus, PositionRecord::kValidFix);
  EXPECT_EQ(records[0].satellites, 8) << "the GGA before it counts";
  EXPECT_EQ(Hms(records[1].utc), "2024-01-01 07:12:01");
  EXPECT_EQ(records[2].dateValid, 0);
  EXPECT_EQ(records[2].utc.hour, 6);
  EXPECT_EQ(records[2].utc.minute, 12);
  EXPECT_EQ(records[2].utc.day, 0) << "no date to roll over";

  ASSERT_TRUE(ScriptDrive::ReadLog(log, 0, records, why)) << why;
  EXPECT_EQ(Hms(records[0].utc), "2023-12-31 23:59:58");

  EXPECT_FALSE(ScriptDrive::ReadLog((folder_ / "missing.nmea").string(), 0, records, why));
  EXPECT_NE(why.find("missing.nmea"), std::string::npos) << why;
  EXPECT_FALSE(ScriptDrive::ReadLog(Write("empty.nmea", "$GPGGA,1\nhello\n"), 0, records, why));
  EXPECT_NE(why.find("no position record"), std::string::npos) << why;
}

// Records are spaced by their times of day: midnight is a step forward, a record without a time or
// with an earlier one comes with the one before.
TEST(ScriptDriveDueTest, StepsByTimeOfDayAcrossMidnight) {
  std::vector<PositionRecord> records = {At(23, 59, 58), At(23, 59, 59), PositionRecord(), At(0, 0, 1), At(0, 0, 0),
                                         At(0, 0, 2)};
  EXPECT_EQ(ScriptDrive::DueTimes(records), (std::vector<std::uint64_t>{0, 1000, 1000, 3000, 3000, 4000}));
  EXPECT_TRUE(ScriptDrive::DueTimes({}).empty());
}

TEST(ScriptDriveRunTest, RecordsArriveOnTheClockAndAStopEndsTheDriveAtOnce) {
  ce::TestClock clock;
  RecordingListener listener;
  ScriptDrive drive;
  ASSERT_TRUE(drive.Start({At(12, 0, 0), At(12, 0, 1), At(12, 0, 3), At(12, 1, 0)}, &listener));
  const std::uint64_t start = clock.Now();
  ASSERT_TRUE(ScriptWithin(60000, [&] { return drive.Delivered() == 1; })) << "the first record comes at once";
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  clock.Advance(999);
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  EXPECT_EQ(drive.Delivered(), 1u) << "not before its time";
  clock.Advance(1);
  ASSERT_TRUE(ScriptWithin(60000, [&] { return drive.Delivered() == 2; }));
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  clock.Advance(2000);
  ASSERT_TRUE(ScriptWithin(60000, [&] { return drive.Delivered() == 3; }));
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));

  // The last record is a minute away and the clock stands still: the stop still ends the drive.
  drive.Stop();
  EXPECT_FALSE(drive.IsRunning());
  const std::vector<PositionRecord> seen = listener.Copy();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].tick, static_cast<std::uint32_t>(start));
  EXPECT_EQ(seen[1].tick, static_cast<std::uint32_t>(start + 1000)) << "tick set at hand-over";
  EXPECT_EQ(seen[2].tick, static_cast<std::uint32_t>(start + 3000));
  EXPECT_EQ(seen[2].utc.second, 3);

  // A drive runs to its end and stops by itself.
  ASSERT_TRUE(drive.Start({At(8, 0, 0), At(8, 0, 0)}, &listener));
  ASSERT_TRUE(ScriptWithin(60000, [&] { return !drive.IsRunning(); }));
  EXPECT_EQ(drive.Delivered(), 2u);
  EXPECT_FALSE(drive.Start({At(8, 0, 0)}, nullptr));
}

}  // namespace
