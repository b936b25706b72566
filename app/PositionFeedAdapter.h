// The position feed of the engine: receives every record of the position manager (on the device
// threads) and hands the fixes of status 1 and 2 to the engine as a GpsFix.
#pragma once

#include <atomic>

#include "app/PositionRecord.h"

class GpsFix;
class GpsFixHandler;

class PositionFeedAdapter : public PositionListener {
 public:
  // The engine's position dispatcher; null before the engine exists and after it stopped (fixes
  // arriving then are dropped).
  void SetTarget(GpsFixHandler* target) { target_.store(target, std::memory_order_release); }
  GpsFixHandler* GetTarget() const { return target_.load(std::memory_order_acquire); }

  void OnPosition(const PositionRecord& record) override;

  // The engine's fix for a record.
  static void BuildFix(const PositionRecord& record, GpsFix& fix);

 private:
  std::atomic<GpsFixHandler*> target_{nullptr};
};
