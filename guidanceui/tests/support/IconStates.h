// States of the manoeuvre status observable for the manoeuvre icons' tests, and the writer that
// puts one into the observable as the status model does.
#pragma once

#include <cstdint>

#include "foundation/CriticalSection.h"
#include "mapview/GpsStatusObservable.h"

// One state of the status observable.
struct IconState {
  const char* name;
  std::int32_t status = GpsStatusObservable::kManoeuvre;
  std::int32_t kind = GpsStatusObservable::kJunction;
  std::uint32_t legMask = 257;
  std::uint32_t exitLeg = 8;
  std::uint8_t direction = 0;
  std::int16_t angle = 0;
  bool leftHand = false;
  std::uint8_t sideLeft = 0;
  std::uint8_t sideRight = 0;
};

inline IconState Junction(const char* name, std::uint32_t mask, std::uint32_t exit) {
  IconState s{name};
  s.legMask = mask;
  s.exitLeg = exit;
  return s;
}
inline IconState Roundabout(const char* name, std::int32_t kind, std::uint32_t exit) {
  IconState s{name};
  s.kind = kind;
  s.legMask = 0x0921;  // legs 0, 5, 8 and 11
  s.exitLeg = exit;
  return s;
}
inline IconState Ramps(const char* name, std::uint32_t mask, std::uint32_t exit) {
  IconState s{name};
  s.kind = GpsStatusObservable::kRampLayout;
  s.legMask = mask;
  s.exitLeg = exit;
  return s;
}
inline IconState Announced(const char* name, std::uint8_t direction) {
  IconState s{name};
  s.status = GpsStatusObservable::kPreAnnouncement;
  s.direction = direction;
  return s;
}
inline IconState Homing(const char* name, std::int16_t angle) {
  IconState s{name};
  s.status = GpsStatusObservable::kNoRoute;
  s.angle = angle;
  return s;
}


// Puts the state into the observable and tells its observers, as the model does.
inline void ShowIconState(GpsStatusObservable& status, const IconState& state) {
  {
    LockGuard guard(status.GetLock());
    status.SetStatus(state.status);
    status.SetKind(state.kind);
    status.SetLegMask(state.legMask);
    status.SetExitLeg(state.exitLeg);
    status.SetPreAnnouncement(state.status == GpsStatusObservable::kPreAnnouncement ? 1 : 0, state.direction);
    status.SetDestinationAngle(state.angle);
    status.SetLeftHandTraffic(state.leftHand);
    status.SetSideStreets(state.sideLeft, state.sideRight);
    status.SetChanged(true);
  }
  status.NotifyObservers();
}
