// The map element as the map view state sees it: a rectangle, a lock, and the repaints it was sent.
#pragma once

#include <atomic>

#include "foundation/CriticalSection.h"
#include "mapview/MapViewTarget.h"
#include "skin/SkinEvents.h"

class FakeMapViewElement : public MapViewTarget {
 public:
  explicit FakeMapViewElement(int width = 240, int height = 320) : rect_{0, width - 1, 0, height - 1} {}
  CriticalSection& GetElementLock() override { return lock_; }
  SkinRect GetElementRect() override { return rect_; }
  SkinRect GetLocalRect() override { return SkinRect{0, rect_.x2 - rect_.x1, 0, rect_.y2 - rect_.y1}; }
  void PostToFrame(SEV_EVENT* event) override {
    if (event->type == kEventInvalidate) ++repaints;
    delete event;
  }
  std::atomic<int> repaints{0};

 private:
  CriticalSection lock_;
  SkinRect rect_;
};
