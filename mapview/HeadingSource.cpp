#include "mapview/HeadingSource.h"

#include <cmath>

void HeadingSource::OnPosition(const PositionRecord& record) {
  LockGuard guard(heading_.GetLock());
  const bool valid = record.fixStatus == PositionRecord::kValidFix;
  if (valid != heading_.fixValid_) {
    heading_.fixValid_ = valid;
    heading_.SetChanged(true);
  }
  // The course in whole degrees, truncated; a course outside 0..360 from a device is brought into
  // range, so that the turn always goes the short way.
  const bool courseUsable = record.courseValid == 1 && std::isfinite(record.course);
  heading_.target_ = courseUsable ? HeadingObservable::Normalised(static_cast<int>(std::fmod(record.course, 360.0))) : 0;
  // Does nothing while a tick is pending.
  heading_.ArmTick();
}
