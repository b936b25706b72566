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
  void SetTarget(GpsFixHandler* target) { target_.store(target); }
  GpsFixHandler* GetTarget() const { return target_.load(); }
  // Clears the target and returns once no fix is on its way to the old one: a device thread that
  // read the target just before it was cleared may still be inside the engine, which must not be
  // destroyed under it.
  void ClearTargetAndWait();

  void OnPosition(const PositionRecord& record) override;

  // The engine's fix for a record.
  static void BuildFix(const PositionRecord& record, GpsFix& fix);

 private:
  std::atomic<GpsFixHandler*> target_{nullptr};
  // Fixes between reading the target and leaving it. Both are sequentially consistent: a fix
  // that counts itself after ClearTargetAndWait saw no fix in flight reads the cleared target.
  std::atomic<int> inFlight_{0};
};
