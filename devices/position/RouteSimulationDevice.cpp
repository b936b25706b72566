/*
 * Turns positions handed in at irregular moments into a steady stream of reports.
 * SetSimulatedPosition builds a whole record and swaps it in under lock_, and ReportNow copies it
 * out on each timer tick and passes the copy on, so the same position goes out again until a new
 * one replaces it. Start and Stop decide whether the timer runs and who listens.
 */
#include "devices/position/RouteSimulationDevice.h"

#include "foundation/CalendarTime.h"
#include "foundation/String.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"

RouteSimulationDevice::RouteSimulationDevice(TimerManager* timers) : Timer(kIntervalMs, true), timers_(timers) {
  record_.simulated = 1;
}

RouteSimulationDevice::~RouteSimulationDevice() { Stop(); }

void RouteSimulationDevice::Start(PositionListener* listener) {
  {
    LockGuard guard(&lock_);
    listener_ = listener;
  }
  // A second Start without a Stop swaps the listener but does not add the timer twice.
  if (registered_ == nullptr) {
    registered_ = timers_ != nullptr ? timers_ : TimerManager::Instance();
    if (registered_ != nullptr) registered_->Add(this);
  }
}

int RouteSimulationDevice::Stop() {
  // The timer goes first: removal waits for a report in progress on another thread.
  if (registered_ != nullptr) registered_->Remove(this);
  registered_ = nullptr;
  LockGuard guard(&lock_);
  listener_ = nullptr;
  return 0;
}

void RouteSimulationDevice::GetName(String& name) { name = String("Route Simulation"); }

void RouteSimulationDevice::SetSimulatedPosition(double longitude, double latitude, double speed, int speedValid,
                                                 double course, int courseValid) {
  PositionRecord r;
  r.simulated = 1;
  r.latitude = latitude;
  r.latitudeValid = 1;
  r.longitude = longitude;
  r.longitudeValid = 1;
  r.course = courseValid == 1 ? course : 0.0;
  r.courseValid = courseValid == 1 ? 1 : 0;
  if (speedValid == 1) {
    r.SetSpeed(speed);
  } else {
    r.ClearSpeed();
  }
  r.fixStatus = PositionRecord::kValidFix;
  r.signalQualityValid = 1;
  // UTC from the local clock less the local hour offset.
  CalendarTime local;
  local.SetToLocalNow();
  const std::uint32_t localSeconds = local.ToSecondsSince1970();
  const std::int64_t seconds = static_cast<std::int64_t>(localSeconds) - GetLocalHourOffset() * 3600LL;
  // With an offset of 2 hours, 14:00 local gives 12:00 UTC. A rejected clock, or a result that
  // does not fit 32 bits, leaves utc as constructed.
  if (localSeconds != CalendarTime::kRejectedSeconds && seconds > 0 && seconds <= 0xFFFFFFFFLL) r.utc.SetFromSecondsSince1970(static_cast<std::uint32_t>(seconds));
  r.dateValid = r.utc.year >= kMinDateYear ? 1 : 0;
  // Locked just for the copy, so that a report on another thread cannot pick up half a position.
  LockGuard guard(&lock_);
  record_ = r;
}

void RouteSimulationDevice::ReportNow() {
  PositionListener* listener = nullptr;
  PositionRecord record;
  {
    LockGuard guard(&lock_);
    listener = listener_;
    record = record_;
  }
  if (listener == nullptr) return;
  record.tick = ce::GetTickCount();
  // Reported without the lock: the listener may hand the next position in at once.
  listener->OnPosition(record);
}

PositionRecord RouteSimulationDevice::GetRecord() {
  LockGuard guard(&lock_);
  return record_;
}
