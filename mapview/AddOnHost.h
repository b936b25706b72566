// The host of the outside map add-on, as the map screen sees it: it keeps the map view state it
// may ask to repaint, and takes the map position of a long press on the map. Without an add-on
// library every operation does nothing, which is all this host does until the add-on is loaded
// by the device services.
#pragma once

#include "foundation/CriticalSection.h"
#include "graphics/render/PolygonPoints.h"

class MapViewState;

class AddOnHost {
 public:
  AddOnHost() = default;
  AddOnHost(const AddOnHost&) = delete;
  AddOnHost& operator=(const AddOnHost&) = delete;
  virtual ~AddOnHost() = default;

  // The state to repaint when the add-on asks; null clears it. Written under the host's lock.
  void SetMapViewState(MapViewState* state) {
    LockGuard hold(&lock_);
    state_ = state;
  }
  MapViewState* GetMapViewState() {
    LockGuard hold(&lock_);
    return state_;
  }

  // A long press on the map, at this point in the map's Mercator coordinates (whole units).
  virtual void NotifyClick(const Point&) {}

 private:
  CriticalSection lock_;
  MapViewState* state_ = nullptr;
};
