// The position listener behind the compass: each fix sets the target heading (the course, or north
// when the fix has no valid course) and the fix-valid flag of the heading observable, and arms its
// tick; the observable turns the displayed heading on the user-interface thread.
#pragma once

#include "app/PositionRecord.h"
#include "mapview/HeadingObservable.h"

class HeadingSource : public PositionListener {
 public:
  HeadingSource() = default;

  // On the device's thread; notifies nobody.
  void OnPosition(const PositionRecord& record) override;

  HeadingObservable& GetHeading() { return heading_; }

 private:
  HeadingObservable heading_;
};
