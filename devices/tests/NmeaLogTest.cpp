// Real receiver logs through a pseudo-terminal into the NMEA device: every RMC fix, of any talker,
// against an independent decoder's answer key, and whole car drives with none lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "devices/position/NmeaGpsDevice.h"
#include "support/NmeaFeeder.h"
#include "tools/SharedDataFile.h"

namespace {

std::string DataFile(const std::string& relative) { return FindSharedDataFile(VELOMAR_SOURCE_DIR, relative); }

std::vector<PositionRecord> PlayThroughDevice(const std::vector<std::string>& lines,
                                              const NmeaFeeder::Options& options = NmeaFeeder::Options()) {
  const std::vector<PositionRecord> records = PlayThroughNmeaDevice(lines, options);
  EXPECT_FALSE(lines.empty() || records.empty()) << "nothing played or no pseudo-terminal";
  return records;
}

// One fix of the answer key.
struct KeyFix {
  std::string time;  // "hh:mm:ss"
  double lat = 0, lon = 0;
  bool hasSpeed = false, hasTrack = false;
  double speed = 0, track = 0;  // m/s, degrees
};

bool JsonNumber(const std::string& line, const char* name, double& value) {
  const std::string key = std::string("\"") + name + "\":";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  value = std::strtod(line.c_str() + at + key.size(), nullptr);
  return true;
}

std::vector<KeyFix> ReadKey(const std::string& path) {
  std::vector<KeyFix> fixes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("{\"class\":\"TPV\"", 0) != 0) continue;
    const std::size_t time = line.find("\"time\":\"");
    KeyFix fix;
    if (time == std::string::npos || !JsonNumber(line, "lat", fix.lat) || !JsonNumber(line, "lon", fix.lon)) continue;
    fix.time = line.substr(time + 8 + 11, 8);
    fix.hasSpeed = JsonNumber(line, "speed", fix.speed);
    fix.hasTrack = JsonNumber(line, "track", fix.track);
    fixes.push_back(fix);
  }
  return fixes;
}

std::string TimeOf(const PositionRecord& r) {
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.utc.hour, r.utc.minute, r.utc.second);
  return text;
}

// An RMC sentence of any talker.
bool IsRmc(const std::string& line) { return line.size() > 7 && line[0] == '$' && line.compare(3, 4, "RMC,") == 0; }

// The date fields (ddmmyy) of the log's RMC lines.
std::set<std::string> RmcDates(const std::vector<std::string>& lines) {
  std::set<std::string> dates;
  for (const std::string& line : lines) {
    if (!IsRmc(line)) continue;
    std::size_t at = 0;
    for (int comma = 0; comma < 9 && at != std::string::npos; ++comma) at = line.find(',', at + 1);
    if (at != std::string::npos) dates.insert(line.substr(at + 1, 6));
  }
  return dates;
}

int CountRmc(const std::vector<std::string>& lines) {
  int n = 0;
  for (const std::string& line : lines) n += IsRmc(line) ? 1 : 0;
  return n;
}

TEST(NmeaLogTest, EveryRmcOfTheReceiverLogsAgreesWithTheAnswerKey) {
  // Each log with the number of records it gives, one per RMC: neo-m8n speaks only "$GN..." and
  // nmea-fuzzy-cases mixes "$GP" and "$GN" fixes, and every one of them counts.
  struct Log {
    const char* name;
    std::size_t records;
  };
  const Log logs[] = {{"bt-q818", 10},      {"bu353s4", 25},       {"firefly-II", 23},    {"garmin38", 5},
                      {"gpslim236", 20},    {"haicom-305N", 74},   {"holux-gm-210", 11},  {"magellan315", 3},
                      {"motorola-t805", 25}, {"mtk-3301", 11},     {"neo-m8n", 23},       {"nmea-fuzzy-cases", 14}};
  int compared = 0;
  int logsCompared = 0;
  for (const auto& [name, count] : logs) {
    SCOPED_TRACE(name);
    const std::string path = DataFile(std::string("nmea/gpsd/") + name + ".log");
    ASSERT_FALSE(path.empty()) << "shared data missing";
    const std::vector<std::string> lines = NmeaFeeder::ReadLog(path);
    const std::vector<KeyFix> key = ReadKey(path + ".chk");
    const std::vector<PositionRecord> records = PlayThroughDevice(lines);
    const std::set<std::string> dates = RmcDates(lines);
    EXPECT_EQ(records.size(), count);
    EXPECT_LE(records.size(), static_cast<std::size_t>(CountRmc(lines)));
    int matched = 0;
    for (const PositionRecord& r : records) {
      if (r.utc.year >= 0) {
        char date[24];
        std::snprintf(date, sizeof date, "%02d%02d%02d", r.utc.day, r.utc.month, r.utc.year - 2000);
        EXPECT_EQ(dates.count(date), 1u) << "date " << date << " not in the log";
      }
      if (!r.latitudeValid || !r.longitudeValid || r.fixStatus != PositionRecord::kValidFix) continue;
      // The key's fix of the same second. Of several (a log whose GGA gives a fix of its own,
      // with a speed derived from positions), the one with the RMC's track, then the nearest.
      const KeyFix* best = nullptr;
      auto better = [&](const KeyFix& k) {
        if (best == nullptr || k.hasTrack != best->hasTrack) return best == nullptr || k.hasTrack;
        return std::fabs(k.lat - r.latitude) + std::fabs(k.lon - r.longitude) <
               std::fabs(best->lat - r.latitude) + std::fabs(best->lon - r.longitude);
      };
      for (const KeyFix& k : key) {
        if (k.time == TimeOf(r) && better(k)) best = &k;
      }
      if (best == nullptr) continue;
      ++matched;
      EXPECT_NEAR(r.latitude, best->lat, 1e-6) << TimeOf(r);
      EXPECT_NEAR(r.longitude, best->lon, 1e-6) << TimeOf(r);
      // The key gives m/s to three decimals and the track to four; without a track its speed is
      // not the sentence's.
      if (best->hasTrack && r.courseValid) {
        EXPECT_NEAR(r.course, best->track, 0.000051) << TimeOf(r);
        if (best->hasSpeed) {
          EXPECT_NEAR(r.speed / 3.6, best->speed, 0.00051) << TimeOf(r);
        }
      }
    }
    if (std::strcmp(name, "firefly-II") == 0) {
      // Its GGA sentences carry wrong checksums: no satellites or altitude reach the records.
      ASSERT_FALSE(records.empty());
      for (const PositionRecord& r : records) EXPECT_FALSE(r.satellitesValid || r.altitudeValid);
    }
    std::printf("%-18s %3zu records, %3d compared with the key\n", name, records.size(), matched);
    compared += matched;
    logsCompared += matched > 0 ? 1 : 0;
  }
  EXPECT_GE(compared, 207);
  EXPECT_GE(logsCompared, 11);
}

TEST(NmeaLogTest, CarDrivesPlayWholeAndTheMalformedLogYieldsNoValidDate) {
  struct Case {
    const char* file;
    std::size_t records;
  };
  for (const Case& c : {Case{"bradford-2008-car.nmea", 1241}, Case{"neubrandenburg-sim-car38.nmea", 2240}}) {
    SCOPED_TRACE(c.file);
    const std::vector<std::string> lines = NmeaFeeder::ReadLog(DataFile(std::string("nmea/drives/") + c.file));
    const std::vector<PositionRecord> records = PlayThroughDevice(lines);
    ASSERT_EQ(records.size(), c.records) << "one record per RMC, none lost";
    for (std::size_t i = 1; i < records.size(); ++i) {
      const PositionRecord& a = records[i - 1];
      const PositionRecord& b = records[i];
      const long ta = ((a.utc.year * 400L + a.utc.month) * 40 + a.utc.day) * 86400L + a.utc.hour * 3600L + a.utc.minute * 60 + a.utc.second;
      const long tb = ((b.utc.year * 400L + b.utc.month) * 40 + b.utc.day) * 86400L + b.utc.hour * 3600L + b.utc.minute * 60 + b.utc.second;
      ASSERT_LT(ta, tb) << "in order, at record " << i;
    }
    if (std::strcmp(c.file, "neubrandenburg-sim-car38.nmea") == 0) {
      // RMC comes before GGA: each record carries the previous second's GGA, the first none.
      std::vector<std::pair<int, int>> gga;  // satellites, whole-metre altitude
      for (const std::string& line : lines) {
        if (line.rfind("$GPGGA,", 0) != 0) continue;
        std::vector<std::string> f;
        for (std::size_t at = 0, next; (next = line.find(',', at)) != std::string::npos; at = next + 1) {
          f.push_back(line.substr(at, next - at));
        }
        gga.emplace_back(std::atoi(f[7].c_str()), std::atoi(f[9].c_str()));
      }
      ASSERT_EQ(gga.size(), records.size());
      EXPECT_FALSE(records[0].satellitesValid || records[0].altitudeValid);
      for (std::size_t i = 1; i < records.size(); ++i) {
        ASSERT_TRUE(records[i].satellitesValid && records[i].altitudeValid) << i;
        ASSERT_EQ(records[i].satellites, gga[i - 1].first) << i;
        ASSERT_EQ(records[i].altitude, gga[i - 1].second) << i;
      }
    }
  }
  // Garbled on the line (one byte in 97 flipped): the checksums keep every damaged RMC out, and
  // every record that comes is one of the drive's fixes.
  NmeaFeeder::Options garbled;
  garbled.garbleEveryNthByte = 97;
  const std::vector<PositionRecord> clean =
      PlayThroughDevice(NmeaFeeder::ReadLog(DataFile("nmea/drives/neubrandenburg-sim-car38.nmea")));
  const std::vector<PositionRecord> damaged =
      PlayThroughDevice(NmeaFeeder::ReadLog(DataFile("nmea/drives/neubrandenburg-sim-car38.nmea")), garbled);
  EXPECT_LT(damaged.size(), clean.size() * 2 / 3);
  EXPECT_GT(damaged.size(), clean.size() / 4);
  std::size_t next = 0;
  for (const PositionRecord& r : damaged) {
    while (next < clean.size() && TimeOf(clean[next]) != TimeOf(r)) ++next;
    ASSERT_LT(next, clean.size()) << "a record that is not a fix of the drive: " << r;
    EXPECT_EQ(r.latitude, clean[next].latitude);
    EXPECT_EQ(r.longitude, clean[next].longitude);
    EXPECT_EQ(r.speed, clean[next].speed);
  }

  // Negative degrees, a date 000070, no checksums: no crash (the sanitizer build runs this too)
  // and no valid date.
  const std::vector<PositionRecord> malformed =
      PlayThroughDevice(NmeaFeeder::ReadLog(DataFile("nmea/drives/malformed-2008.nmea")));
  EXPECT_FALSE(malformed.empty());
  for (const PositionRecord& r : malformed) {
    EXPECT_FALSE(r.dateValid) << r;
    EXPECT_TRUE(std::isfinite(r.latitude) && std::isfinite(r.longitude) && std::isfinite(r.speed));
  }
}

}  // namespace
