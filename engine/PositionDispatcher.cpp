/*
 * Takes in GPS fixes on the caller's thread and shares the newest position with listeners on a
 * worker. HandleFix runs the filter chain, stores the result and wakes the worker, whose Run step
 * then calls the listeners; InjectFix skips the chain. One lock covers storing and delivery, so a
 * listener reads a position that no new fix can change during its call.
 */
#include "engine/PositionDispatcher.h"

#include <ostream>

#include "engine/GeoMath.h"
#include "engine/GpsFix.h"
#include "engine/PositionFilter.h"
#include "engine/ScopedLock.h"

void FilteredPosition::Assign(const GpsFix& fix) {
  fixValid = fix.fixKind != 0 ? 1 : 0;
  positionValid = fixValid;
  heading = static_cast<std::int16_t>(TruncToInt(fix.course));
  headingValid = fix.courseValid;
  tick = fix.tick;
  speed = fix.speed;
  speedValid = fix.speedValid;
  hdop = fix.hdop;
  hdopValid = fix.hdopValid;
  satellites = fix.satellites;
  satellitesValid = fix.satellitesValid;
  latitude = fix.latitude;
  longitude = fix.longitude;
  time = fix.utc;
  mapX = fix.mercatorX;
  mapY = fix.mercatorY;
}

std::ostream& operator<<(std::ostream& os, const FilteredPosition& p) {
  return os << "FilteredPosition(fix=" << int(p.fixValid) << " lat=" << p.latitude << " lon=" << p.longitude
            << " map=(" << p.mapX << ", " << p.mapY << ") heading=" << p.heading << (p.headingValid ? "" : "?")
            << " speed=" << p.speed << (p.speedValid ? "" : "?") << " sats=" << p.satellites
            << (p.satellitesValid ? "" : "?") << " hdop=" << p.hdop << (p.hdopValid ? "" : "?")
            << " tick=" << p.tick << " " << p.time << ")";
}

PositionDispatcher::~PositionDispatcher() {
  for (PositionFilter* filter : filters_) delete filter;
}

void PositionDispatcher::HandleFix(GpsFix* fix) {
  if (fix == nullptr) return;
  ScopedLock hold(lock_);
  for (PositionFilter* filter : filters_) {
    // The filters compare the fix with the position stored before it, so storing has to wait until
    // the chain is done. A drop also hides the fix from the filters after this one.
    if (filter->Filter(fix, &current_) == PositionFilter::kDrop) return;
  }
  if (frozen_ == 0) StoreCurrent(*fix);
  if (fix->simulated == 0) filtered_.Assign(*fix);
  if (frozen_ == 0) Wake();
}

void PositionDispatcher::Freeze() {
  ScopedLock hold(lock_);
  frozen_ = 1;
}

// Does not wake the worker: listeners hear nothing new until the next fix passes or a signal
// comes.
void PositionDispatcher::Unfreeze() {
  ScopedLock hold(lock_);
  frozen_ = 0;
}

bool PositionDispatcher::IsFrozen() const { return frozen_ != 0; }

void PositionDispatcher::InjectFix(GpsFix* fix) {
  if (fix == nullptr) return;
  ScopedLock hold(lock_);
  StoreCurrent(*fix);
  Wake();
}

// Add a filter only once, since the destructor deletes every entry.
void PositionDispatcher::AddHandler(PositionFilter* filter) {
  if (filter == nullptr) return;
  ScopedLock hold(lock_);
  filters_.push_back(filter);
}

void PositionDispatcher::AddListener(PositionSampleListener* listener) {
  if (listener == nullptr) return;
  ScopedLock hold(lock_);
  listeners_.push_back(listener);
}

bool PositionDispatcher::Run() {
  ScopedLock hold(lock_);
  // A stored fix of kind 0 clears this flag, so a wake then reaches no listener.
  if (current_.fixValid != 0) {
    for (PositionSampleListener* listener : listeners_) listener->OnPositionSample(&current_);
  }
  return false;
}

void PositionDispatcher::SignalWorker() { Wake(); }

void PositionDispatcher::Wake() {
  if (worker_ != nullptr) worker_->Wake();
}

void PositionDispatcher::StoreCurrent(const GpsFix& fix) {
  current_.position.latitude = fix.latitude;
  current_.position.longitude = fix.longitude;
  current_.mapPosition.x = fix.mercatorX;
  current_.mapPosition.y = fix.mercatorY;
  // The cached cosine belongs to the previous latitude: keeping it would scale every later ground
  // distance by the latitude of the first fix.
  current_.mapPosition.cosValid = 0;
  current_.heading = static_cast<std::int16_t>(TruncToInt(fix.course));
  current_.headingValid = fix.courseValid;
  // An unknown speed becomes 0 here, while FilteredPosition keeps the raw value beside its flag.
  current_.speed = fix.speedValid != 0 ? static_cast<std::int16_t>(TruncToInt(fix.speed)) : 0;
  current_.fixValid = fix.fixKind != 0 ? 1 : 0;
  current_.tick = fix.tick;
  current_.simulated = fix.simulated;
  current_.time = fix.utc;
  current_.time.cacheValid = 0;
  // Skips 0 on wrap-around: 4294967295 is followed by 1.
  current_.sequence = current_.sequence == UINT32_MAX ? 1 : current_.sequence + 1;
}
