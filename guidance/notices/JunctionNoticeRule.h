// Announces a complex junction section ahead (a run of route segments that the route marks as one
// junction): the manoeuvre behind the section when it follows closely, or the way through the
// section when the manoeuvre lies inside it, with the manoeuvre after it as follow-up.
#pragma once

#include <cstdint>

#include "guidance/GuidanceNotice.h"
#include "guidance/notices/GuidanceRule.h"

class AnnouncementTracker;

class JunctionNoticeRule : public GuidanceRule {
 public:
  // Sub-codes of the junction notices.
  static constexpr int kStraightThrough = 54;
  static constexpr int kFirstExit = 56;
  static constexpr int kLaterExit = 57;
  static constexpr int kBehindSection = 58;
  // How far ahead the section is announced, and the reach of the manoeuvre behind it.
  static constexpr int kAnnounceDistance = 79;
  static constexpr int kBehindReach = 250;

  explicit JunctionNoticeRule(AnnouncementTracker* tracker) : tracker_(tracker) {}
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }
  const GuidanceNotice& GetFollowUpRecord() const { return followUp_; }

 private:
  // Kind and sub-code of the way through the section for an exit; kinds 33 and 7 keep the
  // notice's sub-code.
  static void SetSectionPhrase(GuidanceNotice& notice, int exit, int count);

  std::int32_t lastIndex_ = -1;
  std::uint8_t armed_ = 0;
  GuidanceNotice notice_;
  GuidanceNotice followUp_;
  AnnouncementTracker* tracker_;
};
