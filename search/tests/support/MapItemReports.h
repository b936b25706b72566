// What a map item provider reports to a tap, for tests: the items of its last report and their
// status, waited for with a time limit; and the map view's tap square around a tapped point.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/MapPoint.h"
#include "search/MapItemProvider.h"

class MapItemReports : public MapItemListener {
 public:
  void OnResults(MapItemProvider*, const DynMapItemArray& found, int s) override {
    std::lock_guard<std::mutex> lock(mutex);
    items = found;
    status = s;
    cv.notify_all();
  }
  // True once a report of items or of nothing found came within a minute.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return status == kNothingFound || status == kItems; });
  }
  std::mutex mutex;
  std::condition_variable cv;
  DynMapItemArray items;
  int status = -1;
};

// The map view's tap square: 38 x 38 pixels at s map units a pixel around the tapped point.
inline IntRect TapSquare(const MapPoint& tap, int s) {
  const int left = tap.x - (38 * s + 1) / 2, top = tap.y + (38 * s + 1) / 2;
  return IntRect(left, top, left + 38 * s, top - 38 * s);
}
