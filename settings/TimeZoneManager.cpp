#include "settings/TimeZoneManager.h"

#include <algorithm>

#include "app/SettingsAccess.h"
#include "settings/ClockListener.h"
#include "settings/TimeZoneOfIndex.h"

namespace {

constexpr char16_t kSection[] = u"CommonSettings";
constexpr char16_t kTimeZoneValue[] = u"TimeZone";
constexpr char16_t kDstModeValue[] = u"DSTMode";

// The calendar fields as the engine's date-time; all zero (invalid) when a field does not fit.
DateTime ToDateTime(const CalendarTime& t) {
  auto fits = [](int value, int max) { return value >= 0 && value <= max; };
  if (!fits(t.year, 0xFFFF) || !fits(t.month, 0xFF) || !fits(t.day, 0xFF) || !fits(t.hour, 0xFF) ||
      !fits(t.minute, 0xFF) || !fits(t.second, 0xFF)) {
    return DateTime();
  }
  return DateTime(static_cast<std::uint16_t>(t.year), static_cast<std::uint8_t>(t.month),
                  static_cast<std::uint8_t>(t.day), static_cast<std::uint8_t>(t.hour),
                  static_cast<std::uint8_t>(t.minute), static_cast<std::uint8_t>(t.second));
}

// Some receivers report this date before they know the real one.
bool IsReceiverPlaceholderDate(const CalendarTime& t) { return t.year == 2004 && t.month == 12 && t.day == 24; }

}  // namespace

TimeZoneManager::TimeZoneManager(SettingsAccess& settings) : settings_(settings) {}

TimeZoneManager::~TimeZoneManager() = default;

void TimeZoneManager::Load(int continentCode) {
  state_.store(kNoReference);
  const std::uint32_t defaultZone = continentCode == 1 ? kNorthAmericaZone : continentCode == 2 ? kOceaniaZone : 0;
  std::uint32_t zone = 0;
  std::uint32_t mode = 0;
  settings_.ReadDword(kSection, kTimeZoneValue, zone, defaultZone);
  settings_.ReadDword(kSection, kDstModeValue, mode, 0);
  timeZone_.store(static_cast<int>(zone));
  dstMode_.store(static_cast<int>(mode));
}

// The new value is stored before the flags are cleared, and the position thread reads it after
// it tested them: a fix that still used the old value is followed by one that sets the clock
// with the new.
void TimeZoneManager::SetTimeZone(int index) {
  timeZone_.store(index);
  dateSeen_.store(false);
  goodFixSeen_.store(false);
  settings_.WriteDword(kSection, kTimeZoneValue, static_cast<std::uint32_t>(index));
}

void TimeZoneManager::SetDstMode(int mode) {
  dstMode_.store(mode);
  dateSeen_.store(false);
  goodFixSeen_.store(false);
  settings_.WriteDword(kSection, kDstModeValue, static_cast<std::uint32_t>(mode));
}

void TimeZoneManager::AddClockListener(ClockListener* listener) {
  std::lock_guard<std::mutex> lock(listenersLock_);
  listeners_.Add(listener);
}

bool TimeZoneManager::IsDated(const PositionRecord& record) {
  return record.dateValid != 0 && ToDateTime(record.utc).IsValid();
}

bool TimeZoneManager::IsGoodFix(const PositionRecord& record) {
  return record.fixStatus == PositionRecord::kValidFix && (record.hdopValid == 0 || record.hdop < kMaxHdop) &&
         (record.satellitesValid == 0 || record.satellites >= kMinSatellites) && IsDated(record);
}

void TimeZoneManager::OnPosition(const PositionRecord& record) {
  if (record.simulated != 0 || IsReceiverPlaceholderDate(record.utc)) return;
  const bool dated = IsDated(record);
  const bool good = IsGoodFix(record);
  const bool clockDue = ClockDue(record, dated, good);
  const bool confirmed = StepConfirmation(record, good);
  if (clockDue) SetClockFrom(record.utc);
  // The listeners read the local time after it was set from this very fix.
  if (confirmed) NotifyConfirmed(record.utc);
}

bool TimeZoneManager::ClockDue(const PositionRecord& record, bool dated, bool good) {
  bool due = false;
  if (dated && !dateSeen_.exchange(true)) due = true;
  if (good && !goodFixSeen_.exchange(true)) due = true;
  if (dated && (record.utc.hour != lastHour_ || record.utc.day != lastDay_)) {
    lastHour_ = record.utc.hour;
    lastDay_ = record.utc.day;
    due = true;
  }
  return due;
}

bool TimeZoneManager::StepConfirmation(const PositionRecord& record, bool good) {
  switch (state_.load()) {
    case kNoReference:
      if (!good) return false;
      stopwatch_.Restart();
      lastElapsed_ = 0;
      reference_ = ToDateTime(record.utc);
      if (reference_.IsValid()) state_.store(kChecking);
      return false;
    case kChecking: {
      if (!good) return false;
      const std::uint32_t elapsed = stopwatch_.Elapsed() / 1000;
      if (lastElapsed_ > elapsed || elapsed - lastElapsed_ > kMaxGapSeconds) {
        state_.store(kNoReference);
        return false;
      }
      DateTime time = ToDateTime(record.utc);
      if (!time.IsValid()) {
        state_.store(kNoReference);
        return false;
      }
      // GPS time must have advanced about as far as the tick counter: at least half of it and at
      // most one and a half times it (with at least 5 s of room for fixes that come close).
      const std::uint32_t ticks = elapsed - lastElapsed_;
      const auto lower = static_cast<std::int64_t>(static_cast<float>(ticks) * 0.5f);
      const auto upper = static_cast<std::int64_t>(static_cast<float>(std::max<std::uint32_t>(ticks, 5)) * 1.5f);
      const std::int64_t gps =
          static_cast<std::int64_t>(time.ToUnixSeconds()) - static_cast<std::int64_t>(reference_.ToUnixSeconds());
      if (gps < 0 || gps < lower || gps > upper) {
        state_.store(kNoReference);
        return false;
      }
      reference_ = time;
      lastElapsed_ = elapsed;
      if (elapsed > kConfirmSeconds) state_.store(kConfirmed);
      return false;
    }
    case kConfirmed:
      state_.store(good ? kNoReference : kChecking);
      return good;
    default:
      return false;
  }
}

void TimeZoneManager::SetClockFrom(const CalendarTime& utc) {
  CalendarTime local = utc;
  local.ApplyTimeZone(TimeZoneRecordOfIndex(timeZone_.load()), dstMode_.load());
  SetLocalClock(local);
}

bool TimeZoneManager::SetLocalClock(const CalendarTime& local) { return local.SetLocalClock(); }

void TimeZoneManager::NotifyConfirmed(const CalendarTime& utc) {
  PtrArray listeners;
  {
    std::lock_guard<std::mutex> lock(listenersLock_);
    listeners = listeners_;
    listeners_.RemoveAll();
  }
  if (listeners.GetSize() == 0) return;
  CalendarTime localNow;
  localNow.SetToLocalNow();
  for (int i = 0; i < listeners.GetSize(); ++i) {
    static_cast<ClockListener*>(listeners[i])->OnClockConfirmed(localNow, utc);
  }
}
