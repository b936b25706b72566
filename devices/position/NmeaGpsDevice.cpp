#include "devices/position/NmeaGpsDevice.h"

#include <cmath>
#include <cstring>

#include "devices/position/NmeaNumbers.h"
#include "engine/DateTime.h"
#include "foundation/BufferedStreamReader.h"
#include "foundation/FieldTokenizer.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "foundation/Thread.h"
#include "platform/Clock.h"

namespace {

using nmea::IsDigit;
using nmea::ReadDecimal;
using nmea::ReadInteger;

// The tick of the last RMC sentence, shared by every instance (the program has one); set on first use.
std::atomic<std::uint32_t> lastDataTick{0};
std::atomic<bool> lastDataSet{false};

std::uint32_t Now() { return ce::GetTickCount(); }

std::uint32_t LastDataTick() {
  if (!lastDataSet.exchange(true)) lastDataTick = Now();
  return lastDataTick;
}

void SetLastDataTick(std::uint32_t tick) {
  lastDataTick = tick;
  lastDataSet = true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A line with "*hh" must carry the exclusive-or of the characters between "$" and "*"; a line
// without "*" has nothing to check.
bool ChecksumMatches(const char* line) {
  const char* star = std::strchr(line, '*');
  if (star == nullptr) return true;
  unsigned sum = 0;
  for (const char* p = line + (line[0] != 0 ? 1 : 0); p < star; ++p) sum ^= static_cast<unsigned char>(*p);
  const int high = HexValue(star[1]);
  const int low = high >= 0 ? HexValue(star[2]) : -1;
  return low >= 0 && static_cast<unsigned>(high * 16 + low) == sum;
}

// Two characters of a date or time field from `at` as a number, or -1 when the first is not a
// digit within the field.
int Pair(const char* field, std::size_t at) {
  if (std::strlen(field) <= at || !IsDigit(field[at])) return -1;
  int value = field[at] - '0';
  if (IsDigit(field[at + 1])) value = value * 10 + (field[at + 1] - '0');
  return value;
}

// Degrees from "dddmm.mmmm" and the hemisphere letter; false when the hemisphere is not one of
// the two letters, the number is malformed or the result lies beyond the limit (NaN fails too).
bool ReadCoordinate(const char* value, const char* hemisphere, char positive, char negative, double limit,
                    double& degrees) {
  if (std::strlen(hemisphere) != 1) return false;
  double sign = 0.0;
  if (hemisphere[0] == positive) sign = 1.0;
  if (hemisphere[0] == negative) sign = -1.0;
  if (sign == 0.0) return false;
  double v = 0.0;
  if (!ReadDecimal(value, v)) return false;
  const double whole = std::trunc(v * 0.01);
  degrees = ((v - whole * 100.0) * (1.0 / 60.0) + whole) * sign;
  return nmea::WithinLimit(degrees, limit);
}

// The talkers whose RMC and GGA sentences carry a fix, all read by the same rules: GPS, a
// solution that combines several systems, GLONASS, Galileo, BeiDou (under both of its talker ids)
// and QZSS.
constexpr char kFixTalkers[][3] = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ"};

enum class FixSentence { kOther, kGga, kRmc };

// Which fix sentence a first field such as "$GNRMC" names; the talker's two letters go to `talker`.
FixSentence FixSentenceOf(const char* name, char (&talker)[3]) {
  if (std::strlen(name) != 6 || name[0] != '$') return FixSentence::kOther;
  bool known = false;
  for (const char* t : kFixTalkers) known = known || (name[1] == t[0] && name[2] == t[1]);
  if (!known) return FixSentence::kOther;
  talker[0] = name[1];
  talker[1] = name[2];
  talker[2] = 0;
  if (std::strcmp(name + 3, "RMC") == 0) return FixSentence::kRmc;
  if (std::strcmp(name + 3, "GGA") == 0) return FixSentence::kGga;
  return FixSentence::kOther;
}

}  // namespace

const char NmeaGpsDevice::kStartCommands[] =
    "$PSRF103,00,00,01,01*25\r\n"
    "$PSRF103,01,00,00,01*25\r\n"
    "$PSRF103,02,00,00,01*26\r\n"
    "$PSRF103,03,00,05,01*22\r\n"
    "$PSRF103,04,00,01,01*21\r\n"
    "$PSRF103,05,00,01,01*20\r\n";

NmeaGpsDevice::NmeaGpsDevice() = default;

NmeaGpsDevice::~NmeaGpsDevice() {
  Stop();
  delete reader_;
}

void NmeaGpsDevice::Start(PositionListener* listener) {
  if (thread_ != nullptr) return;
  listener_ = listener;
  thread_ = new Thread(this);
  thread_->SetPriority(kThreadPriority);
  thread_->Start();
}

int NmeaGpsDevice::Stop() {
  if (thread_ == nullptr) return 0;
  thread_->Stop();
  delete thread_;
  thread_ = nullptr;
  listener_ = nullptr;
  return stream_ != nullptr ? stream_->Close() : 0;
}

int NmeaGpsDevice::AttachStream(DeviceStream* stream) {
  stream_ = stream;
  writer_ = stream != nullptr ? stream->GetWriter() : nullptr;
  delete reader_;
  reader_ = nullptr;
  if (stream == nullptr) return kStreamError;
  reader_ = new BufferedStreamReader(stream->GetReader(), kRingBytes);
  return reader_->SetTimeout(kReadTimeoutMs);
}

void NmeaGpsDevice::GetName(String& name) {
  SkinManager* skin = SkinManager::Instance();
  const char* text = skin != nullptr ? skin->GetText(7370) : nullptr;
  name = String(text != nullptr ? text : "BT GPS Receiver");
}

bool NmeaGpsDevice::Stopping() const { return thread_ == nullptr || !thread_->IsRunning() || thread_->IsPaused(); }

void NmeaGpsDevice::Step(Thread* thread) {
  PositionRecord record;
  if (ReadPosition(record)) {
    if (listener_ != nullptr) listener_->OnPosition(record);
  } else {
    thread->WaitForWake(kIdleMs);
  }
}

void NmeaGpsDevice::CountFailure(int& counter, std::int32_t status) {
  if (counter == 1) {
    counter = kReported;
    PositionRecord record;
    record.fixStatus = status;
    record.tick = Now();
    if (listener_ != nullptr) listener_->OnPosition(record);
  } else if (counter != kReported) {
    --counter;
  }
}

bool NmeaGpsDevice::ReadPosition(PositionRecord& record) {
  if (stream_ == nullptr || reader_ == nullptr) {
    thread_->WaitForWake(kRetryMs);
    return false;
  }
  if (!stream_->IsOpen()) {
    reader_->ResetInput();
    lineLength_ = 0;
    const int opened = stream_->Open();
    if (opened == kStreamOk) {
      openFailures_ = kFailuresBeforeReport;
      // A new link has its own 5 s before it counts as lost, however long ago the last fix was.
      SetLastDataTick(Now());
      if (SendStartCommands() != kStreamOk) {
        thread_->WaitForWake(kRetryMs);
        return false;
      }
    } else {
      // The configuration counter is never reset: its record comes once in the device's life.
      if (opened == kOpenConfigurationError) {
        CountFailure(configurationFailures_, PositionRecord::kConfigurationError);
      } else {
        CountFailure(openFailures_, PositionRecord::kPortError);
      }
      thread_->WaitForWake(kRetryMs);
      return false;
    }
  }
  return ReadBytes(record) == kStreamOk;
}

int NmeaGpsDevice::SendStartCommands() {
  if (writer_ == nullptr) return kStreamNotOpen;
  std::uint32_t written = 0;
  const int result = writer_->Write(kStartCommands, sizeof kStartCommands - 1, written);
  if (result != kStreamOk) stream_->Close();
  return result;
}

int NmeaGpsDevice::ReadBytes(PositionRecord& record) {
  int result = kStreamOk;
  for (;;) {
    char byte = 0;
    std::uint32_t count = 0;
    result = reader_->Read(&byte, 1, count);
    // A source that answers success without bytes has nothing to say: a time-out, so that a
    // silent receiver still meets the link-loss rule.
    if (result == kStreamOk && count == 0) result = kStreamTimeout;
    if (result != kStreamOk) break;
    if (TakeByte(byte, record)) {
      SetLastDataTick(record.tick);
      return kStreamOk;
    }
    if (Stopping()) break;
  }
  if (Stopping()) result = kStopped;
  const std::uint32_t now = Now();
  if (!(result == kStreamTimeout && now - LastDataTick() <= kLinkLossMs)) {
    // Reopened, with the start commands, at the next step.
    stream_->Close();
    SetLastDataTick(now);
  }
  return result;
}

bool NmeaGpsDevice::TakeByte(char byte, PositionRecord& record) {
  line_[lineLength_++] = byte;
  if (lineLength_ >= kLineBytes) {
    lineLength_ = 0;
    return false;
  }
  return ExtractLine(record);
}

bool NmeaGpsDevice::ExtractLine(PositionRecord& record) {
  const void* found = std::memchr(line_, '\n', lineLength_);
  if (found == nullptr) {
    if (lineLength_ >= kLineBytes - 1) lineLength_ = 0;
    return false;
  }
  const auto end = static_cast<std::uint32_t>(static_cast<const char*>(found) - line_) + 1;
  char text[kLineBytes + 1];
  std::memcpy(text, line_, end);
  text[end] = 0;
  std::memmove(line_, line_ + end, lineLength_ - end);
  lineLength_ -= end;
  return ParseSentence(record, text);
}

bool NmeaGpsDevice::ParseSentence(PositionRecord& record, char* line) {
  if (line == nullptr || !ChecksumMatches(line)) return false;
  FieldTokenizer fields;
  const int count = fields.SplitInPlace(line);
  const char* name = fields.GetToken(0);
  if (name == nullptr) return false;
  char talker[3] = {};
  const FixSentence type = FixSentenceOf(name, talker);
  if (type == FixSentence::kGga) {
    if (count != 15) return false;
    long satellites = 0;
    heldSatellitesValid_ = ReadInteger(fields.GetToken(7), kMaxSatellites, satellites) && satellites >= 0;
    heldSatellites_ = heldSatellitesValid_ ? static_cast<std::int32_t>(satellites) : 0;
    double hdop = 0.0;
    heldHdopValid_ = ReadDecimal(fields.GetToken(8), hdop) && nmea::WithinLimit(hdop, kMaxHdop);
    heldHdop_ = heldHdopValid_ ? static_cast<float>(hdop) : 0.0f;
    long altitude = 0;
    heldAltitudeValid_ = ReadInteger(fields.GetToken(9), kMaxAltitudeMetres, altitude);
    heldAltitude_ = heldAltitudeValid_ ? static_cast<double>(altitude) : 0.0;
    return false;
  }
  // 11 data fields; 12 with the mode indicator (NMEA 2.3); 13 with the navigational status as well
  // (NMEA 4.1). The record has no place for those two, so a navigational status "V" (no integrity
  // information) leaves an "A" fix valid.
  if (type != FixSentence::kRmc || count < 12 || count > 14) return false;
  if (RepeatsReportedFix(talker, fields.GetToken(1), fields.GetToken(9))) {
    // The GGA values held go with the repeated fix, not with the next one.
    ClearHeldGga();
    return false;
  }

  CalendarTime utc;
  const char* time = fields.GetToken(1);
  utc.hour = static_cast<std::int16_t>(Pair(time, 0));
  utc.minute = static_cast<std::int16_t>(Pair(time, 2));
  utc.second = static_cast<std::int16_t>(Pair(time, 4));
  record.fixStatus = fields.GetToken(2)[0] == 'A' ? PositionRecord::kValidFix : PositionRecord::kNoFix;

  double degrees = 0.0;
  record.latitudeValid = ReadCoordinate(fields.GetToken(3), fields.GetToken(4), 'N', 'S', kMaxLatitude, degrees) ? 1 : 0;
  record.latitude = record.latitudeValid ? degrees : 0.0;
  record.longitudeValid = ReadCoordinate(fields.GetToken(5), fields.GetToken(6), 'E', 'W', kMaxLongitude, degrees) ? 1 : 0;
  record.longitude = record.longitudeValid ? degrees : 0.0;

  double knots = 0.0;
  if (ReadDecimal(fields.GetToken(7), knots) && nmea::WithinLimit(knots * 1.852, kMaxSpeedKmh)) {
    record.SetSpeed(knots * 1.852);
  } else {
    record.ClearSpeed();
  }
  double course = 0.0;
  record.courseValid = ReadDecimal(fields.GetToken(8), course) && nmea::WithinLimit(course, kMaxCourse) ? 1 : 0;
  record.course = record.courseValid ? course : 0.0;

  const char* date = fields.GetToken(9);
  if (std::strlen(date) == 6) {
    utc.day = static_cast<std::int16_t>(Pair(date, 0));
    utc.month = static_cast<std::int16_t>(Pair(date, 2));
    const int year = Pair(date, 4);
    utc.year = year >= 0 ? year + 2000 : -1;
  }
  record.utc = utc;
  // A year from 2005 on, and a day that exists in its month.
  record.dateValid = utc.year >= kMinDateYear && utc.month >= 1 && utc.day >= 1 &&
                             DateTime(static_cast<std::uint16_t>(utc.year), static_cast<std::uint8_t>(utc.month),
                                      static_cast<std::uint8_t>(utc.day), 0, 0, 0)
                                 .IsValid()
                         ? 1
                         : 0;
  record.tick = Now();

  record.satellites = heldSatellites_;
  record.satellitesValid = heldSatellitesValid_ ? 1 : 0;
  record.hdop = heldHdop_;
  record.hdopValid = heldHdopValid_ ? 1 : 0;
  record.altitude = heldAltitude_;
  record.altitudeValid = heldAltitudeValid_ ? 1 : 0;
  record.signalQuality = heldSatellitesValid_ ? (heldSatellites_ < 7 ? 14 * heldSatellites_ : 100) : 0;
  record.signalQualityValid = heldSatellitesValid_ ? 1 : 0;
  ClearHeldGga();
  RememberReportedFix(record, talker, fields.GetToken(1), fields.GetToken(9));
  return true;
}

void NmeaGpsDevice::ClearHeldGga() {
  heldSatellites_ = 0;
  heldSatellitesValid_ = false;
  heldHdop_ = 0.0f;
  heldHdopValid_ = false;
  heldAltitude_ = 0.0;
  heldAltitudeValid_ = false;
}

bool NmeaGpsDevice::RepeatsReportedFix(const char* talker, const char* time, const char* date) const {
  return lastFixWhole_ && *time != 0 && std::strcmp(talker, lastFixTalker_) != 0 && lastFixTime_ == time &&
         lastFixDate_ == date;
}

void NmeaGpsDevice::RememberReportedFix(const PositionRecord& record, const char* talker, const char* time,
                                        const char* date) {
  // Only a record that lacks nothing can stand for its fix: after one without a fix yet or with a
  // malformed field, the same fix from another talker still gives its record.
  lastFixWhole_ = record.fixStatus == PositionRecord::kValidFix && record.latitudeValid && record.longitudeValid &&
                  record.speedValid && record.courseValid && record.dateValid && record.utc.hour >= 0 &&
                  record.utc.minute >= 0 && record.utc.second >= 0;
  std::memcpy(lastFixTalker_, talker, sizeof lastFixTalker_);
  lastFixTime_ = time;
  lastFixDate_ = date;
}
