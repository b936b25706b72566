/*
 * Adds the minutes left to the clock and delays one-minute changes of the result with two stored
 * values, which Reset clears.
 */
#include "mapview/ArrivalClock.h"

namespace {

constexpr std::int64_t kMinute = 60;

}  // namespace

std::int64_t ArrivalClock::Arrival(std::int64_t nowSeconds, std::int32_t minutesLeft) {
  const std::int64_t computed = (nowSeconds + static_cast<std::int64_t>(minutesLeft) * kMinute) / kMinute;
  if (computed == shownMinute_) {
    awaySince_ = -1;
  } else if (shownMinute_ < 0 || computed - shownMinute_ >= 2 || shownMinute_ - computed >= 2) {
    shownMinute_ = computed;
    awaySince_ = -1;
  } else if (awaySince_ < 0) {
    // With minute 100 shown, a computed 101 first seen at second 6000 is adopted at 6060 at the
    // earliest.
    awaySince_ = nowSeconds;
  } else if (nowSeconds - awaySince_ >= kMinute) {
    shownMinute_ = computed;
    awaySince_ = -1;
  }
  return shownMinute_ * kMinute;
}

void ArrivalClock::Reset() {
  shownMinute_ = -1;
  awaySince_ = -1;
}
