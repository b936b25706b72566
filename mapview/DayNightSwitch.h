// Decides whether the map shows its day or its night colours. The mode comes from the map settings
// (automatic, day, night); in automatic mode the switch keeps the latest fix and every 8 seconds
// asks whether the sun stands above 6 degrees below the horizon there. Each change of the flag is
// told to the listeners (the map view state); other readers read the flag, one atomic word,
// without the lock.
//
// Threads: fixes arrive on the position device's thread and are only copied; timer, mode, start
// and stop run on the user-interface thread. Locks: the position manager's listener lock, then
// the switch lock, then the listener list's lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/PositionRecord.h"
#include "app/frame/NightFlagSource.h"
#include "foundation/CriticalSection.h"
#include "foundation/Timer.h"
#include "mapview/DayNightListenerList.h"

class DayNightListener;
class PositionManager;

class DayNightSwitch : public Timer, public PositionListener, public NightFlagSource {
 public:
  static constexpr std::int32_t kIntervalMs = 8000;
  // Modes of the map settings' Design value; any other value behaves as day.
  static constexpr std::int32_t kAutomatic = 1;
  static constexpr std::int32_t kDay = 2;
  static constexpr std::int32_t kNight = 3;

  // The position manager (not owned) is the source of fixes; null: none, automatic shows day.
  explicit DayNightSwitch(PositionManager* source);
  // The owner stops the switch first; a switch still started is stopped here.
  ~DayNightSwitch() override;

  // Takes the source's last valid fix, listens to the source and applies the mode again
  // (automatic evaluates at once and arms the timer). Without a source, or when started already,
  // only the mode is applied.
  void Start();
  // Stops the timer and leaves the source; mode and flag keep their values.
  void Stop();
  // Automatic evaluates at once when started (else day); day and night set the flag. Listeners
  // hear of every change of the flag.
  void SetMode(std::int32_t mode);

  // Evaluates and arms the timer again.
  void OnTimer() override;
  // Keeps a copy of the fix for the next evaluation.
  void OnPosition(const PositionRecord& record) override;

  void AddListener(DayNightListener* listener) { listeners_.Add(listener); }
  void RemoveListener(DayNightListener* listener) { listeners_.Remove(listener); }

  bool IsNight() const override { return nightFlag_.load(std::memory_order_relaxed) == 1; }
  // 0 day, 1 night.
  std::int32_t GetNightFlag() const { return nightFlag_.load(std::memory_order_relaxed); }
  std::int32_t GetMode();
  bool IsStarted();

  // The flag for a fix: 0 day, 1 night, -1 when the fix cannot tell (no valid fix, no valid date,
  // a time field unset).
  static std::int32_t NightFlagForFix(const PositionRecord& fix);

 private:
  void Evaluate();
  // Stores the flag; the listeners hear of it when it changed. Under the switch lock.
  void StoreFlag(std::int32_t flag);

  bool started_ = false;
  PositionManager* source_;
  PositionRecord fix_;
  CriticalSection lock_;
  std::atomic<std::int32_t> nightFlag_{0};
  std::int32_t mode_ = 0;
  DayNightListenerList listeners_;
};
