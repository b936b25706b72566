// What the time zone manager's tests share: a manager that keeps every clock setting, fixes made
// from a time, and a listener that counts its calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/PositionRecord.h"
#include "foundation/CalendarTime.h"
#include "settings/ClockListener.h"
#include "settings/TimeZoneManager.h"

// "YYYY-MM-DD hh:mm:ss" of the fields.
inline std::string CalendarText(const CalendarTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(t.year), t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Every local time the manager sets, in order (a later setting overwrites the clock).
class RecordingTimeZoneManager : public TimeZoneManager {
 public:
  using TimeZoneManager::TimeZoneManager;
  std::vector<CalendarTime> clockSettings;

 protected:
  bool SetLocalClock(const CalendarTime& local) override {
    clockSettings.push_back(local);
    return TimeZoneManager::SetLocalClock(local);
  }
};

// A good fix (valid, HDOP 1.0, 8 satellites, dated) at the given UTC time.
inline PositionRecord GoodFix(int year, int month, int day, int hour, int minute, int second) {
  PositionRecord r;
  r.fixStatus = PositionRecord::kValidFix;
  r.hdop = 1.0f;
  r.hdopValid = 1;
  r.satellites = 8;
  r.satellitesValid = 1;
  r.dateValid = 1;
  r.utc.year = year;
  r.utc.month = static_cast<std::int16_t>(month);
  r.utc.day = static_cast<std::int16_t>(day);
  r.utc.hour = static_cast<std::int16_t>(hour);
  r.utc.minute = static_cast<std::int16_t>(minute);
  r.utc.second = static_cast<std::int16_t>(second);
  return r;
}

inline PositionRecord GoodFixAt(std::uint32_t secondsSince1970) {
  const CalendarTime t = CalendarTime::FromSecondsConstruct(secondsSince1970);
  return GoodFix(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Counts its calls and keeps the times of the last; an optional hook runs on each call.
class CountingClockListener : public ClockListener {
 public:
  void OnClockConfirmed(const CalendarTime& localNow, const CalendarTime& gpsUtc) override {
    lastLocal = localNow;
    lastUtc = gpsUtc;
    calls.fetch_add(1);
    if (hook) hook();
  }
  std::atomic<int> calls{0};
  CalendarTime lastLocal;
  CalendarTime lastUtc;
  std::function<void()> hook;
};
