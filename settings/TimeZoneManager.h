// Keeps the user's time zone and daylight-saving choice and sets the device's local clock from the
// UTC time of GPS fixes. GPS time is taken only from good fixes; the clock is set at the first
// dated fix, again at the first good one, and then once per change of the UTC hour. After twenty
// minutes of GPS time that advances as the device's own tick counter does, the clock listeners
// are told once that the time is confirmed.
//
// Threads: OnPosition runs on the position device's thread; Load, SetTimeZone, SetDstMode and
// AddClockListener on the user-interface thread. The values both threads touch are atomic, and
// the listener array is guarded by a lock: the listeners are taken out under it and called on the
// position thread after it is released, so a listener may add another without deadlock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/PositionRecord.h"
#include "engine/DateTime.h"
#include "foundation/CalendarTime.h"
#include "foundation/GrowableArray.h"
#include "foundation/StopWatch.h"

class ClockListener;
class SettingsAccess;

class TimeZoneManager : public PositionListener {
 public:
  // Confirmation states.
  static constexpr int kNoReference = 0;
  static constexpr int kChecking = 1;  // a reference is taken, GPS time is being checked
  static constexpr int kConfirmed = 2;

  // Good fixes: HDOP below this, at least this many satellites.
  static constexpr float kMaxHdop = 3.0f;
  static constexpr int kMinSatellites = 4;
  // Seconds of consistent GPS time before the confirmation, and the longest pause between two
  // good fixes that keeps the reference.
  static constexpr std::uint32_t kConfirmSeconds = 1200;
  static constexpr std::uint32_t kMaxGapSeconds = 300;

  // The zone the continent's maps suggest: Europe 0, North America 14, Oceania 31.
  static constexpr std::uint32_t kNorthAmericaZone = 14;
  static constexpr std::uint32_t kOceaniaZone = 31;

  // Reads and writes `TimeZone` and `DSTMode` of `CommonSettings` through the settings.
  explicit TimeZoneManager(SettingsAccess& settings);
  ~TimeZoneManager() override;
  TimeZoneManager(const TimeZoneManager&) = delete;
  TimeZoneManager& operator=(const TimeZoneManager&) = delete;

  // Forgets the confirmation state and reads the settings; the zone's default follows the
  // continent code (ContinentCodeOfMapRegion): 1 North America, 2 Oceania, else Europe.
  void Load(int continentCode);
  // Each stores and writes its setting, and makes the next dated fix set the clock again. The
  // confirmation state stays.
  void SetTimeZone(int index);
  void SetDstMode(int mode);
  int GetTimeZone() const { return timeZone_.load(); }
  // 0 by the zone's rules, 1 daylight time always, any other value standard time always.
  int GetDstMode() const { return dstMode_.load(); }

  // The listener is told at the next confirmation, then forgotten (not owned).
  void AddClockListener(ClockListener* listener);
  // Back to kNoReference (when the settings unit is released).
  void ResetClockState() { state_.store(kNoReference); }
  int GetClockState() const { return state_.load(); }

  void OnPosition(const PositionRecord& record) override;

  // A fix good enough to take GPS time from: a valid fix with a valid date and time, HDOP (when
  // known) below kMaxHdop and at least kMinSatellites satellites (when known).
  static bool IsGoodFix(const PositionRecord& record);
  // The record carries a valid date and time.
  static bool IsDated(const PositionRecord& record);

 protected:
  // Sets the device's local clock (a seam for tests that watch every setting).
  virtual bool SetLocalClock(const CalendarTime& local);

 private:
  // Steps the confirmation state machine with one record; true when it confirms.
  bool StepConfirmation(const PositionRecord& record, bool good);
  // Whether the record sets the clock: the first dated fix, the first good one, a new UTC hour.
  bool ClockDue(const PositionRecord& record, bool dated, bool good);
  void SetClockFrom(const CalendarTime& utc);
  void NotifyConfirmed(const CalendarTime& utc);

  SettingsAccess& settings_;

  // Shared by both threads.
  std::atomic<int> state_{kNoReference};
  std::atomic<int> timeZone_{0};
  std::atomic<int> dstMode_{0};
  std::atomic<bool> dateSeen_{false};
  std::atomic<bool> goodFixSeen_{false};
  std::mutex listenersLock_;
  PtrArray listeners_;  // ClockListener*, in the order of registration

  // The position thread's own.
  StopWatch stopwatch_;
  DateTime reference_;  // GPS UTC time of the last accepted fix
  std::uint32_t lastElapsed_ = 0;  // stopwatch seconds at that fix
  std::int16_t lastHour_ = -1;     // UTC hour and day of the last clock setting
  std::int16_t lastDay_ = -1;
};
