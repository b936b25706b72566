// The device's GPS port driver behind "GPS1:": a port the device owns (like "BTU0:" and "BTU4:" of
// platform/Serial.h), there when the device configuration says "gps driver = 1". It decodes the
// receiver itself and hands out ready fixes through two device controls of the port:
//   IOCTL_GPS_GET_FIX   no input, a 152-byte fix record out (layout below, little-endian);
//   IOCTL_GPS_SET_MODE  the 8-byte mode record in (receiver in use, COM port of the receiver).
// The port's event mask and wait work as on every port; EV_RXCHAR signals that a fix not handed
// out yet is waiting. Without one the wait blocks until SetCommMask releases it.
//
// Where the fixes come from, and how the driver misbehaves, is scripted: by a test through
// SetGpsDriverScript, or by the configuration line "gps driver log = <file in the device root>",
// an NMEA log whose RMC sentences the driver decodes into fixes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace ce {

constexpr DWORD IOCTL_GPS_GET_FIX = 0xC1B1200C;
constexpr DWORD IOCTL_GPS_SET_MODE = 0xC1B12014;
constexpr DWORD kGpsFixRecordBytes = 152;
constexpr DWORD kGpsModeRecordBytes = 8;

// Offsets of the fix record's fields.
struct GpsFixLayout {
  static constexpr std::size_t kHour = 0;  // signed 16-bit
  static constexpr std::size_t kMinute = 2;
  static constexpr std::size_t kSecond = 4;
  static constexpr std::size_t kLatitude = 16;  // 64-bit float, its flag byte 8 bytes later
  static constexpr std::size_t kLongitude = 32;
  static constexpr std::size_t kCourse = 48;
  static constexpr std::size_t kSpeed = 64;  // km/h
  static constexpr std::size_t kFlagAfter = 8;
  static constexpr std::size_t kState = 76;  // signed 32-bit
};

// One fix as the driver holds it. A flag byte of 1 means valid; the driver passes other values on.
struct GpsDriverFix {
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
  double latitude = 0.0;
  std::uint8_t latitudeFlag = 0;
  double longitude = 0.0;
  std::uint8_t longitudeFlag = 0;
  double course = 0.0;
  std::uint8_t courseFlag = 0;
  double speedKmh = 0.0;
  std::uint8_t speedFlag = 0;
  std::int32_t state = 0;  // 0 to 6 as the driver reports it; other values are passed on too
};

// Writes the fix into a 152-byte record, field by field.
void WriteGpsFixRecord(const GpsDriverFix& fix, std::uint8_t* record);

enum class GpsDriverWait {
  kEvents,  // EV_RXCHAR for each fix not handed out yet
  kFails,   // every event wait fails at once
  kBlocks,  // no event ever comes; only SetCommMask ends the wait
};

struct GpsDriverScript {
  std::vector<GpsDriverFix> fixes;  // handed out in order, one per IOCTL_GPS_GET_FIX
  DWORD answerBytes = kGpsFixRecordBytes;  // the byte count the fix control reports
  bool openFails = false;
  GpsDriverWait wait = GpsDriverWait::kEvents;
};

// Replaces the script (and forgets which fixes were handed out); the recorded modes stay.
void SetGpsDriverScript(const GpsDriverScript& script);
// Back to no script: the configured log, if any, is read at the next open. Clears the record.
void ResetGpsDriver();
// Appends fixes to the script; a blocked event wait sees them.
void AddGpsDriverFixes(const std::vector<GpsDriverFix>& fixes);

// What the programs did to the driver: the mode records sent, and the fixes handed out.
std::vector<std::pair<std::int32_t, std::int32_t>> GetGpsDriverModes();
std::size_t GpsDriverFixesHandedOut();
// Event waits begun on the driver's port.
std::size_t GpsDriverEventWaits();

// Decodes the RMC sentences of an NMEA log (a host file) into fixes: UTC time, position, course
// and speed; state 2 for a valid fix ("A"), else 0. Empty when the file cannot be read.
std::vector<GpsDriverFix> DecodeGpsDriverLog(const std::string& hostPath);

namespace gpsdriver {
// Inside platform/ only: the port's side of the driver (platform/Serial.cpp).
constexpr const char16_t* kPortKey = u"GPS1";
bool IsPresent();
// False when the script makes the open fail.
bool Open();
// Whether the event wait fails at once, and whether a fix is waiting.
// Counts the wait.
bool WaitFails();
bool HasNewFix();
BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);
}  // namespace gpsdriver

}  // namespace ce
