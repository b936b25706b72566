#include "app/frame/PositionManager.h"

#include <algorithm>
#include <cmath>

#include "app/PositionDevice.h"
#include "app/RouteSimulation.h"
#include "app/SettingsAccess.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesToRadians = 0.01745329251994;
constexpr double kRadiansToDegrees = 57.29577951308;
constexpr double kEarthRadiusM = 6371000.0;
constexpr double kKmhToMs = 0.2777777777777778;
// Kilometres per degree of latitude.
constexpr double kKmPerDegree = 111.11111111111111;
// The receiver's position lags behind the vehicle: it is moved on by 0.8 s at the speed.
constexpr double kLagDegreesPerMetre = 8.997975455522507e-06;
// Speeds and courses beyond these are no measurement; whole-number arithmetic on them would
// overflow.
constexpr double kMaxArithmeticKmh = 1.0e6;
constexpr double kMaxArithmeticCourse = 1.0e9;

bool NearZero(double latitude, double longitude) {
  return std::fabs(latitude) < PositionManager::kNoPositionDegrees &&
         std::fabs(longitude) < PositionManager::kNoPositionDegrees;
}

// Milliseconds from `from` to `to` on the wrapping 32-bit tick; across a wrap one less.
std::uint32_t Elapsed(std::uint32_t from, std::uint32_t to) { return to >= from ? to - from : to - from - 1; }

}  // namespace

PositionManager::PositionManager(SettingsAccess* settings) : settings_(settings) {}

PositionManager::~PositionManager() {
  StopDevice();
  if (simulation_ != nullptr) simulation_->Stop();
}

void PositionManager::SetRouteSimulation(std::unique_ptr<RouteSimulation> device) {
  if (simulation_ != nullptr) simulation_->Stop();
  simulation_ = std::move(device);
}

int PositionManager::Start() {
  {
    LockGuard guard(&lock_);
    LoadLastValidLocked();
  }
  StartDevice();
  return 1;
}

void PositionManager::Stop() {
  StopDevice();
  if (simulation_ != nullptr) simulation_->Stop();
  SaveLastValid();
}

void PositionManager::SetDevice(PositionDevice* device, DeviceStream* stream) {
  if (device != nullptr && stream != nullptr) device->AttachStream(stream);
  device_ = device;
}

int PositionManager::StopDevice() {
  PositionDevice* device = device_;
  return device != nullptr ? device->Stop() : 1;
}

void PositionManager::StartDevice() {
  if (PositionDevice* device = device_) device->Start(this);
}

void PositionManager::AddListener(PositionListener* listener) {
  if (listener == nullptr) return;
  LockGuard guard(&lock_);
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void PositionManager::RemoveListener(PositionListener* listener) {
  LockGuard guard(&lock_);
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  const auto index = static_cast<std::size_t>(it - listeners_.begin());
  listeners_.erase(it);
  // Deliveries under way skip nobody: the entries after the removed one moved down by one.
  for (Delivery* d = deliveries_; d != nullptr; d = d->outer) {
    if (index < d->next) --d->next;
  }
}

std::u16string PositionManager::GetTrackPath() {
  LockGuard guard(&trackLock_);
  return track_.GetPath();
}

PositionRecord PositionManager::GetCurrentPosition() {
  if (readHook_) readHook_();
  LockGuard guard(&lock_);
  return current_;
}

PositionRecord PositionManager::GetLastValidPosition() {
  if (readHook_) readHook_();
  LockGuard guard(&lock_);
  LoadLastValidLocked();
  return lastValid_;
}

void PositionManager::SetSimulation(bool on) {
  if (simulation_ != nullptr) {
    if (on && !simulationOn_) {
      simulation_->Start(this);
      // Its record arrives while the flag is still off and is dropped.
      simulation_->ReportNow();
    } else if (!on && simulationOn_) {
      simulation_->Stop();
    }
  }
  simulationOn_ = on && simulation_ != nullptr;
}

void PositionManager::SetSimulatedPosition(double longitude, double latitude, double speed, int speedValid,
                                           double course, int courseValid) {
  if (simulation_ == nullptr) return;
  if (frozen_) {
    const PositionRecord last = GetLastValidPosition();
    longitude = last.longitude;
    latitude = last.latitude;
  }
  simulation_->SetSimulatedPosition(longitude, latitude, speed, speedValid, course, courseValid);
  if (simulationOn_) simulation_->ReportNow();
}

void PositionManager::OnPosition(const PositionRecord& incoming) {
  PositionRecord record = incoming;
  if (record.simulated == 0) {
    if (simulationOn_ && frozen_ && record.fixStatus == PositionRecord::kValidFix &&
        record.speed > kEndFrozenSimulationKmh) {
      // The flag only: the route simulation's timer goes on, and its records are dropped.
      simulationOn_ = false;
    }
    {
      // Every real record, as the device reported it.
      LockGuard guard(&trackLock_);
      track_.Record(record);
    }
    PositionRecord lastValid;
    {
      LockGuard guard(&lock_);
      lastValid = lastValid_;
    }
    const bool reckoned = Correct(record, lastValid);
    if (record.fixStatus == PositionRecord::kValidFix && !reckoned) {
      // A dead-reckoned fix never becomes the last valid one: the next gap is again bridged from
      // the last real fix. A real fix supersedes the stored position for good.
      LockGuard guard(&lock_);
      lastValid_ = record;
      lastValidLoaded_ = true;
    }
    if (simulationOn_) {
      if (!frozen_ || record.fixStatus != PositionRecord::kValidFix) return;
      // Hold the simulation at this fix; its immediate report and its next timer report are
      // dropped.
      simulatedFixPending_ = true;
      const PositionRecord last = GetLastValidPosition();
      SetSimulatedPosition(last.longitude, last.latitude, last.speed, last.speedValid, last.course,
                           last.courseValid);
      simulatedFixPending_ = true;
    }
  } else {
    if (!simulationOn_) return;
    if (NearZero(record.latitude, record.longitude)) {
      const PositionRecord last = GetLastValidPosition();
      if (NearZero(last.latitude, last.longitude)) {
        SetSimulation(false);
        return;
      }
      record.latitude = last.latitude;
      record.longitude = last.longitude;
    }
    if (frozen_ && simulatedFixPending_) {
      simulatedFixPending_ = false;
      return;
    }
  }
  Notify(record);
}

void PositionManager::Notify(const PositionRecord& record) {
  LockGuard guard(&lock_);
  current_ = record;
  Delivery delivery;
  delivery.outer = deliveries_;
  deliveries_ = &delivery;
  while (delivery.next < listeners_.size()) {
    PositionListener* listener = listeners_[delivery.next++];
    listener->OnPosition(record);
  }
  deliveries_ = delivery.outer;
}

bool PositionManager::Correct(PositionRecord& r, const PositionRecord& last) {
  // Lag shift: the same step in degrees for both axes.
  if (r.speedValid && r.courseValid && std::fabs(r.speed) < kMaxArithmeticKmh &&
      std::fabs(r.course) < kMaxArithmeticCourse) {
    const int metres = static_cast<int>(r.speed * 0.36) * 800 / 1000;
    const double step = metres * kLagDegreesPerMetre;
    r.latitude += std::cos(r.course * kDegreesToRadians) * step;
    r.longitude += std::sin(r.course * kDegreesToRadians) * step;
  }

  bool reckoned = false;
  if (r.fixStatus == PositionRecord::kNoFix || r.fixStatus == PositionRecord::kLowerGradeFix) {
    const std::uint32_t elapsed = Elapsed(last.tick, r.tick);
    if (last.speedValid && elapsed >= kMinGapMs && elapsed <= kMaxGapMs) {
      reckoned = true;
      r.fixStatus = PositionRecord::kValidFix;
      r.course = last.course;
      // The position and course are those of the last valid fix, and valid as there: a record
      // without a fix has them clear.
      r.courseValid = last.courseValid;
      r.latitudeValid = last.latitudeValid;
      r.longitudeValid = last.longitudeValid;
      if (last.speed < kStandingKmh) {
        r.latitude = last.latitude;
        r.longitude = last.longitude;
        r.speed = 0.0;
        r.movingState = r.speedValid ? 2 : 0;
      } else {
        r.speed = last.speed;
        r.movingState = r.speedValid ? (r.speed >= PositionRecord::kMovingKmh ? 1 : 2) : 0;
        const double s = elapsed * 0.001 * last.speed * kKmhToMs;
        const double c = last.course * (1.0 / 180.0) * kPi;
        const double phi = last.latitude * (1.0 / 180.0) * kPi;
        r.latitude = last.latitude + s * std::cos(c) / (kEarthRadiusM * kPi) * 180.0;
        r.longitude = last.longitude + s * std::sin(c) * 180.0 / (std::cos(phi) * kEarthRadiusM * kPi);
      }
    }
  }
  // The course from the movement for valid fixes only; every record's course is brought into
  // range (a record without a valid fix reaches the listeners and the engine all the same).
  if (r.fixStatus == PositionRecord::kValidFix && std::fabs(r.course) < 0.5 && r.speed > kCourseFromMovementKmh) {
    const double dy = (r.latitude - last.latitude) * kKmPerDegree;
    const double dx = (r.longitude - last.longitude) * std::cos(r.latitude * kDegreesToRadians) * kKmPerDegree;
    r.course = std::atan2(dx, dy) * kRadiansToDegrees;
  }
  r.course = CourseInRange(r.course);
  return reckoned;
}

double PositionManager::CourseInRange(double c) {
  if (!(std::fabs(c) < kMaxArithmeticCourse)) return c;
  const long whole = static_cast<long>(c);
  if (c < 0.0) return c + (1 - whole / 360) * 360;
  if (c > 360.0) return c - (whole / 360) * 360;
  return c;
}

void PositionManager::LoadLastValidLocked() {
  if (lastValidLoaded_) return;
  lastValidLoaded_ = true;
  PositionRecord& r = lastValid_;
  r.fixStatus = PositionRecord::kLowerGradeFix;
  r.courseValid = 0;
  r.latitudeValid = 0;
  r.longitudeValid = 0;
  std::uint32_t direction = 0, x = kDefaultMercatorX, y = kDefaultMercatorY;
  bool hasDirection = false, hasX = false, hasY = false;
  if (settings_ != nullptr) {
    hasDirection = settings_->ReadDword(kSection, kDirectionName, direction, 0);
    hasX = settings_->ReadDword(kSection, kMercatorXName, x, kDefaultMercatorX);
    hasY = settings_->ReadDword(kSection, kMercatorYName, y, kDefaultMercatorY);
  }
  if (!hasDirection) direction = 0;
  if (!hasX) x = kDefaultMercatorX;
  if (!hasY) y = kDefaultMercatorY;
  if (hasDirection) {
    r.courseValid = 1;
    int degrees = static_cast<std::int32_t>(direction);
    if (degrees < 0) degrees = degrees % 360 + 360;
    if (degrees > 360) degrees = degrees % 360;
    r.course = degrees;
  }
  // Mercator x runs east, y north.
  r.longitudeValid = hasX ? 1 : 0;
  r.latitudeValid = hasY ? 1 : 0;
  GeoCoord coord;
  coord.SetFromMapPoint(MapPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
  r.latitude = coord.latitude;
  r.longitude = coord.longitude;
  if (hasDirection && hasX && hasY) r.fixStatus = PositionRecord::kValidFix;
  r.speed = 0.0;
  r.speedValid = 1;
  r.movingState = 2;
}

void PositionManager::SaveLastValid() {
  PositionRecord last;
  {
    LockGuard guard(&lock_);
    last = lastValid_;
  }
  if (settings_ == nullptr) return;
  if (last.courseValid && std::fabs(last.course) < kMaxArithmeticCourse) {
    // Stored courses lie within 0 to 360; the fraction is dropped.
    settings_->WriteDword(kSection, kDirectionName, static_cast<std::uint32_t>(static_cast<std::int32_t>(last.course)));
  }
  if (last.latitudeValid && last.longitudeValid) {
    MapPoint point;
    point.SetFromGeoCoord(GeoCoord(last.latitude, last.longitude));
    settings_->WriteDword(kSection, kMercatorXName, static_cast<std::uint32_t>(point.x));
    settings_->WriteDword(kSection, kMercatorYName, static_cast<std::uint32_t>(point.y));
  }
}
