// Announces the next manoeuvre in up to three stages by distance windows of its road class (or
// once as "follow the road" with the distance in kilometres while it is far away), with the side
// roads before a turn, a repeated request to turn back, and the repeat of the last announcement.
#pragma once

#include <climits>
#include <cstdint>

#include "guidance/GuidanceNotice.h"
#include "guidance/notices/GuidanceRule.h"

class AnnouncementTracker;

class AnnouncementComposerRule : public GuidanceRule {
 public:
  static constexpr int kNone = INT_MAX;
  // Notice kinds of its own.
  static constexpr int kLegFinished = 26;
  static constexpr int kWaypointFinished = 27;
  static constexpr int kFollowRoad = 32;
  static constexpr int kNoManoeuvre = 33;
  // Sub-codes.
  static constexpr int kFirstAnnouncement = 2;
  static constexpr int kNow = 1;
  static constexpr int kFirstSideRoad = 44;
  static constexpr int kSecondSideRoad = 45;
  static constexpr int kTurnBackAgain = 51;
  // Updates after which a far announcement may be made again for a new manoeuvre, and the
  // updates between two turn-back requests.
  static constexpr int kFarRearm = 17;
  static constexpr int kTurnBackInterval = 30;
  // Fixes further apart than this are not taken for the pace of the next one.
  static constexpr std::uint32_t kMaxFixIntervalMs = 2000;

  explicit AnnouncementComposerRule(AnnouncementTracker* tracker) : tracker_(tracker) {}
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  // Whole kilometres of a far announcement, rounded coarser the further away: 0 below 900 m.
  static int FarKilometres(int metres);

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }

 private:
  void Forget();
  void ForgetStages();

  std::int32_t lastIndex_ = -1;
  std::uint8_t stageDone_[3] = {0, 0, 0};
  std::int32_t least_ = kNone;
  std::uint8_t turnBackCounter_ = 0;
  std::uint8_t farDone_ = 0;
  std::int32_t updateCounter_ = 0;
  std::int32_t lastRevision_ = -1;
  GuidanceNotice notice_;
  AnnouncementTracker* tracker_;
  std::int32_t lastRaw_ = kNone;
  std::uint32_t lastTick_ = 0;     // tick of the last fix
  std::uint32_t intervalMs_ = 0;   // between the last two fixes; 0 when unknown
};
