/*
 * Posts at most once per arming: a new route or a changed manoeuvre index arms the rule, and
 * posting disarms it. While armed it waits for the section to come close, then words either the
 * manoeuvre behind it or the way through it. Later updates strip the section wording from the
 * notice once it no longer fits.
 */
#include "guidance/notices/JunctionNoticeRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/RuleSupport.h"

void JunctionNoticeRule::SetSectionPhrase(GuidanceNotice& notice, int exit, int count) {
  // The count picks the sub-code: exit 10 with count 1 gives kind 2 and sub-code 56, with count 2
  // it gives 57.
  const int sub = count == 0 ? kStraightThrough : count == 1 ? kFirstExit : kLaterExit;
  if (exit > 15) {
    notice.SetKind(33);
  } else if (exit == 0) {
    notice.SetKind(7);
  } else if (exit == 8) {
    notice.SetKind(0);
    notice.SetSubCode(kStraightThrough);
  } else if (exit > 8) {
    notice.SetKind(2);
    notice.SetSubCode(sub);
  } else {
    notice.SetKind(5);
    notice.SetSubCode(sub);
  }
}

int JunctionNoticeRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->newRoute != 0) {
    armed_ = 1;
    lastIndex_ = -1;
  }
  if (info->manoeuvreIndex != lastIndex_) {
    armed_ = 1;
    lastIndex_ = info->manoeuvreIndex;
  }

  const bool sectionAhead = info->sectionStart < info->sectionEnd && info->currentSegmentIndex < info->sectionStart;
  if (!sectionAhead) {
    // An own notice still current when the section is reached loses its section sub-code and link.
    if (RuleSupport::IsCurrent(info, &notice_)) {
      notice_.SetSubCode(0);
      notice_.SetLinkedNotice(nullptr);
      RuleSupport::SetQuietly(info, &notice_);
    }
    return 1;
  }

  if (armed_ == 0) {
    const GuidanceNotice* current = info->GetNotice();
    // After posting, sub-code 58 is dropped at the next update, while 54, 56 and 57 are left alone
    // until the section is reached.
    if (current != nullptr && current->GetSubCode() == kBehindSection) {
      notice_.SetSubCode(0);
      notice_.SetLinkedNotice(nullptr);
      RuleSupport::SetQuietly(info, &notice_);
    }
    return 1;
  }

  if (info->sectionDistance > kAnnounceDistance) {
    // The rule stays armed, so the announcement can still come at 79 m or less.
    RuleSupport::Withdraw(info, 0);
    return 1;
  }

  // As an unsigned byte, -1 becomes 255, so SetSectionPhrase gives it kind 33 and not the kind of
  // exits 1 to 7.
  const std::uint8_t exit = static_cast<std::uint8_t>(info->manoeuvreExit);
  if (info->sectionEnd < info->manoeuvreIndex) {
    if (info->sectionToManoeuvre <= kBehindReach) {
      notice_.SetSubCode(kBehindSection);
      notice_.SetKind(static_cast<std::uint8_t>(
          RuleSupport::ManoeuvreCode(info->manoeuvreFamily, exit, info->manoeuvreArms)));
      notice_.SetType(info->manoeuvreFamily);
      notice_.SetLinkedNotice(nullptr);
      RuleSupport::Post(info, &notice_);
      if (tracker_ != nullptr) tracker_->Record(this);
      armed_ = 0;
      // A manoeuvre 180 m behind the section leaves 70, which FollowUpNoticeRule can use as its
      // reach.
      RuleSupport::Put(info->sectionCountdown, kBehindReach - info->sectionToManoeuvre,
                       info->changes.sectionCountdownChanged);
    } else {
      RuleSupport::WithdrawOwn(info, &notice_);
    }
    return 1;
  }

  // The manoeuvre lies within the section: the way through it.
  SetSectionPhrase(notice_, exit, exit > 8 ? info->sectionCountA : info->sectionCountB);
  notice_.SetType(1);
  notice_.SetLinkedNotice(nullptr);
  RuleSupport::Post(info, &notice_);
  armed_ = 0;
  if (tracker_ != nullptr) tracker_->Record(this);

  // A following manoeuvre inside the section gets a section phrase too, and one up to 250 m behind
  // it gets sub-code 58; beyond that the link stays empty.
  if (info->followingIndex < info->sectionEnd) {
    const std::uint8_t next = info->followingExit;
    SetSectionPhrase(followUp_, next, next > 8 ? info->sectionCountA : info->sectionCountB);
    followUp_.SetType(1);
    followUp_.SetLinkedNotice(nullptr);
    notice_.SetLinkedNotice(&followUp_);
  } else if (info->sectionToFollowing <= kBehindReach) {
    followUp_.SetKind(info->followingCode);
    followUp_.SetType(static_cast<std::int16_t>(info->followingFamily));
    followUp_.SetSubCode(kBehindSection);
    followUp_.SetLinkedNotice(nullptr);
    notice_.SetLinkedNotice(&followUp_);
  }
  return 1;
}
