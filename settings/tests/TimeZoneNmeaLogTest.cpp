// Real receiver logs through the NMEA device on a pseudo-terminal into the time zone manager, the
// test clock advancing by each record's step of GPS time.
#include <gtest/gtest.h>

#include <ostream>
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

// Each drive stays within one UTC hour, so the clock is set once, at the first fix, which is
// dated and good at once. With a good fix every second, the reference is the first record, more
// than 1200 s have passed at record 1201, and record 1202 confirms; the longer drive ends before
// a second round of twenty minutes. The malformed log's date (000070) is no date: no clock.
struct LogCase {
  const char* name;
  const char* file;
  int zone;
  std::size_t records;
  const char* clockSetting;  // null: none
  int confirmations;
  std::size_t confirmedAt;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.file << " in zone " << c.zone; }

class TimeZoneNmeaLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(TimeZoneNmeaLogTest, SetsTheLocalTimeOnceAndConfirmsAfterTwentyMinutes) {
  const LogCase& c = GetParam();
  const LogRun run = RunLog(c.file, c.zone);
  ASSERT_EQ(run.records, c.records);
  EXPECT_EQ(run.clockSettings,
            c.clockSetting ? std::vector<std::string>{c.clockSetting} : std::vector<std::string>{});
  EXPECT_EQ(run.confirmations, c.confirmations);
  EXPECT_EQ(run.confirmedAt, c.confirmedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, TimeZoneNmeaLogTest,
    ::testing::Values(
        // British summer time.
        LogCase{"Bradford", "bradford-2008-car.nmea", 1, 1241, "2008-08-14 16:05:53", 1, 1202},
        // Central European summer time.
        LogCase{"Neubrandenburg", "neubrandenburg-sim-car38.nmea", 0, 2240, "2024-05-01 14:03:48", 1, 1202},
        LogCase{"Malformed", "malformed-2008.nmea", 0, 1285, nullptr, 0, 0}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

}  // namespace
