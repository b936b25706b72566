// The snapshot rules that shape the manoeuvre picture: forks, side codes, and the holds that keep
// a roundabout's or a multi-segment junction's picture while the vehicle drives through it.
#include <gtest/gtest.h>

#include "engine/PositionSample.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/notices/ArrowShapeRule.h"
#include "guidance/notices/JunctionHoldRule.h"
#include "guidance/notices/RoundaboutHoldRule.h"
#include "support/SnapshotTestSupport.h"

namespace {

// Each test drives one rule by hand against a snapshot that no updater fills. The snapshot belongs
// to the fixture, so what a rule writes into it is still there at the next Run; tests that run a
// rule several times set the manoeuvre again before each run that needs the route's own values.
class PictureRulesTest : public ::testing::Test {
 protected:
  // The snapshot gets its lock first, then guidance is switched on. The roundabout test relies on
  // that start: it clears guidanceRunning later to make the rule drop what it captured.
  PictureRulesTest() {
    info.lock = &lock;
    info.guidanceRunning = 1;
    info.followState = 1;
  }

  // Does one update round as a single rule sees it. The change set is copied while the update is
  // still open, so a test can look at the flags in last after EndUpdate.
  void Run(GuidanceRule& rule) {
    info.BeginUpdate();
    rule.Execute(&info, sample);
    last = info.changes;
    info.EndUpdate();
  }

  // Takes plain ints so that masks and small codes can be written without casts at the call. In
  // the arms mask, bit n stands for arm n: 0x0181 is arms 0, 7 and 8. The fields are written
  // directly and no change flag is raised here.
  void SetManoeuvre(int index, int family, int exit, int arms) {
    info.manoeuvreIndex = index;
    info.manoeuvreFamily = static_cast<std::int16_t>(family);
    info.manoeuvreExit = static_cast<std::int8_t>(exit);
    info.manoeuvreArms = static_cast<std::uint16_t>(arms);
  }

  // Declared before info, which points at it, so the lock is built first and destroyed last.
  RecursiveTestLock lock;
  GuidanceInfo info;
  PositionSample sample;
  GuidanceChangeSet last;
};

}  // namespace

// A fork is drawn with arms 0, 7 and 9 (0x0281), whatever the angle of the second arm was. With
// the other arm below 8 the exit moves to 9, with it above 8 the exit moves to 7. Example: 0x0501
// is arms 0, 8 and 10, so the exit becomes 7 and arm 10 is drawn at 9.
TEST_F(PictureRulesTest, StraightOnWithArmsOnOneSideBecomesAFork) {
  struct Case {
    const char* name;
    int arms;
    int exit;
    int shapedArms;
  } cases[] = {
      {"arms 0, 7, 8: fork to the right", 0x0181, 9, 0x0281},
      {"arms 0, 6, 8: fork to the right", 0x0141, 9, 0x0281},
      {"arms 0, 8, 9: fork to the left", 0x0301, 7, 0x0281},
      {"arms 0, 8, 10: fork to the left", 0x0501, 7, 0x0281},
      {"arms on both sides stay straight on", 0x02C1, 8, 0x02C1},
      {"a further arm at 3 stays straight on", 0x0189, 8, 0x0189},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrowShapeRule rule;
    SetManoeuvre(4, 1, 8, c.arms);
    info.hasLanes = 1;
    // The rule has rewritten the lane arms of the case before, and info outlives the loop pass, so
    // the list is emptied and filled again.
    info.SetLaneItems(nullptr);
    // Fields are lane, arm and arrow. Two lanes lead to the old exit 8 and must move with it; the
    // third leads to arm 12 and must not.
    const std::vector<ManoeuvreLaneItem> lanes = {{1, 8, 0}, {2, 8, 0}, {3, 12, 0}};
    info.SetLaneItems(&lanes);
    Run(rule);
    EXPECT_EQ(info.manoeuvreExit, c.exit);
    EXPECT_EQ(info.manoeuvreArms, c.shapedArms);
    EXPECT_EQ(info.lanes[0].arm, c.exit) << "lanes for the old exit follow";
    EXPECT_EQ(info.lanes[1].arm, c.exit);
    EXPECT_EQ(info.lanes[2].arm, 12);
    // The test never sets this field. The rule has to bring it to the exit even in the cases that
    // stay straight on, where 8 is expected after an earlier case left 7.
    EXPECT_EQ(info.laneExitBase, c.exit);
    EXPECT_EQ(last.manoeuvreExitChanged, c.exit != 8 ? 1 : 0);
  }
}

// Mask 0x0189 (arms 0, 3, 7, 8) keeps the next manoeuvre straight on in the test above. For the
// following manoeuvre it still gives a fork: arm 8 moves to 9, arm 3 stays in the mask, and the
// result is 0x0289.
TEST_F(PictureRulesTest, FollowingStraightOnBecomesAForkWithoutTheExtraArmCheck) {
  ArrowShapeRule rule;
  SetManoeuvre(4, 2, 3, 0x0109);
  info.followingFamily = 1;
  info.followingExit = 8;
  info.followingArms = 0x0189;
  Run(rule);
  EXPECT_EQ(info.followingExit, 9);
  EXPECT_EQ(info.followingArms, 0x0289);
}

// For families 1 and 4 the code depends on the exit, with 5 for exit 3, 2 for exits 9 and 12, and
// 0 for the middle exits 6 and 8. The rows of families 2 and 3 give 33 for different exits.
TEST_F(PictureRulesTest, SideCodesFollowFamilyAndExit) {
  struct Case {
    int family;
    int exit;
    int side;
  } cases[] = {{1, 3, 5}, {1, 12, 2}, {1, 8, 0}, {2, 5, 33}, {3, 11, 33}, {4, 3, 5}, {4, 9, 2}, {4, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "family " << c.family << " exit " << c.exit);
    ArrowShapeRule rule;
    // No row expects 77, so a rule that leaves the side code alone fails the row.
    info.manoeuvreSide = 77;
    // Run is no use here: the family flag has to be raised after BeginUpdate and before Execute,
    // and Run leaves no gap between the two.
    info.BeginUpdate();
    SetManoeuvre(4, c.family, c.exit, 0x1109);
    info.changes.manoeuvreFamilyChanged = 1;
    rule.Execute(&info, sample);
    EXPECT_EQ(info.manoeuvreSide, c.side);
    EXPECT_EQ(info.changes.manoeuvreSideChanged, 1);
    info.EndUpdate();
  }
  // Without a change of family or exit the side code stays as it is.
  ArrowShapeRule rule;
  info.manoeuvreSide = 77;
  Run(rule);
  EXPECT_EQ(info.manoeuvreSide, 77);
}

TEST_F(PictureRulesTest, RoundaboutPictureIsHeldWhileDrivingThroughIt) {
  // One rule object lives through the whole drive, because the captured picture is kept in the
  // rule between runs.
  RoundaboutHoldRule rule;
  // Roundabout (family 2, exit 5) at segment 4; the following manoeuvre, a right turn, at 7.
  info.currentSegmentIndex = 2;
  // This index is where the hold ends: the picture stays for segments 5 and 7 below and is
  // released at 8.
  info.followingIndex = 7;
  SetManoeuvre(4, 2, 5, 0x0121);
  Run(rule);
  EXPECT_EQ(info.roundaboutHold, 0) << "captured, not yet held";

  info.currentSegmentIndex = 5;
  SetManoeuvre(7, 1, 12, 0x1101);
  Run(rule);
  EXPECT_EQ(info.roundaboutHold, 1);
  EXPECT_EQ(info.manoeuvreFamily, 2);
  EXPECT_EQ(info.manoeuvreExit, 5);
  EXPECT_EQ(info.manoeuvreArms, 0x0121);
  EXPECT_EQ(info.manoeuvreIndex, 7) << "the index is the route's";

  info.currentSegmentIndex = 7;
  // The run before put the roundabout's family, exit and arms back into info, so the route's own
  // values are written again, as an update would do.
  SetManoeuvre(7, 1, 12, 0x1101);
  Run(rule);
  EXPECT_EQ(info.roundaboutHold, 1) << "held up to the roundabout's last segment";
  info.currentSegmentIndex = 8;
  SetManoeuvre(9, 1, 12, 0x1101);
  Run(rule);
  EXPECT_EQ(info.roundaboutHold, 0);
  EXPECT_EQ(info.manoeuvreFamily, 1);

  // Guidance stops: everything is forgotten.
  info.currentSegmentIndex = 2;
  info.followingIndex = 7;
  SetManoeuvre(4, 3, 5, 0x0121);
  Run(rule);
  info.guidanceRunning = 0;
  // This run is what lets the rule see that guidance stopped. The steps after it put the vehicle
  // at segment 5 again, where the picture was held the first time.
  Run(rule);
  info.guidanceRunning = 1;
  info.currentSegmentIndex = 5;
  SetManoeuvre(7, 1, 12, 0x1101);
  Run(rule);
  EXPECT_EQ(info.roundaboutHold, 0);
  EXPECT_EQ(info.manoeuvreFamily, 1);
}

// The roundabout rule also turns family 16 into 1 and reports a family change, though no
// roundabout was captured before.
TEST_F(PictureRulesTest, FamilySixteenIsAJunctionArrow) {
  RoundaboutHoldRule rule;
  SetManoeuvre(4, 16, 12, 0x1101);
  Run(rule);
  EXPECT_EQ(info.manoeuvreFamily, 1);
  EXPECT_EQ(last.manoeuvreFamilyChanged, 1);
}

TEST_F(PictureRulesTest, MultiSegmentJunctionPictureIsHeldUntilItsEnd) {
  JunctionHoldRule rule;
  // A junction arrow at segment 4 whose junction runs to segment 7.
  info.manoeuvreDistanceValid = 1;
  info.currentSegmentIndex = 2;
  SetManoeuvre(4, 1, 11, 0x0901);
  // The end lies beyond the manoeuvre's own segment 4, which is what makes this a junction worth
  // holding. The vehicle is still at segment 2, so the first run only captures.
  info.manoeuvreEnd = 7;
  info.SetNextDirectionText("Stralsund");
  const std::vector<ManoeuvreLaneItem> lanes = {{1, 8, 0}, {2, 11, 1}};
  info.hasLanes = 1;
  info.SetLaneItems(&lanes);
  info.laneExitBase = 11;
  const std::vector<GuidanceTextItem> signs = {GuidanceTextItem("A 20", 1)};
  info.SetDisplayNamesNext(&signs);
  Run(rule);
  EXPECT_FALSE(rule.IsHolding());

  // Inside the junction the route already shows the next manoeuvre.
  info.currentSegmentIndex = 5;
  // Each value the hold must restore is now different or gone, so a match further down can only
  // come from what the rule kept.
  SetManoeuvre(9, 1, 4, 0x0111);
  info.manoeuvreEnd = 10;
  info.manoeuvreDistance = 900;
  info.SetNextDirectionText("Rostock");
  info.hasLanes = 0;
  info.ClearLanes();
  info.SetDisplayNamesNext(nullptr);
  Run(rule);
  EXPECT_TRUE(rule.IsHolding());
  EXPECT_EQ(info.manoeuvreIndex, 4);
  EXPECT_EQ(info.manoeuvreExit, 11);
  EXPECT_EQ(info.manoeuvreArms, 0x0901);
  // The vehicle is already inside the junction, so the held manoeuvre shows distance 0 and not the
  // 900 of the manoeuvre after it.
  EXPECT_EQ(info.manoeuvreDistance, 0);
  EXPECT_STREQ(info.nextDirectionText, "Stralsund");
  ASSERT_EQ(info.laneCount, 2);
  EXPECT_EQ(info.lanes[1], (ManoeuvreLaneItem{2, 11, 1}));
  EXPECT_EQ(info.laneExitBase, 11);
  ASSERT_NE(info.GetNextRoadName(), nullptr);
  EXPECT_STREQ(info.GetNextRoadName(), "A 20");
  // The route's index 9 was replaced by 4, and the rule must report that, or a listener would keep
  // the picture of the next manoeuvre.
  EXPECT_EQ(last.manoeuvreIndexChanged, 1);
  EXPECT_EQ(last.routePositionChanged, 1);

  // Unlike the roundabout hold, which still holds at its end index, this one is over as soon as
  // the vehicle reaches segment 7.
  info.currentSegmentIndex = 7;
  SetManoeuvre(9, 1, 4, 0x0111);
  info.manoeuvreDistance = 700;
  Run(rule);
  EXPECT_FALSE(rule.IsHolding()) << "the junction's last segment ends the hold";
  EXPECT_EQ(info.manoeuvreIndex, 9);
  EXPECT_EQ(info.manoeuvreDistance, 700);
}

TEST_F(PictureRulesTest, SingleSegmentJunctionsAndOtherFamiliesAreNotHeld) {
  struct Case {
    const char* name;
    int family;
    int end;
  } cases[] = {{"single segment", 1, 5}, {"roundabout", 2, 7}, {"destination", 5, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rule for each case, so that nothing captured in one case can be held in the next.
    JunctionHoldRule rule;
    info.manoeuvreDistanceValid = 1;
    info.currentSegmentIndex = 2;
    SetManoeuvre(4, c.family, 11, 0x0901);
    info.manoeuvreEnd = c.end;
    Run(rule);
    // Segment 5 lies inside the range 4 to 7 of the last two cases, so only their family keeps
    // them from being held. In the first case 5 is already the junction's end.
    info.currentSegmentIndex = 5;
    SetManoeuvre(9, 1, 4, 0x0111);
    info.manoeuvreEnd = 10;
    Run(rule);
    EXPECT_FALSE(rule.IsHolding());
    EXPECT_EQ(info.manoeuvreIndex, 9);
  }
}
