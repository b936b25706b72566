// Real receiver logs through the NMEA device on a pseudo-terminal into the time zone manager, the
// test clock advancing by each record's step of GPS time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/support/MemorySettings.h"
#include "platform/Clock.h"
#include "support/NmeaFeeder.h"
#include "support/TimeZoneTestSupport.h"
#include "tools/SharedDataFile.h"

namespace {

struct LogRun {
  std::size_t records = 0;
  std::vector<std::string> clockSettings;
  int confirmations = 0;
  std::size_t confirmedAt = 0;  // index of the record that confirmed
};

// Plays the log through the device, then hands its records to a manager of the zone on the test
// clock. Records without a valid date and time leave the clock where it is.
LogRun RunLog(const std::string& relative, int zone) {
  LogRun run;
  const std::string path = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/" + relative);
  EXPECT_FALSE(path.empty()) << relative;
  const std::vector<PositionRecord> records = PlayThroughNmeaDevice(NmeaFeeder::ReadLog(path));
  EXPECT_FALSE(records.empty()) << "no records, or no pseudo-terminal";
  run.records = records.size();

  ce::TestClock clock;
  MemorySettings settings;
  RecordingTimeZoneManager manager(settings);
  manager.Load(0);
  manager.SetTimeZone(zone);
  CountingClockListener listener;
  manager.AddClockListener(&listener);
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PositionRecord& record = records[i];
    if (TimeZoneManager::IsDated(record)) {
      const std::uint32_t now = record.utc.ToSecondsSince1970();
      if (previous != 0 && now > previous) clock.Advance(static_cast<std::uint64_t>(now - previous) * 1000);
      previous = now;
    }
    const int before = listener.calls.load();
    manager.OnPosition(record);
    if (listener.calls.load() != before) {
      run.confirmedAt = i;
      // Heard once, then forgotten: listen again for a second confirmation.
      manager.AddClockListener(&listener);
    }
  }
  run.confirmations = listener.calls.load();
  for (const CalendarTime& t : manager.clockSettings) run.clockSettings.push_back(CalendarText(t));
  return run;
}

TEST(TimeZoneNmeaLogTest, BradfordDriveSetsBritishSummerTimeAndConfirmsNearTheEnd) {
  const LogRun run = RunLog("bradford-2008-car.nmea", 1);
  ASSERT_EQ(run.records, 1241u);
  ASSERT_FALSE(run.clockSettings.empty());
  EXPECT_EQ(run.clockSettings.front(), "2008-08-14 16:05:53");
  EXPECT_EQ(run.clockSettings.size(), 1u);  // the drive stays within one UTC hour
  // Every second a good fix: the reference at the first, more than 1200 s at the 1202nd record,
  // confirmed by the next.
  EXPECT_EQ(run.confirmations, 1);
  EXPECT_EQ(run.confirmedAt, 1202u);
}

TEST(TimeZoneNmeaLogTest, NeubrandenburgDriveSetsCentralEuropeanSummerTimeAndConfirms) {
  const LogRun run = RunLog("neubrandenburg-sim-car38.nmea", 0);
  ASSERT_GT(run.records, 2000u);
  ASSERT_FALSE(run.clockSettings.empty());
  EXPECT_EQ(run.clockSettings.front(), "2024-05-01 14:03:48");
  EXPECT_EQ(run.clockSettings.size(), 1u);
  // Confirmed once; the drive ends before a second round of twenty minutes.
  EXPECT_EQ(run.confirmations, 1);
  EXPECT_EQ(run.confirmedAt, 1202u);
}

TEST(TimeZoneNmeaLogTest, MalformedLogSetsNoClock) {
  const LogRun run = RunLog("malformed-2008.nmea", 0);
  EXPECT_GT(run.records, 0u);
  EXPECT_TRUE(run.clockSettings.empty());
  EXPECT_EQ(run.confirmations, 0);
}

}  // namespace
