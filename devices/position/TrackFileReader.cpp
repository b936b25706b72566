#include "devices/position/TrackFileReader.h"

#include <cmath>
#include <cstdint>

#include "app/PositionRecord.h"
#include "devices/position/NmeaGpsDevice.h"
#include "devices/position/NmeaNumbers.h"
#include "foundation/FieldTokenizer.h"
#include "foundation/Stream.h"

namespace {

// A tick is written as a signed 32-bit number; the time as hhmmss.
constexpr long kMaxTick = 4294967295L;
constexpr long kMaxTime = 235959;
constexpr long kMaxStatus = 1000000;

// The fields follow ", ": the space is no part of the number.
const char* Trimmed(const char* field) {
  while (*field == ' ' || *field == '\t') ++field;
  return field;
}

bool Decimal(const char* field, double limit, double& value) {
  // "%g" writes small values with an exponent.
  return nmea::ReadDecimal(Trimmed(field), value, true) && std::fabs(value) <= limit;
}

bool Integer(const char* field, long limit, long& value) { return nmea::ReadInteger(Trimmed(field), limit, value); }

}  // namespace

TrackFileReader::Result TrackFileReader::ReadRecord(StreamReader& reader, PositionRecord& record) {
  char line[kMaxLineBytes + 1];
  std::size_t length = 0;
  while (length < kMaxLineBytes) {
    char byte = 0;
    std::uint32_t count = 0;
    if (reader.Read(&byte, 1, count) != kStreamOk || count != 1) break;
    if (byte == '\n') break;
    line[length++] = byte;
  }
  line[length] = 0;
  // Nothing read: the end; an empty line counts the same.
  if (length == 0) return Result::kEnd;
  return ParseLine(line, record) ? Result::kFix : Result::kSkipped;
}

bool TrackFileReader::ParseLine(char* line, PositionRecord& record) {
  FieldTokenizer fields;
  const int count = fields.SplitInPlace(line);
  if (count < kMinFields) return false;
  long tick = 0, time = 0;
  if (!Integer(fields.GetToken(0), kMaxTick, tick) || !Integer(fields.GetToken(1), kMaxTime, time)) return false;

  PositionRecord r;
  r.tick = static_cast<std::uint32_t>(tick);
  // An unset time was written as minus signs: it stays unset.
  if (time >= 0) {
    r.utc.hour = static_cast<std::int16_t>(time / 10000);
    r.utc.minute = static_cast<std::int16_t>(time / 100 % 100);
    r.utc.second = static_cast<std::int16_t>(time % 100);
  }
  r.utc.year = kReplayYear;
  r.utc.month = kReplayMonth;
  r.utc.day = kReplayDay;
  r.dateValid = 1;

  double value = 0.0;
  r.longitudeValid = Decimal(fields.GetToken(2), 180.0, value) ? 1 : 0;
  r.longitude = r.longitudeValid ? value : 0.0;
  r.latitudeValid = Decimal(fields.GetToken(3), 90.0, value) ? 1 : 0;
  r.latitude = r.latitudeValid ? value : 0.0;
  r.courseValid = Decimal(fields.GetToken(4), 360.0, value) ? 1 : 0;
  r.course = r.courseValid ? value : 0.0;
  if (Decimal(fields.GetToken(5), NmeaGpsDevice::kMaxSpeedKmh, value)) {
    r.SetSpeed(value);
  } else {
    r.ClearSpeed();
  }

  // Only a recorded fix replays as one: the other statuses were mostly recorded at 0°, 0°.
  long status = PositionRecord::kValidFix;
  if (count > 6 && !Integer(fields.GetToken(6), kMaxStatus, status)) status = PositionRecord::kNoFix;
  r.fixStatus = status == PositionRecord::kLowerGradeFix || status == PositionRecord::kValidFix
                    ? PositionRecord::kValidFix
                    : PositionRecord::kNoFix;

  r.hdop = kDefaultHdop;
  if (count > 7 && Decimal(fields.GetToken(7), NmeaGpsDevice::kMaxHdop, value)) {
    r.hdop = static_cast<float>(value);
    r.hdopValid = 1;
  }
  long satellites = 0;
  if (count > 8 && Integer(fields.GetToken(8), NmeaGpsDevice::kMaxSatellites, satellites) && satellites >= 0) {
    r.satellites = static_cast<std::int32_t>(satellites & 0xFF);
    r.satellitesValid = 1;
  }
  record = r;
  return true;
}
