// The snapshot rules that post notices, one at a time over a snapshot written by the test: speed
// warning, traffic notices, the follow-up, the junction section notice, approach and waypoint
// zone, and the route request notices of the snapshot listener.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/PositionSample.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/ApproachFlagRule.h"
#include "guidance/notices/ApproachNoticeRule.h"
#include "guidance/notices/FollowUpNoticeRule.h"
#include "guidance/notices/JunctionNoticeRule.h"
#include "guidance/notices/RouteRequestNoticeRule.h"
#include "guidance/notices/SpeedWarningRule.h"
#include "guidance/notices/TrafficNoticeRule.h"
#include "guidance/notices/WaypointZoneNoticeRule.h"
#include "support/GuidanceRuleSet.h"
#include "support/SnapshotTestSupport.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

// Each test writes fields of one shared snapshot, lets one rule or listener look at it, and checks
// which notice the snapshot then holds. The snapshot keeps its fields and its current notice from
// one update to the next, so the steps within a test build on each other and can't be reordered
// freely. The snapshot refers to notices by address, so a rule whose notice is current has to stay
// alive until that notice is replaced or withdrawn.
class NoticeRulesTest : public ::testing::Test {
 protected:
  // Starts from running guidance, since the speed warning stays quiet without it; tests of the
  // approach rules set guidanceRunning back to 0 themselves.
  NoticeRulesTest() {
    info.lock = &lock;
    info.AddListener(&recorder);
    info.guidanceRunning = 1;
    info.followState = 1;
  }

  // One update with the given rules; true when the notice slot was flagged.
  bool Run(std::initializer_list<GuidanceRule*> rules) {
    // BeginUpdate starts with a clean change flag: tests call SetNotice between updates and still
    // expect false here, so the result tells only what the given rules did. A withdrawal raises
    // the flag as well, so true doesn't mean that a notice is current.
    info.BeginUpdate();
    for (GuidanceRule* rule : rules) rule->Execute(&info, sample);
    const bool flagged = info.changes.noticeChanged != 0;
    info.EndUpdate();
    return flagged;
  }

  // A notice of another rule, current before the rule under test runs.
  GuidanceNotice* OtherNotice(int kind, int subCode, int type) {
    // The same record is refilled on each call, so the address never changes and earlier contents
    // are lost. Clearing the link keeps a follow-up of a previous table row from leaking into the
    // next. The caller still has to post the record with SetNotice.
    other.SetKind(static_cast<std::uint8_t>(kind));
    other.SetSubCode(subCode);
    other.SetType(static_cast<std::int16_t>(type));
    other.SetLinkedNotice(nullptr);
    return &other;
  }

  // The snapshot holds pointers to the recorder and the lock. Both are declared before it, so they
  // are destroyed after it.
  NoticeRecorder recorder;
  RecursiveTestLock lock;
  GuidanceInfo info;
  PositionSample sample;
  GuidanceNotice other;
};

}  // namespace

TEST_F(NoticeRulesTest, SpeedWarningRepeatsEveryFiftyUpdatesWhileTooFast) {
  SpeedWarningRule rule;
  info.speedLimit = 50;
  info.position.speed = 90.0f;
  std::vector<int> warned;
  for (int update = 1; update <= 160; ++update) {
    // A flagged update alone isn't enough; the current notice must also be the rule's own record.
    // With 50 updates between warnings, 160 updates cover the fourth warning at 151 and end before
    // a fifth at 201.
    if (Run({&rule}) && info.GetNotice() == &rule.GetNoticeRecord()) warned.push_back(update);
  }
  EXPECT_EQ(warned, (std::vector<int>{1, 51, 101, 151}));
  EXPECT_EQ(rule.GetNoticeRecord().GetType(), 17);
}

TEST_F(NoticeRulesTest, SpeedWarningSkipsUpdatesInWhichAnotherNoticeChanged) {
  SpeedWarningRule rule;
  info.speedLimit = 50;
  info.position.speed = 90.0f;
  EXPECT_TRUE(Run({&rule}));  // update 1 warns
  // Another rule's notice changes in 10 of the next updates: they neither warn nor count.
  std::vector<int> warned;
  for (int update = 2; update <= 70; ++update) {
    info.BeginUpdate();
    // Updates 5, 10 and so on up to 50 belong to the other rule. Of updates 2 to 61 these ten
    // don't count, which leaves the 50 needed for a repeat, so the second warning moves from 51 to
    // 61.
    if (update % 5 == 0 && update <= 50) info.SetNotice(OtherNotice(2, update, 1), 1);
    // Read between the other notice and the rule, so that a flag raised by the other notice isn't
    // taken for a warning.
    const bool before = info.changes.noticeChanged != 0;
    rule.Execute(&info, sample);
    if (!before && info.changes.noticeChanged != 0) warned.push_back(update);
    info.EndUpdate();
  }
  EXPECT_EQ(warned, std::vector<int>{61});
}

// Limit and tolerance each have their own unit, 0 for km/h and 2 for mph, while the vehicle speed
// is in km/h. The sum is compared as a whole number, and reaching it is enough to warn. 50 mph is
// about 80 km/h, plus 5 gives 85; 5 mph is about 8 km/h, so 50 becomes 58; 30 mph and 3 mph give
// about 48 and 5, so 53.
TEST_F(NoticeRulesTest, SpeedWarningThresholdInEitherUnit) {
  struct Case {
    const char* name;
    int limit;
    int limitUnit;
    int tolerance;
    int toleranceUnit;
    float firstWarnedSpeed;
  } cases[] = {
      {"50 km/h, no tolerance", 50, 0, 0, 0, 50.0f},
      {"50 mph with 5 km/h", 50, 2, 5, 0, 85.0f},
      {"50 km/h with 5 mph", 50, 0, 5, 2, 58.0f},
      {"30 mph with 3 mph", 30, 2, 3, 2, 53.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeedWarningRule rule;
    rule.SetTolerance(c.tolerance);
    rule.SetToleranceUnit(c.toleranceUnit);
    info.speedLimit = static_cast<std::uint8_t>(c.limit);
    info.speedLimitUnit = c.limitUnit;
    info.position.speed = c.firstWarnedSpeed - 0.5f;  // taken as a whole number: one below
    EXPECT_FALSE(Run({&rule}));
    info.position.speed = c.firstWarnedSpeed;
    EXPECT_TRUE(Run({&rule}));
    info.SetNotice(nullptr, 0);  // the rule's notice goes with it
  }
}

TEST_F(NoticeRulesTest, SpeedWarningNewLimitWarnsAtOnceAndUnknownLimitOrDisabledStaysQuiet) {
  SpeedWarningRule rule;
  info.position.speed = 120.0f;
  info.speedLimit = 100;
  EXPECT_TRUE(Run({&rule}));
  EXPECT_FALSE(Run({&rule}));
  info.speedLimit = 80;
  EXPECT_TRUE(Run({&rule})) << "a new limit while speeding";
  // 255 stands for an unknown limit. Going back to 80 then warns at once instead of waiting for
  // the rest of the 50 updates.
  info.speedLimit = 255;
  EXPECT_FALSE(Run({&rule}));
  info.speedLimit = 80;
  EXPECT_TRUE(Run({&rule})) << "after an unknown limit the counter starts again";

  // SetEnabled returns 1 only when asked to enable a warning that is already enabled; switching
  // off and switching on again both return 0.
  EXPECT_EQ(rule.SetEnabled(false), 0);
  EXPECT_FALSE(Run({&rule}));
  EXPECT_EQ(rule.SetEnabled(true), 0) << "enabling a disabled warning";
  EXPECT_EQ(rule.SetEnabled(true), 1) << "already enabled";
  EXPECT_TRUE(Run({&rule})) << "enabling reset the counter";
  info.guidanceRunning = 0;
  // A new limit would warn at once while guidance runs, so the silence here comes from the stopped
  // guidance and not from the repeat interval.
  info.speedLimit = 60;
  EXPECT_FALSE(Run({&rule}));
}

TEST_F(NoticeRulesTest, SpeedWarningSettingsChangeWhileTheRuleRuns) {
  SpeedWarningRule rule;
  info.speedLimit = 50;
  info.position.speed = 90.0f;
  // The user-interface thread changes the settings; after each round it waits for an update of the
  // rule, so the two interleave however the threads are scheduled. It ends on 6 mph, enabled.
  constexpr int kRounds = 100;
  std::atomic<int> updates{0};
  std::atomic<bool> done{false};
  std::thread ui([&] {
    for (int i = 0; i < kRounds; ++i) {
      // The three settings change with periods of 2, 7 and 3 rounds, so the mix repeats only after
      // 42 rounds and 100 rounds go through each combination at least twice.
      rule.SetEnabled(i % 2 == 0);
      rule.SetTolerance(i % 7);
      rule.SetToleranceUnit(i % 3 == 0 ? 2 : 0);
      // Waiting for the counter to move guarantees at least one finished update per round, which
      // is why the total checked below can't be less than kRounds.
      const int seen = updates.load();
      while (updates.load() == seen) std::this_thread::yield();
    }
    rule.SetTolerance(6);
    rule.SetToleranceUnit(SpeedWarningRule::kMilesPerHour);
    rule.SetEnabled(true);
    // Set last, after the final settings. The main thread keeps updating until it sees this, so
    // the wait in the rounds above can't hang.
    done.store(true);
  });
  // Whatever the settings were at each update, a flagged update posted the rule's own warning.
  int strayNotices = 0;
  while (!done.load()) {
    if (Run({&rule}) && (info.GetNotice() != &rule.GetNoticeRecord() || info.GetNotice()->GetType() != 17)) {
      ++strayNotices;
    }
    updates.fetch_add(1);
  }
  // Joining first means that the settings read below are the final ones and that no other thread
  // touches the rule any more.
  ui.join();
  EXPECT_EQ(strayNotices, 0);
  EXPECT_GE(updates.load(), kRounds);
  // The settings written last hold: 6 mph over the limit is 10 km/h (a new limit warns at once).
  EXPECT_TRUE(rule.IsEnabled());
  EXPECT_EQ(rule.GetTolerance(), 6);
  EXPECT_EQ(rule.GetToleranceUnit(), SpeedWarningRule::kMilesPerHour);
  info.speedLimit = 60;
  info.position.speed = 69.0f;
  EXPECT_FALSE(Run({&rule}));
  info.position.speed = 70.0f;
  EXPECT_TRUE(Run({&rule}));
  // Within the repeat interval: quiet. Enabling again restarts the repeat, which warns at once and
  // then every 50 updates.
  for (int update = 0; update < 3; ++update) EXPECT_FALSE(Run({&rule}));
  // The warning has to be switched off first, because only enabling a disabled warning counts as a
  // restart.
  rule.SetEnabled(false);
  EXPECT_EQ(rule.SetEnabled(true), 0);
  EXPECT_EQ(rule.SetEnabled(true), 1);
  std::vector<int> warned;
  for (int update = 1; update <= 101; ++update) {
    if (Run({&rule})) warned.push_back(update);
  }
  EXPECT_EQ(warned, (std::vector<int>{1, 51, 101}));
}

// A request lives through two flagged updates, one that posts the notice and one that withdraws
// it; the third update changes nothing. Request 1 gives type 14 and request 2 gives type 15.
TEST_F(NoticeRulesTest, TrafficNoticeLastsOneUpdate) {
  struct Case {
    int request;
    int type;
  } cases[] = {{1, 14}, {2, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    TrafficNoticeRule rule;
    info.routeFlag9 = 1;
    info.routeRevision = 4;
    info.trafficNotice = c.request;
    EXPECT_TRUE(Run({&rule}));
    ASSERT_EQ(info.GetNotice(), &rule.GetNoticeRecord());
    EXPECT_EQ(info.GetNotice()->GetType(), c.type);
    EXPECT_EQ(info.GetNotice()->GetSubCode(), 1);
    EXPECT_EQ(info.trafficNotice, 0) << "the request is consumed";
    EXPECT_TRUE(Run({&rule}));
    EXPECT_EQ(info.GetNotice(), nullptr) << "withdrawn in the next update";
    EXPECT_FALSE(Run({&rule}));
  }
}

TEST_F(NoticeRulesTest, TrafficNoticeActsOnlyOnATrafficRouteAndWaitsWhileALegEnds) {
  TrafficNoticeRule rule;
  info.routeFlag9 = 0;
  info.trafficNotice = 1;
  info.BeginUpdate();
  // Called directly instead of through Run, which drops the return value.
  EXPECT_EQ(rule.Execute(&info, sample), 0);
  info.EndUpdate();
  EXPECT_EQ(info.GetNotice(), nullptr);

  info.routeFlag9 = 1;
  // The request written above is still pending. A current notice of kind 26 holds it back without
  // consuming it, so the same request is answered as soon as the slot is empty.
  info.SetNotice(OtherNotice(26, 1, 0), 1);
  EXPECT_FALSE(Run({&rule})) << "a finished leg has the word";
  EXPECT_EQ(info.trafficNotice, 1);
  info.SetNotice(nullptr, 0);
  EXPECT_TRUE(Run({&rule}));
  EXPECT_EQ(info.GetNotice()->GetType(), 14);
}

// Distances count down towards the destination, so the message starts at 3000 and ends at 1000.
// With 900 remaining the vehicle has passed it; with 2500 it is before the message's end, and the
// message is announced. The announced mark on the message then prevents a repeat, even though the
// store still offers the same message.
TEST_F(NoticeRulesTest, NextTrafficMessageAheadIsAnnouncedOnce) {
  TrafficMessageStore store;
  auto message = std::make_unique<TrafficMessage>();
  message->detail = std::make_unique<TrafficMessageDetail>();
  message->detail->routeStart = 3000;
  message->detail->routeEnd = 1000;
  // The store gets plain pointers; the message stays owned by the test.
  store.nextOnRoute = message.get();
  store.nextRelevant = message.get();
  info.trafficStore = &store;
  info.routeFlag9 = 1;
  TrafficNoticeRule rule;

  info.remainingDistance = 900;  // the message lies behind the vehicle's remaining distance
  EXPECT_FALSE(Run({&rule}));
  info.remainingDistance = -1;   // unknown
  EXPECT_FALSE(Run({&rule}));
  info.remainingDistance = 2500;
  EXPECT_TRUE(Run({&rule}));
  ASSERT_NE(info.GetNotice(), nullptr);
  EXPECT_EQ(info.GetNotice()->GetType(), 13);
  EXPECT_EQ(message->announced, 1);
  EXPECT_EQ(rule.GetLastMessage(), message.get());
  EXPECT_TRUE(Run({&rule}));
  EXPECT_EQ(info.GetNotice(), nullptr);
  EXPECT_EQ(info.trafficNotice, 0);
  EXPECT_FALSE(Run({&rule})) << "an announced message is not announced again";
  // The store is local to the test while the snapshot outlives it, so the pointer is taken back.
  info.trafficStore = nullptr;
}

// The rule posts no notice of its own here but hangs its record onto the current one as a linked
// notice. In each row followingArms has the bit numbered by the exit set: 0x0111 has bits 0, 4 and
// 8, and exit 4 is the left turn. The allowed gap depends on the road class: 350 is too far for
// class 2, while 1000 is still accepted for class 0. One or two side roads before the turn choose
// sub code 44 or 45.
TEST_F(NoticeRulesTest, FollowUpLinksTheNextTurnWhenItIsClose) {
  struct Case {
    const char* name;
    int code;
    int family;
    int exit;
    int arms;
    int roadClass;
    int sideA;
    int sideB;
    int gap;
    int linkedKind;  // -1 no follow-up
    int linkedSub;
  } cases[] = {
      {"left turn 100 m on", 5, 1, 4, 0x0111, 2, 0, 0, 100, 5, 0},
      {"beyond the gap of its class", 5, 1, 4, 0x0111, 2, 0, 0, 350, -1, 0},
      {"turning back is never a follow-up", 7, 1, 0, 0x0101, 2, 0, 0, 100, -1, 0},
      {"one side road first", 2, 1, 12, 0x1101, 2, 1, 0, 100, 2, 44},
      {"two side roads first", 2, 1, 12, 0x1101, 2, 2, 0, 100, 2, 45},
      {"three side roads: too many to say", 2, 1, 12, 0x1101, 2, 3, 0, 100, -1, 0},
      {"bear left with nothing else on the left is a turn", 6, 1, 7, 0x0181, 2, 0, 0, 100, 5, 0},
      {"fork towards the left", 28, 1, 7, 641, 2, 0, 0, 100, 28, 0},
      {"onto the fastest class to the right", 2, 1, 12, 0x1101, 0, 0, 0, 1000, 31, 0},
      {"onto the fastest class past a side road", 2, 1, 12, 0x1101, 0, 1, 0, 1000, -1, 0},
  };
  FollowUpNoticeRule rule;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info.followingCode = static_cast<std::uint8_t>(c.code);
    info.followingFamily = c.family;
    info.followingExit = static_cast<std::uint8_t>(c.exit);
    info.followingArms = static_cast<std::uint16_t>(c.arms);
    info.followingRoadClass = static_cast<std::uint8_t>(c.roadClass);
    info.followingSideRoadsA = static_cast<std::uint8_t>(c.sideA);
    info.followingSideRoadsB = static_cast<std::uint8_t>(c.sideB);
    info.followingGap = c.gap;
    // Starts each row without a link, so a link found afterwards was set in this update. Run's
    // result is ignored because the outcome is read from the link.
    info.SetNotice(OtherNotice(2, 1, 1), 1);
    Run({&rule});
    const GuidanceNotice* linked = other.GetLinkedNotice();
    if (c.linkedKind < 0) {
      EXPECT_EQ(linked, nullptr);
    } else {
      ASSERT_EQ(linked, &rule.GetNoticeRecord());
      EXPECT_EQ(linked->GetKind(), c.linkedKind);
      EXPECT_EQ(linked->GetSubCode(), c.linkedSub);
      EXPECT_EQ(linked->GetType(), 1);
    }
  }
}

TEST_F(NoticeRulesTest, FollowUpLeavesNoticesThatTakeNone) {
  FollowUpNoticeRule rule;
  // These values match the first row of the previous test, which does get a follow-up, so a
  // missing link below is due to the current notice alone.
  info.followingCode = 5;
  info.followingFamily = 1;
  info.followingExit = 4;
  info.followingArms = 0x0111;
  info.followingRoadClass = 2;
  info.followingGap = 100;
  struct Case {
    const char* name;
    int kind;
    int subCode;
    int type;
  } cases[] = {{"first announcement", 2, 2, 1}, {"turn-back request", 7, 51, 1}, {"roundabout", 12, 1, 2},
               {"no manoeuvre", 33, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info.SetNotice(OtherNotice(c.kind, c.subCode, c.type), 1);
    // Links the rule's own record beforehand, so the null expected below shows that the rule
    // removes its stale link and doesn't merely refrain from adding one. The cast is needed
    // because the record is handed out as const.
    other.SetLinkedNotice(const_cast<GuidanceNotice*>(&rule.GetNoticeRecord()));
    Run({&rule});
    EXPECT_EQ(other.GetLinkedNotice(), nullptr);
  }
  // A follow-up chosen by another rule stays.
  GuidanceNotice foreign;
  info.SetNotice(OtherNotice(2, 1, 1), 1);
  other.SetLinkedNotice(&foreign);
  Run({&rule});
  EXPECT_EQ(other.GetLinkedNotice(), &foreign);
}

TEST_F(NoticeRulesTest, JunctionSectionNotices) {
  // Segments 5 to 7 form one junction; the vehicle is on segment 3, 60 m before it.
  AnnouncementTracker tracker;
  // The blocks below share these values and change only what differs, so they depend on their
  // order.
  info.sectionStart = 5;
  info.sectionEnd = 7;
  info.currentSegmentIndex = 3;
  info.sectionDistance = 60;
  info.manoeuvreFamily = 1;
  // The rules outlive the blocks: the snapshot points at their notices.
  JunctionNoticeRule behind(&tracker);
  JunctionNoticeRule within(&tracker);
  JunctionNoticeRule stillFar(&tracker);

  {
    SCOPED_TRACE("a right turn 150 m behind the section");
    JunctionNoticeRule& rule = behind;
    info.manoeuvreIndex = 9;
    info.manoeuvreExit = 12;
    info.manoeuvreArms = 0x1101;
    info.sectionToManoeuvre = 150;
    EXPECT_TRUE(Run({&rule}));
    ASSERT_EQ(info.GetNotice(), &rule.GetNoticeRecord());
    EXPECT_EQ(info.GetNotice()->GetSubCode(), 58);
    EXPECT_EQ(info.GetNotice()->GetKind(), 2);
    EXPECT_EQ(info.GetNotice()->GetType(), 1);
    EXPECT_EQ(info.sectionCountdown, 100);
    EXPECT_EQ(tracker.GetLastRule(), &rule);
    EXPECT_FALSE(Run({&rule})) << "posted once per manoeuvre";
    // The second run clears the sub code in the record itself without flagging a change, so the
    // notice stays current.
    EXPECT_EQ(info.GetNotice()->GetSubCode(), 0) << "quietly reset once said";
  }
  {
    SCOPED_TRACE("the turn lies within the section, after the first exit on its side");
    JunctionNoticeRule& rule = within;
    // Empties the slot, which still holds the first rule's notice.
    info.SetNotice(nullptr, 0);
    // Index 6 lies between 5 and 7, so the turn is inside the section. The following turn has the
    // same index, and the rule links it through its own second record without any help from the
    // follow-up rule.
    info.manoeuvreIndex = 6;
    info.manoeuvreExit = 11;
    info.sectionCountA = 1;
    info.followingIndex = 6;
    info.followingExit = 4;
    info.sectionCountB = 0;
    EXPECT_TRUE(Run({&rule}));
    const GuidanceNotice* n = info.GetNotice();
    ASSERT_EQ(n, &rule.GetNoticeRecord());
    EXPECT_EQ(n->GetKind(), 2);
    EXPECT_EQ(n->GetSubCode(), 56);
    EXPECT_EQ(n->GetType(), 1);
    ASSERT_EQ(n->GetLinkedNotice(), &rule.GetFollowUpRecord());
    EXPECT_EQ(n->GetLinkedNotice()->GetKind(), 5);
    EXPECT_EQ(n->GetLinkedNotice()->GetSubCode(), 54);
  }
  {
    SCOPED_TRACE("the section is still far: withdraws");
    JunctionNoticeRule& rule = stillFar;
    // The notice withdrawn here isn't the rule's own: at 200 m from the section the rule also
    // clears one that another rule posted.
    info.SetNotice(OtherNotice(2, 15, 1), 1);
    info.sectionDistance = 200;
    EXPECT_TRUE(Run({&rule}));
    EXPECT_EQ(info.GetNotice(), nullptr);
  }
}

// The flag has two thresholds, so it doesn't flicker in between. From cleared, 150 isn't enough
// but 250 sets it; once set, it holds at 120 and 40 and drops only below 40, at 39. The steps
// share one rule and one snapshot, so each result depends on the step before.
TEST_F(NoticeRulesTest, ApproachFlagIsSetFarFromTheRouteAndClearedNearIt) {
  ApproachFlagRule rule;
  info.guidanceRunning = 0;
  struct Step {
    int targetDistance;
    int approaching;
  } steps[] = {{150, 0}, {250, 1}, {120, 1}, {40, 1}, {39, 0}, {300, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.targetDistance);
    info.targetDistance = s.targetDistance;
    Run({&rule});
    EXPECT_EQ(info.approaching, s.approaching);
  }
  info.guidanceRunning = 1;
  // The distance is still 300, which would keep the flag set, so it is the running guidance that
  // clears it.
  Run({&rule});
  EXPECT_EQ(info.approaching, 0) << "guidance runs";
}

TEST_F(NoticeRulesTest, ApproachNoticeAfterThreeUpdatesAndNoneForTheRoutesEnd) {
  AnnouncementTracker tracker;
  ApproachNoticeRule rule(&tracker);
  info.guidanceRunning = 0;
  info.routeMatchCount = 1;
  info.approaching = 1;
  std::vector<int> posted;
  for (int update = 1; update <= 6; ++update) {
    if (Run({&rule})) posted.push_back(update);
  }
  // The condition has to hold through three updates, and the fourth posts. Updates 5 and 6 stay
  // quiet because the notice isn't repeated.
  EXPECT_EQ(posted, std::vector<int>{4});
  EXPECT_EQ(info.GetNotice()->GetSubCode(), 59);
  EXPECT_EQ(info.GetNotice()->GetType(), 6);

  info.routeMatchCount = 0;
  info.approaching = 0;
  info.SetNotice(nullptr, 0);
  EXPECT_FALSE(Run({&rule})) << "nothing before a position was matched onto the route";

  // Every finished route carries the end flag; its end is the destination, inside the map.
  ApproachNoticeRule end(&tracker);
  info.routeMatchCount = 1;
  info.guidanceRunning = 1;
  info.routeFlag8 = 1;
  EXPECT_FALSE(Run({&end})) << "no warning of leaving the loaded map";
}

// The manoeuvre index stays at 8 throughout, so the second notice can only come from the re-arming
// by the finished leg. That takes an update with legFinished set, and the notice follows in a
// later update after the flag is cleared.
TEST_F(NoticeRulesTest, WaypointZoneNoticeOncePerManoeuvre) {
  WaypointZoneNoticeRule rule;
  info.inWaypointZone = 1;
  info.manoeuvreIndex = 8;
  EXPECT_TRUE(Run({&rule}));
  EXPECT_EQ(info.GetNotice()->GetType(), 7);
  EXPECT_FALSE(Run({&rule}));
  info.legFinished = 1;
  info.SetNotice(OtherNotice(26, 1, 0), 1);
  EXPECT_FALSE(Run({&rule})) << "a finished leg has the word";
  info.SetNotice(nullptr, 0);
  EXPECT_FALSE(Run({&rule})) << "the finished leg re-arms it for the next update";
  info.legFinished = 0;
  EXPECT_TRUE(Run({&rule}));
}

// This rule isn't executed but listens to the snapshot, so it is registered and reacts to a round
// of updates. The rows run in order against its latches: a started calculation is announced once,
// and only the idle state makes the same announcement possible again.
TEST_F(NoticeRulesTest, RouteRequestNoticesFollowTheStatus) {
  RouteRequestNoticeRule rule;
  NoticeRecorder after;  // a listener behind the rule sees what it posted in the same round
  info.AddListener(&rule);
  info.AddListener(&after);
  struct Step {
    const char* name;
    int state;
    int code;
    int calcMode;
    bool byCar;
    int type;  // 0: nothing posted
  } steps[] = {
      {"calculation started", 1, 2, 0, true, 8},
      {"started again: said once", 1, 2, 0, true, 0},
      {"route handed over", 1, 6, 0, true, 9},
      {"a quiet calculation mode", 1, 2, 2, true, 0},
      {"found, reachable by car", 2, 0, 0, true, 10},
      {"found, not by car", 2, 0, 0, false, 12},
      {"several candidates", 3, 0, 0, true, 11},
      {"failed", 5, 0, 0, true, 0},
      {"idle again: withdrawn, latches cleared", 0, 0, 0, true, 0},
      {"a new calculation is announced again", 1, 2, 0, true, 8},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    after.heard.clear();
    after.withdrawals = 0;
    info.BeginUpdate();
    // Selecting the status is what marks it as changed for this update; the last part of the test
    // reaches the status without this step and hears nothing.
    RouteRequestStatus* status = info.SelectRouteRequestStatus(3, 1, 0);
    status->state = s.state;
    status->code = s.code;
    status->calcMode = s.calcMode;
    status->destination.reachableByCar = s.byCar;
    info.EndUpdate();
    // Zero means only that nothing new was posted. An earlier notice may stay current, and the
    // withdrawal is checked separately for the idle state.
    if (s.type == 0) {
      EXPECT_TRUE(after.heard.empty());
    } else {
      ASSERT_EQ(after.heard.size(), 1u);
      EXPECT_EQ(after.heard[0].notice, &rule.GetNoticeRecord());
      EXPECT_EQ(after.heard[0].type, s.type);
    }
    if (s.state == 0) {
      EXPECT_EQ(info.GetNotice(), nullptr);
      EXPECT_EQ(after.withdrawals, 1);
    }
  }
  // A status change in another update without the status flag is not looked at.
  after.heard.clear();
  info.BeginUpdate();
  // State 3 posted a notice in the table above, so the silence here comes from the missing flag.
  info.GetRouteRequestStatus(3)->state = 3;
  info.EndUpdate();
  EXPECT_TRUE(after.heard.empty());
  // Both listeners are local and the snapshot outlives them, so they have to be removed before the
  // test returns.
  info.RemoveListener(&after);
  info.RemoveListener(&rule);
}
