// The entry of every GPS fix into the engine. A fix passes the chain of plausibility filters and
// becomes the current position; the dispatcher's worker then hands that position to every
// position listener (route point resolver, routing manager, position handler, guidance updater).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/DateTime.h"
#include "engine/GpsFixHandler.h"
#include "engine/PositionSample.h"
#include "engine/WorkerFactory.h"

class GpsFix;
class Lockable;
class PositionFilter;
class TickSource;

// A copy of the last fix that came from a real receiver (simulated fixes are left out).
class FilteredPosition {
 public:
  void Assign(const GpsFix& fix);

  std::uint8_t fixValid = 0;       // 1 when the fix kind was not 0
  std::uint8_t positionValid = 0;  // the same, for readers of the position alone
  std::int16_t heading = -1;       // the course truncated to whole degrees
  std::uint8_t headingValid = 0;
  std::uint32_t tick = 0;
  float speed = 0.0f;  // km/h
  std::uint8_t speedValid = 0;
  float hdop = 0.0f;
  std::uint8_t hdopValid = 0;
  int satellites = 0;
  std::uint8_t satellitesValid = 0;
  double latitude = 0.0;  // degrees
  double longitude = 0.0;
  DateTime time;
  int mapX = 0;  // map units
  int mapY = 0;
};

std::ostream& operator<<(std::ostream& os, const FilteredPosition& p);

class PositionDispatcher : public GpsFixHandler, public WorkerTask {
 public:
  PositionDispatcher() = default;
  // Deletes the filters; the listeners, the lock and the worker belong to others.
  ~PositionDispatcher() override;
  PositionDispatcher(const PositionDispatcher&) = delete;
  PositionDispatcher& operator=(const PositionDispatcher&) = delete;

  // Runs the filters; a fix that passes becomes the current position (unless frozen) and wakes
  // the worker. Called on the thread that delivers receiver fixes.
  void HandleFix(GpsFix* fix) override;
  // While frozen, receiver fixes still pass the filters (whose state goes on) but no longer
  // replace the current position; injected fixes still do.
  void Freeze();
  void Unfreeze();
  bool IsFrozen() const;
  // Makes the fix the current position without any filter, even while frozen, and wakes the
  // worker.
  void InjectFix(GpsFix* fix);

  // Wiring by the engine's factory. The chain takes ownership of the filter; the listener stays
  // its owner's. Both are consulted in the order they were added.
  void AddHandler(PositionFilter* filter);
  void AddListener(PositionSampleListener* listener);
  // The chain and the listeners in the order they are consulted.
  const std::vector<PositionFilter*>& GetHandlers() const { return filters_; }
  const std::vector<PositionSampleListener*>& GetListeners() const { return listeners_; }
  void SetLock(Lockable* lock) { lock_ = lock; }
  void SetWorker(WorkerHandle* worker) { worker_ = worker; }
  WorkerHandle* GetWorker() const { return worker_; }
  void SetTicks(TickSource* ticks) { ticks_ = ticks; }
  TickSource* GetTicks() const { return ticks_; }

  // The worker's step: hands the current position to every listener in order while it comes from
  // a real fix. Always false: the worker sleeps until the next position wakes it.
  bool Run();
  bool Step() override { return Run(); }
  // Lets the listeners run again with the current position (route following asks for it).
  void SignalWorker();

  // The current position and the last real fix. Callers hold the engine lock (listeners do).
  const PositionSample* GetCurrentPosition() const { return &current_; }
  const FilteredPosition& GetFilteredPosition() const { return filtered_; }

 private:
  void StoreCurrent(const GpsFix& fix);
  void Wake();

  std::uint8_t frozen_ = 0;
  PositionSample current_;
  std::vector<PositionFilter*> filters_;
  std::vector<PositionSampleListener*> listeners_;
  Lockable* lock_ = nullptr;
  WorkerHandle* worker_ = nullptr;
  TickSource* ticks_ = nullptr;
  FilteredPosition filtered_;
};
