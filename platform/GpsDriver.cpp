/*
 * Plays a GPS port driver: it holds a queue of fixes behind one mutex and hands them out as binary
 * records through a device control. The fixes come from a script set by the caller or, when none
 * was set, from an NMEA log decoded at the first open. Open loads the log, HasNewFix tells whether
 * the queue position is short of the end, and IoControl writes a record and moves that position
 * on. The remaining functions replace, extend or reset the script and read back what was recorded.
 */
#include "platform/GpsDriver.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace ce {
namespace {

struct DriverState {
  GpsDriverScript script;
  bool scripted = false;  // false: the configured log is read at the next open
  // Set before the log is read, so a missing or empty log is not tried again at each open.
  bool logRead = false;
  std::size_t next = 0;   // the first fix not handed out yet
  std::size_t eventWaits = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> modes;
};

// Not recursive: ReadConfiguredLog runs with it already held and must not take it.
std::mutex gMutex;
DriverState& State() {
  static DriverState state;
  return state;
}

// The value's type decides the width, so a field's type must match the layout: the 16-bit hour 258
// becomes the bytes 02 01.
template <class T>
void Put(std::uint8_t* at, T value) {
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  // The record is little-endian whatever the host's order.
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    at[i] = bytes[std::endian::native == std::endian::little ? i : sizeof(T) - 1 - i];
  }
}

// Assembled in unsigned arithmetic, so a top byte of 0x80 or more does not overflow a signed
// shift; FF FF FF FF gives -1.
std::int32_t GetInt32(const std::uint8_t* at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                   static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A sentence with "*hh" must carry the exclusive-or of the characters between "$" and "*".
bool ChecksumHolds(const std::string& line) {
  const std::size_t star = line.find('*');
  if (star == std::string::npos) return true;
  // Two hex digits must follow the star; characters after them, such as a carriage return, are
  // ignored.
  if (star + 2 >= line.size() || Hex(line[star + 1]) < 0 || Hex(line[star + 2]) < 0) return false;
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return static_cast<unsigned>(Hex(line[star + 1]) * 16 + Hex(line[star + 2])) == sum;
}

// Empty fields are kept, so "A,,B" gives three and each value stays at its fixed index; the
// checksum part is cut off first.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : line.substr(0, line.find('*'))) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else if (c != '\r' && c != '\n') {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

// "dddmm.mmmm" with its hemisphere; false when malformed.
bool Coordinate(const std::string& value, const std::string& hemisphere, char negative, double& degrees) {
  if (value.empty() || hemisphere.size() != 1) return false;
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  if (end == nullptr || *end != 0 || !std::isfinite(v)) return false;
  // 4807.038 splits into 48 degrees and 7.038 minutes, which gives 48 + 7.038 / 60 = 48.1173.
  const double whole = std::trunc(v / 100.0);
  degrees = whole + (v - whole * 100.0) / 60.0;
  if (hemisphere[0] == negative) degrees = -degrees;
  return true;
}

bool Number(const std::string& value, double& number) {
  // Without this test an empty field would pass as 0, since strtod stops right at the terminator.
  if (value.empty()) return false;
  char* end = nullptr;
  number = std::strtod(value.c_str(), &end);
  return end != nullptr && *end == 0 && std::isfinite(number);
}

void ReadConfiguredLog(DriverState& state) {
  // Fixes set or added by a caller rule out the log until ResetGpsDriver.
  if (state.scripted || state.logRead) return;
  state.logRead = true;
  const DeviceConfig config = GetDeviceConfig();
  if (!config.gpsDriverLog.empty()) state.script.fixes = DecodeGpsDriverLog(GetDeviceRoot() + "/" + config.gpsDriverLog);
}

}  // namespace

void WriteGpsFixRecord(const GpsDriverFix& fix, std::uint8_t* record) {
  // Bytes between the fields stay zero, so no stale buffer contents reach the caller.
  std::memset(record, 0, kGpsFixRecordBytes);
  Put(record + GpsFixLayout::kHour, fix.hour);
  Put(record + GpsFixLayout::kMinute, fix.minute);
  Put(record + GpsFixLayout::kSecond, fix.second);
  const std::pair<double, std::uint8_t> values[] = {
      {fix.latitude, fix.latitudeFlag}, {fix.longitude, fix.longitudeFlag}, {fix.course, fix.courseFlag},
      {fix.speedKmh, fix.speedFlag}};
  // The array's order must follow the layout: values go to 16, 32, 48 and 64, their flags to 24,
  // 40, 56 and 72.
  std::size_t at = GpsFixLayout::kLatitude;
  for (const auto& [value, flag] : values) {
    Put(record + at, value);
    record[at + GpsFixLayout::kFlagAfter] = flag;
    at += 16;
  }
  Put(record + GpsFixLayout::kState, fix.state);
}

void SetGpsDriverScript(const GpsDriverScript& script) {
  std::lock_guard<std::mutex> lock(gMutex);
  DriverState& state = State();
  state.script = script;
  state.scripted = true;
  state.next = 0;
  state.eventWaits = 0;
}

void ResetGpsDriver() {
  std::lock_guard<std::mutex> lock(gMutex);
  State() = DriverState{};
}

void AddGpsDriverFixes(const std::vector<GpsDriverFix>& fixes) {
  std::lock_guard<std::mutex> lock(gMutex);
  DriverState& state = State();
  state.scripted = true;
  // The position stays, so a queue that was used up has fixes waiting again.
  state.script.fixes.insert(state.script.fixes.end(), fixes.begin(), fixes.end());
}

std::vector<std::pair<std::int32_t, std::int32_t>> GetGpsDriverModes() {
  std::lock_guard<std::mutex> lock(gMutex);
  return State().modes;
}

std::size_t GpsDriverFixesHandedOut() {
  std::lock_guard<std::mutex> lock(gMutex);
  return State().next;
}

std::size_t GpsDriverEventWaits() {
  std::lock_guard<std::mutex> lock(gMutex);
  return State().eventWaits;
}

std::vector<GpsDriverFix> DecodeGpsDriverLog(const std::string& hostPath) {
  std::vector<GpsDriverFix> fixes;
  std::ifstream in(hostPath);
  std::string line;
  while (std::getline(in, line)) {
    // Characters 1 and 2 are not checked, so "$GPRMC" and "$GNRMC" are both taken.
    if (line.size() < 7 || line[0] != '$' || line.compare(3, 3, "RMC") != 0 || !ChecksumHolds(line)) continue;
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 10) continue;
    GpsDriverFix fix;
    // "123519.00" gives 12:35:19; a field under six characters leaves the time at zero.
    if (f[1].size() >= 6) {
      fix.hour = static_cast<std::int16_t>(std::atoi(f[1].substr(0, 2).c_str()));
      fix.minute = static_cast<std::int16_t>(std::atoi(f[1].substr(2, 2).c_str()));
      fix.second = static_cast<std::int16_t>(std::atoi(f[1].substr(4, 2).c_str()));
    }
    const bool valid = f[2] == "A";
    fix.state = valid ? 2 : 0;
    // Coordinate runs only for a valid sentence and writes only on success, so a flag of 0 goes
    // with a position of 0.
    fix.latitudeFlag = valid && Coordinate(f[3], f[4], 'S', fix.latitude) ? 1 : 0;
    fix.longitudeFlag = valid && Coordinate(f[5], f[6], 'W', fix.longitude) ? 1 : 0;
    double knots = 0.0;
    // Speed and course are decoded whatever the status letter says; 10 knots become 18.52 km/h.
    if (Number(f[7], knots)) {
      fix.speedKmh = knots * 1.852;
      fix.speedFlag = 1;
    }
    fix.courseFlag = Number(f[8], fix.course) ? 1 : 0;
    fixes.push_back(fix);
  }
  return fixes;
}

namespace gpsdriver {

bool IsPresent() { return GetDeviceConfig().gpsDriver; }

bool Open() {
  std::lock_guard<std::mutex> lock(gMutex);
  DriverState& state = State();
  ReadConfiguredLog(state);
  return !state.script.openFails;
}

bool WaitFails() {
  std::lock_guard<std::mutex> lock(gMutex);
  ++State().eventWaits;
  return State().script.wait == GpsDriverWait::kFails;
}

bool HasNewFix() {
  std::lock_guard<std::mutex> lock(gMutex);
  const DriverState& state = State();
  return state.script.wait == GpsDriverWait::kEvents && state.next < state.script.fixes.size();
}

BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
  std::lock_guard<std::mutex> lock(gMutex);
  DriverState& state = State();
  if (code == IOCTL_GPS_SET_MODE) {
    if (in == nullptr || inSize < kGpsModeRecordBytes) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    state.modes.emplace_back(GetInt32(bytes), GetInt32(bytes + 4));
    if (returned != nullptr) *returned = kGpsModeRecordBytes;
    return TRUE;
  }
  if (code != IOCTL_GPS_GET_FIX) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (out == nullptr || outSize < kGpsFixRecordBytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The newest fix; a driver that has handed out every fix repeats the last one.
  GpsDriverFix fix;
  const std::vector<GpsDriverFix>& fixes = state.script.fixes;
  // With no fixes at all the record is all zero and the call still succeeds.
  if (state.next < fixes.size()) {
    fix = fixes[state.next++];
  } else if (!fixes.empty()) {
    fix = fixes.back();
  }
  WriteGpsFixRecord(fix, static_cast<std::uint8_t*>(out));
  // The scripted count may differ from the 152 bytes that were written.
  if (returned != nullptr) *returned = state.script.answerBytes;
  return TRUE;
}

}  // namespace gpsdriver

}  // namespace ce
