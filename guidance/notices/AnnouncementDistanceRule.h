// Turns the raw distance to the next manoeuvre into the distance that is shown (never growing
// while the manoeuvre stays the same), and simplifies the picture while the manoeuvre, less the
// reaction distance, is far: a straight-on arrow with the real code kept for the
// following-manoeuvre display, and no following manoeuvre beyond its far limit.
#pragma once

#include <climits>
#include <cstdint>

#include "guidance/notices/GuidanceRule.h"

class AnnouncementDistanceRule : public GuidanceRule {
 public:
  static constexpr int kNone = INT_MAX;
  static constexpr std::uint16_t kStraightArms = 257;  // sectors 0 and 8

  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  // Code of a picture by family and exit alone: turning back 7, left 5, straight 0, right 2; 33
  // for anything but a junction arrow.
  static int CoarseCode(int family, int exit);

 private:
  std::int32_t lastIndex_ = -1;
  std::int32_t least_ = kNone;       // less the reaction distance: where the picture changes
  std::int32_t leastShown_ = kNone;  // as shown
  std::uint16_t previousArms_ = 0;
};
