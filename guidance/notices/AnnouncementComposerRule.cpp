#include "guidance/notices/AnnouncementComposerRule.h"

#include <algorithm>

#include "engine/PositionSample.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/RuleSupport.h"
#include "routing/GuidanceTables.h"

namespace {

struct Window {
  int low;
  int high;
  bool Contains(int d) const { return GuidanceTables::WindowContains(low, high, d); }
};

// The last window is entered before the next fix: announced now, the window's edge is still ahead;
// announced at the next fix, up to a second's drive of warning would be lost (36 m at 130 km/h).
bool EntersBeforeNextFix(const Window& last, int least, int toNextFix) {
  return last.high >= 0 && toNextFix > 0 && least > last.high && least - toNextFix <= last.high;
}

bool IsSideBTurn(int kind) { return (kind >= 4 && kind <= 6) || kind == 28 || kind == 30; }
bool IsSideATurn(int kind) { return (kind >= 1 && kind <= 3) || kind == 29 || kind == 31; }

}  // namespace

int AnnouncementComposerRule::FarKilometres(int metres) {
  if (metres < 900) return 0;
  const int k = (metres + 400) / 1000;
  if (k <= 50) return k;
  if (k <= 200) return (k + 2) / 5 * 5;
  if (k <= 1000) return (k + 5) / 10 * 10;
  return (k + 50) / 100 * 100;
}

void AnnouncementComposerRule::ForgetStages() {
  stageDone_[0] = stageDone_[1] = stageDone_[2] = 0;
}

void AnnouncementComposerRule::Forget() {
  least_ = kNone;
  lastRaw_ = kNone;
  ForgetStages();
  farDone_ = 0;
}

int AnnouncementComposerRule::Execute(GuidanceInfo* info, const PositionSample& sample) {
  GuidanceChangeSet& c = info->changes;
  GuidanceNotice& n = notice_;

  if (info->followState != 1) {
    Forget();
    // Not forced: a flagged notice slot in every update without guidance would keep the rules
    // after this one (approach notice, speed warning off the route) from ever speaking.
    RuleSupport::Withdraw(info, 0);
    RuleSupport::Put(info->announcementStage, 0, c.announcementStageChanged);
    n.SetKind(kNoManoeuvre);
    n.SetSubCode(0);
    n.SetLinkedNotice(nullptr);
    n.SetType(0);
    n.SetText(nullptr);
    if (info->inWaypointZone != 0 && info->legFinished != 0) {
      n.SetKind(kLegFinished);
      n.SetSubCode(kNow);
      RuleSupport::Post(info, &n);
    }
    return 1;
  }

  std::uint8_t signValue = 0;
  n.SetText(info->GetSignpostDirection(&signValue));

  if (info->routeValue40 == 1) {
    if (info->legFinished == 0) return 1;
    if (info->waypointReached == 1) info->waypointReached = 0;
  }

  if (info->manoeuvreFamily == 0) {
    if (info->newRoute != 0) {
      Forget();
      RuleSupport::Withdraw(info, 1);
    }
    RuleSupport::Put(info->announcementStage, 0, c.announcementStageChanged);
    return 1;
  }

  const GuidanceNotice* current = info->GetNotice();
  if (current != nullptr) {
    const int sub = current->GetSubCode();
    if (sub >= 54 && sub <= 58) return 1;  // a junction notice has the word
  } else {
    n.SetSubCode(0);
  }

  const bool repeat = tracker_ != nullptr && tracker_->IsRepeatFor(this);
  if (repeat) {
    ForgetStages();
    farDone_ = 0;
  }

  const int speed = sample.speed;
  // The rules are checked once a fix: the metres the car drives until the next one, at the pace
  // of the last two fixes (ticks repeat when one fix reaches the listeners twice).
  if (sample.tick != lastTick_) {
    const std::uint32_t interval = sample.tick - lastTick_;
    intervalMs_ = lastTick_ != 0 && sample.tick > lastTick_ && interval <= kMaxFixIntervalMs ? interval : 0;
    lastTick_ = sample.tick;
  }
  const int toNextFix = static_cast<int>(static_cast<std::int64_t>(std::max(speed, 0)) * intervalMs_ / 3600);
  const int dist = info->manoeuvreDistance;
  const int roadClass = info->manoeuvreRoadClass;
  const bool wide = info->currentFlag1000 != 0;
  const int m = std::max(0, dist - RuleSupport::ReactionDistance(speed, roadClass));

  int family = info->manoeuvreFamily;
  int exit = static_cast<std::uint8_t>(info->manoeuvreExit);
  int arms = info->manoeuvreArms;
  if (info->roundaboutHold != 0) {
    family = info->followingFamily;
    exit = info->followingExit;
    arms = info->followingArms;
  }

  ++updateCounter_;
  if (info->manoeuvreIndex != lastIndex_ || info->newRoute != 0) {
    ForgetStages();
    least_ = kNone;
    lastRaw_ = kNone;
    RuleSupport::Withdraw(info, 1);
    RuleSupport::Put(info->announcementStage, 0, c.announcementStageChanged);
    if (updateCounter_ > kFarRearm) {
      farDone_ = 0;
      updateCounter_ = 0;
    }
  }
  if (info->routeRevision != lastRevision_) {
    farDone_ = 0;
    updateCounter_ = 0;
    lastRevision_ = info->routeRevision;
  }

  int far = GuidanceTables::FirstWindowHigh(roadClass, wide);
  if (far == -1) far = GuidanceTables::SecondWindowHigh(roadClass, wide);
  if (repeat) {
    far = far + dist - m;
  } else if (info->newRoute != 0) {
    far = static_cast<int>(far * 1.3);
  } else {
    far = far * 2;
  }
  far = std::max(far, 500);

  if (farDone_ == 0 && far < dist && (info->sectionDistance == -1 || info->sectionDistance >= far)) {
    n.SetKind(kFollowRoad);
    n.SetSubCode(GuidanceTables::DistanceCode(m, n.GetSubCode()));
    n.distanceKm = FarKilometres(m);
    n.SetLinkedNotice(nullptr);
    n.SetType(0);
    farDone_ = 1;
    RuleSupport::Post(info, &n);
    if (tracker_ != nullptr) tracker_->Record(this);
    lastIndex_ = info->manoeuvreIndex;
    RuleSupport::Put(info->announcementStage, 0, c.announcementStageChanged);
    return 1;
  }

  int kind = RuleSupport::ManoeuvreCode(family, exit, arms);
  if (info->legFinished != 0) kind = info->waypointReached != 0 ? kWaypointFinished : kLegFinished;
  if (info->currentFlag80000 != 0 && lastRaw_ != kNone && lastRaw_ < dist - 8) {
    // On this kind of segment a growing distance means the manoeuvre moved away: start over.
    ForgetStages();
    RuleSupport::Withdraw(info, 1);
    RuleSupport::Put(info->announcementStage, 0, c.announcementStageChanged);
  }
  lastRaw_ = dist;
  const int least = std::min(least_, m);
  least_ = least;

  n.SetExtraText(info->GetNextExtraText()[0] != 0 ? info->GetNextExtraText() : nullptr);
  n.SetExtraValue(info->nextExtraValue);
  n.SetRoadName(info->GetNextRoadName());
  n.SetRoadNameValue(info->GetNextDisplayNameValue());
  n.distanceKm = 0;

  Window first{GuidanceTables::FirstWindowLow(roadClass, wide), GuidanceTables::FirstWindowHigh(roadClass, wide)};
  Window second{GuidanceTables::SecondWindowLow(roadClass, wide), GuidanceTables::SecondWindowHigh(roadClass, wide)};
  const Window third{GuidanceTables::ThirdWindowLow(roadClass, wide), GuidanceTables::ThirdWindowHigh(roadClass, wide)};
  if (repeat) {
    if (first.high > 0) {
      first.high = least + 1;
    } else if (first.high == -1) {
      second.high = least + 1;
    }
  }

  // A manoeuvre onto the fastest class from a slower road is announced only from the second
  // stage on.
  const bool mayAnnounce = info->manoeuvreRoadClass != 0 || info->currentRoadClass == 0;
  bool speak = false;
  const auto secondStage = [&]() {
    stageDone_[0] = 1;
    RuleSupport::Put(info->announcementStage, 2, c.announcementStageChanged);
    const int code = GuidanceTables::DistanceCode(least, n.GetSubCode());
    n.SetSubCode(code);
    if (mayAnnounce) {
      speak = true;
      stageDone_[1] = 1;
      if (code == kNow) stageDone_[2] = 1;
    }
  };

  // The first two stages wait while the road of the manoeuvre is still being read (right after
  // the turn before it): said at a later fix inside their window they name it, and the manoeuvre
  // is announced onto one road. The last stage never waits.
  const bool roadKnown = info->nextRoadPending == 0;
  if (kind == kLegFinished) {
    speak = info->legFinished != 0;
  } else if (first.Contains(least) && stageDone_[0] == 0 && roadKnown) {
    RuleSupport::Put(info->announcementStage, 1, c.announcementStageChanged);
    n.SetSubCode(kFirstAnnouncement);
    if (mayAnnounce) {
      speak = true;
      stageDone_[0] = 1;
    }
  } else if (second.Contains(least) && stageDone_[1] == 0 && roadKnown) {
    secondStage();
  } else if ((third.Contains(least) || EntersBeforeNextFix(third, least, toNextFix)) && stageDone_[2] == 0) {
    RuleSupport::Put(info->announcementStage, 3, c.announcementStageChanged);
    int sideRoads = 0;
    int gap = 0;
    if (IsSideBTurn(kind)) {
      sideRoads = info->sideRoadsB;
      gap = info->legDistance - info->sideRoadDistanceB;
    } else if (IsSideATurn(kind)) {
      sideRoads = info->sideRoadsA;
      gap = info->legDistance - info->sideRoadDistanceA;
    }
    const bool holdBack =
        (sideRoads != 0 && gap >= GuidanceTables::FinalThreshold(static_cast<std::int16_t>(speed))) ||
        info->roundaboutHold != 0;
    if (!holdBack) {
      speak = true;
      stageDone_[0] = stageDone_[1] = 1;
      n.SetSubCode(kNow);
      if (info->roundaboutHold != 0) {
        stageDone_[2] = 1;
      } else {
        const bool roomToSay = GuidanceTables::SideRoadMinimum(roadClass) < dist && stageDone_[2] == 0;
        if (sideRoads == 1 && roomToSay) n.SetSubCode(kFirstSideRoad);
        if (sideRoads == 2 && roomToSay) n.SetSubCode(kSecondSideRoad);
      }
      stageDone_[2] = 1;
    }
  } else if (repeat) {
    secondStage();
  }

  if (info->sideInfoPresent != 0) {
    n.SetSideInfo(1, info->sideValue, info->sideValue2);
  } else {
    n.SetSideInfo(0, 0, 0);
  }

  if (info->manoeuvreFlag200 != 0 && kind == 7 && stageDone_[2] != 0) {
    // Every update in the turn-back state counts, so that the request comes again every
    // kTurnBackInterval updates for as long as the vehicle does not turn.
    if (turnBackCounter_ % kTurnBackInterval == 0) {
      n.SetSubCode(kTurnBackAgain);
      turnBackCounter_ = 0;
      speak = speed != 0;
    } else {
      speak = false;
    }
    ++turnBackCounter_;
  } else {
    turnBackCounter_ = 0;
  }

  n.SetKind(static_cast<std::uint8_t>(kind));
  n.SetType(static_cast<std::int16_t>(RuleSupport::NoticeFamily(family)));

  if (info->roundaboutHold != 0 && info->legFinished == 0) speak = false;
  if (speak || (repeat && kind != kLegFinished)) {
    n.SetLinkedNotice(nullptr);
    RuleSupport::Post(info, &n);
    if (n.GetSubCode() != 58 && tracker_ != nullptr) tracker_->Record(this);
  }
  lastIndex_ = info->manoeuvreIndex;
  return 1;
}
