/*
 * Turns a stream of fixes into trip sums. A fix that passes the speed gate first settles whether a
 * new trip begins, then updates top speed and distance, and replaces the previous fix; the view is
 * refreshed last, so it reads finished sums.
 */
#include "guidanceui/TripComputer.h"

#include <cmath>

#include "foundation/CalendarTime.h"
#include "guidanceui/TripInfoView.h"

namespace {

constexpr double kKmPerDegree = 111.11111111111111;
constexpr double kRadiansPerDegree = 0.01745329251994;

}  // namespace

bool TripComputer::HasPosition(const GpsFix& fix) {
  return fix.fixKind == 2 && fix.latitudeValid != 0 && fix.longitudeValid != 0 &&
         !(fix.latitude == 0.0 && fix.longitude == 0.0);
}

std::uint32_t TripComputer::Now() {
  CalendarTime now;
  now.SetToLocalNow();
  return now.ToSecondsSince1970();
}

void TripComputer::OnPosition(const GpsFix& fix) {
  if (fix.fixKind != 2 || fix.speedValid == 0 || !(fix.speed > kMinimumSpeed)) return;
  const std::uint32_t now = Now();
  // Unsigned, so a clock set back 10 s gives 4294967286 and also begins a trip.
  if (static_cast<std::uint32_t>(now - trip_.lastTime) > kNewTripAfter) {
    trip_ = Trip{now, 0, 0, 0};
    // HasPosition now rejects the old fix, so the new trip starts without a step from it.
    previousFix_.fixKind = 0;
  }
  trip_.lastTime = now;
  if (fix.speed > static_cast<float>(trip_.maxSpeed)) trip_.maxSpeed = static_cast<std::int32_t>(fix.speed);
  if (HasPosition(previousFix_) && HasPosition(fix)) {
    const double dy = (fix.latitude - previousFix_.latitude) * kKmPerDegree;
    const double dx =
        (fix.longitude - previousFix_.longitude) * std::cos(fix.latitude * kRadiansPerDegree) * kKmPerDegree;
    const double step = std::sqrt(dx * dx + dy * dy) * 1000.0;
    if (step < kLongestStep) trip_.distance += static_cast<std::uint32_t>(static_cast<int>(step + 0.5));
  }
  previousFix_ = fix;
  if (view_ != nullptr) view_->Refresh();
}

void TripComputer::Reset() {
  trip_ = Trip{};
}
