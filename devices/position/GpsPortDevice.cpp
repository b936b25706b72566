/*
 * Runs a worker thread that opens the driver's stream, arms its data event, waits for it, fetches
 * one binary fix record and hands the mapped record to the listener. The stream must be attached
 * before a fix can be read. A stop sets a flag and disarms the event under the same lock that
 * covers the worker's open and arm, so neither can slip past the other. The mode record is sent
 * separately, through a static method that needs no worker.
 */
#include "devices/position/GpsPortDevice.h"

#include <bit>
#include <cstring>

#include "devices/position/NmeaGpsDevice.h"
#include "devices/position/NmeaNumbers.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "foundation/Thread.h"
#include "platform/Clock.h"

namespace {

// Field offsets of the driver's fix record (little-endian); each double is followed by its flag
// byte 8 bytes later.
constexpr std::size_t kHourAt = 0;
constexpr std::size_t kMinuteAt = 2;
constexpr std::size_t kSecondAt = 4;
constexpr std::size_t kLatitudeAt = 16;
constexpr std::size_t kLongitudeAt = 32;
constexpr std::size_t kCourseAt = 48;
constexpr std::size_t kSpeedAt = 64;
constexpr std::size_t kFlagAfter = 8;
constexpr std::size_t kStateAt = 76;

std::uint64_t ReadU64(const std::uint8_t* at) {
  std::uint64_t value = 0;
  // Runs from the highest byte down, so that at[0] ends up as the lowest 8 bits whatever the
  // alignment of the record.
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

std::int16_t ReadI16(const std::uint8_t* at) {
  // The bytes 2C 01 give 0x012C = 300, and FF FF gives -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

std::int32_t ReadI32(const std::uint8_t* at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                   static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

// The double at `at` when its flag byte is 1 and the value lies within the limit.
bool ReadValue(const std::uint8_t* fix, std::size_t at, double limit, double& value) {
  // The value is written even when the answer is false, so callers may use it only after true.
  value = std::bit_cast<double>(ReadU64(fix + at));
  return fix[at + kFlagAfter] == 1 && nmea::WithinLimit(value, limit);
}

void PutI32(std::uint8_t* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

GpsPortDevice::~GpsPortDevice() { Stop(); }

void GpsPortDevice::Start(PositionListener* listener) {
  // A second Start while the worker exists changes nothing, the listener included.
  if (thread_ != nullptr) return;
  listener_ = listener;
  {
    LockGuard guard(&streamLock_);
    // Cleared before the new worker exists; a flag left from an earlier stop would make every
    // ReadFix fail.
    stopRequested_ = false;
  }
  thread_ = new Thread(this);
  thread_->SetPriority(kThreadPriority);
  thread_->Start();
}

int GpsPortDevice::Stop() {
  if (thread_ == nullptr) return 0;
  // The worker has to be finished before the thread object, the listener and the open stream are
  // taken away, because Step uses all three.
  thread_->Stop();
  delete thread_;
  thread_ = nullptr;
  listener_ = nullptr;
  return stream_ != nullptr ? stream_->Close() : 0;
}

int GpsPortDevice::AttachStream(DeviceStream* stream) {
  stream_ = stream;
  return 0;
}

void GpsPortDevice::GetName(String& name) { name = String("GPS Port"); }

void GpsPortDevice::OnStopRequest() {
  // The worker may wait for the driver's data event without a time-out; a driver that fell silent
  // would hold the join for ever. Disarming the event ends that wait, and a wait begun after it
  // fails at once.
  LockGuard guard(&streamLock_);
  // Set even when the stream is closed: a worker about to open it then finds the flag and gives
  // up.
  stopRequested_ = true;
  if (stream_ != nullptr && stream_->IsOpen() && stream_->GetReader() != nullptr) {
    stream_->GetReader()->DisarmDataEvent();
  }
}

bool GpsPortDevice::Stopping() const { return thread_ == nullptr || !thread_->IsRunning(); }

void GpsPortDevice::Step(Thread* thread) {
  PositionRecord record;
  if (ReadFix(record)) {
    if (listener_ != nullptr) listener_->OnPosition(record);
  } else {
    // Only a failure pauses here. After a fix the next step goes straight back to waiting for the
    // data event, which sets the pace.
    thread->WaitForWake(kRetryMs);
  }
}

bool GpsPortDevice::ReadFix(PositionRecord& record) {
  if (stream_ == nullptr || stream_->GetReader() == nullptr) return false;
  StreamReader* reader = stream_->GetReader();
  {
    // If the stop got the lock first, the flag ends the attempt; if this block did, the stop finds
    // the stream open and disarms it.
    LockGuard guard(&streamLock_);
    if (stopRequested_) return false;
    if (!stream_->IsOpen()) {
      if (stream_->Open() != kStreamOk) return false;
      if (reader->ArmDataEvent() != kStreamOk) {
        // Left open but unarmed, the stream would skip this branch at the next attempt and never
        // be armed.
        stream_->Close();
        return false;
      }
    }
  }
  if (Stopping()) return false;
  if (reader->WaitDataEvent() != kStreamOk) return false;
  // A stop's disarm also ends the wait, without a fix.
  if (Stopping()) return false;
  std::uint8_t fix[kFixRecordBytes] = {};
  std::uint32_t returned = 0;
  // A record of any other length is refused, since the mapping reads at fixed offsets up to byte
  // 79.
  if (stream_->IoControl(kGetFixCode, nullptr, 0, fix, sizeof fix, returned) != kStreamOk ||
      returned != kFixRecordBytes) {
    return false;
  }
  MapFixRecord(fix, record);
  return true;
}

void GpsPortDevice::MapFixRecord(const std::uint8_t* fix, PositionRecord& record) {
  record.utc.hour = ReadI16(fix + kHourAt);
  record.utc.minute = ReadI16(fix + kMinuteAt);
  record.utc.second = ReadI16(fix + kSecondAt);
  record.dateValid = 0;

  double value = 0.0;
  // The same variable serves each field in turn, so a refused value is replaced by 0.0 and does
  // not reach the record.
  record.latitudeValid = ReadValue(fix, kLatitudeAt, NmeaGpsDevice::kMaxLatitude, value) ? 1 : 0;
  record.latitude = record.latitudeValid ? value : 0.0;
  record.longitudeValid = ReadValue(fix, kLongitudeAt, NmeaGpsDevice::kMaxLongitude, value) ? 1 : 0;
  record.longitude = record.longitudeValid ? value : 0.0;
  record.courseValid = ReadValue(fix, kCourseAt, NmeaGpsDevice::kMaxCourse, value) ? 1 : 0;
  record.course = record.courseValid ? value : 0.0;
  if (ReadValue(fix, kSpeedAt, NmeaGpsDevice::kMaxSpeedKmh, value)) {
    record.SetSpeed(value);
  } else {
    record.ClearSpeed();
  }
  // The tick is the device's own clock at the time of mapping, not a time from the driver.
  record.tick = ce::GetTickCount();

  const std::int32_t state = ReadI32(fix + kStateAt);
  // States 1 to 5 are taken over unchanged and 6 becomes 7; anything else, such as 0 or a negative
  // number, counts as no fix.
  if (state >= 1 && state <= 5) {
    record.fixStatus = state;
  } else if (state == 6) {
    record.fixStatus = kDriverState6Status;
  } else {
    record.fixStatus = PositionRecord::kNoFix;
  }
}

bool GpsPortDevice::SendMode(DeviceStream& stream, std::int32_t inUse, std::int32_t port) {
  if (!stream.IsOpen() && stream.Open() != kStreamOk) return false;
  std::uint8_t mode[kModeRecordBytes] = {};
  // In use 1 with port 3 gives the bytes 01 00 00 00 03 00 00 00.
  PutI32(mode, inUse);
  PutI32(mode + 4, port);
  std::uint32_t returned = 0;
  const int result = stream.IoControl(kSetModeCode, mode, sizeof mode, nullptr, 0, returned);
  stream.Close();
  return result == kStreamOk && returned == kModeRecordBytes;
}
