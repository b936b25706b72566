// Link and name records per arm: flow classes, direction sectors, the junction summary and the
// same-name test.
#include <gtest/gtest.h>

#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmNameLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "support/JunctionTestSupport.h"

namespace {

// A speed of 0 closes a direction, and forward runs from the first node to the second. With speeds
// 50 and 0 an arm is therefore leaving when attached at the first node and entering when attached
// at the second. An arm closed both ways comes out as entering, so it is not taken for an exit. A
// two-way arm stays kBothWays even at a foreign node, while a one-way arm there becomes
// kNotAttached.
TEST(ArmAttributeTest, FlowClassAndSectorOfAnArm) {
  constexpr int kFirst = 500, kSecond = 600, kOther = 700;
  const struct {
    const char* what;
    std::uint16_t forward, backward;
    int attach;
    int flowClass;
    int sector;
  } cases[] = {
      {"two-way", 50, 50, kFirst, ManoeuvreCandidate::kBothWays, 2},
      {"two-way, attached elsewhere", 50, 50, kOther, ManoeuvreCandidate::kBothWays, 0},
      {"one-way from the junction node", 50, 0, kFirst, ManoeuvreCandidate::kLeaving, 2},
      {"one-way into the junction node", 50, 0, kSecond, ManoeuvreCandidate::kEntering, 7},
      {"one-way against the drawing order, out of the junction", 0, 50, kSecond, ManoeuvreCandidate::kLeaving, 7},
      {"one-way against the drawing order, into the junction", 0, 50, kFirst, ManoeuvreCandidate::kEntering, 2},
      {"closed both ways", 0, 0, kFirst, ManoeuvreCandidate::kEntering, 2},
      {"one-way, attached to neither node", 50, 0, kOther, ManoeuvreCandidate::kNotAttached, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RouteLinkInfo info;
    info.forwardSpeed = c.forward;
    info.backwardSpeed = c.backward;
    info.firstNode = kFirst;
    info.secondNode = kSecond;
    // The two sectors differ from each other and from 0, so the result tells which node was used:
    // 2 for the first, 7 for the second, 0 when the arm is attached to neither.
    info.firstNodeSector = 2;
    info.secondNodeSector = 7;
    EXPECT_EQ(c.flowClass, ArmAttributeLayer::FlowClass(info, c.attach));
    EXPECT_EQ(c.sector, ArmAttributeLayer::DirectionSector(info, c.attach));
  }
}

//              N (class 3, next)
//              |
//  W ==> (one-way in) C ==> E (one-way out)
//              |
//              S          and X, a class-1 road, to the south-east
class ArmRecordsTest : public testing::Test {
 protected:
  // The drawing direction of the links matters below. S, N and W are drawn towards the centre,
  // which is their second node; E and X are drawn away from it, so the centre is their first node.
  // That decides which of the two sector values counts and whether a one-way link enters or
  // leaves.
  void SetUp() override {
    FakeMapDataServer& s = h.server;
    c = s.AddNode(10000, 10000);
    FakeRoad road;
    // The centre is the second node of this link, so the sector has to be set at that end. The
    // same record is changed to 0 before it is reused for N.
    road.sectorAtSecond = 4;
    sl = s.AddLink(NodeAt(s, c, 180, 100), c, road);
    road.sectorAtSecond = 0;
    nl = s.AddLink(NodeAt(s, c, 0, 100), c, road);
    // One-way in drawing order: E starts at the centre and so leaves the junction. W gets the same
    // kind of road but ends at the centre, and so enters it.
    FakeRoad out = OneWay(FakeRoad{});
    out.sectorAtFirst = 2;
    el = s.AddLink(c, NodeAt(s, c, 90, 100), out);
    wl = s.AddLink(NodeAt(s, c, 270, 100), c, OneWay(FakeRoad{}));
    FakeRoad major;
    major.roadClass = 1;
    xl = s.AddLink(c, NodeAt(s, c, 135, 100), major);
    // The approach follows S in its drawing direction. N is also drawn towards the centre, so
    // leaving by it means travelling against the drawing, hence Reversed.
    h.Junction(Forward(sl), Reversed(nl));
  }
  ArmAttributeLayer* Attributes() { return h.Layer<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute); }

  JunctionHarness h;
  // The centre node and the five links as plain ids without a direction; Forward and Reversed make
  // the directed links that the layers are asked about.
  std::uint32_t c = 0, sl = 0, nl = 0, el = 0, wl = 0, xl = 0;
};

// X shows which values look at which arms. Its class 1 gives both lowest classes, but as it is not
// of the approach's class 3 it is left out of the counts: with it, enterable and leavable would
// each be 4 instead of 3.
TEST_F(ArmRecordsTest, ClassesSectorsAndSummary) {
  JunctionSummary summary;
  ASSERT_EQ(GuidanceLayer::kCalculated, Attributes()->GetSummary(&summary));
  JunctionSummary expected;
  expected.approachClass = 3;
  expected.nextClass = 3;
  expected.lowestClass = 1;
  expected.lowestOtherClass = 1;
  expected.enterableCount = 3;  // S, N and the one-way W
  expected.leavableCount = 3;   // S, N and the one-way E
  expected.oneWayPresent = 1;
  EXPECT_EQ(expected, summary);

  // The forward column follows the drawing: true for E and X, which start at the centre, false for
  // the three that end there. W and X have no sector set at the centre and so report 0. W alone is
  // no exit.
  const struct {
    std::uint32_t link;
    int flowClass;
    int sector;
    bool forward, exit;
  } arms[] = {
      {sl, ManoeuvreCandidate::kBothWays, 4, false, true},
      {nl, ManoeuvreCandidate::kBothWays, 0, false, true},
      {el, ManoeuvreCandidate::kLeaving, 2, true, true},
      {wl, ManoeuvreCandidate::kEntering, 0, false, false},
      {xl, ManoeuvreCandidate::kBothWays, 0, true, true},
  };
  for (const auto& arm : arms) {
    SCOPED_TRACE(arm.link);
    const ManoeuvreCandidate* candidate = Attributes()->FindCandidate(Forward(arm.link));
    ASSERT_NE(nullptr, candidate);
    EXPECT_EQ(arm.flowClass, candidate->flowClass);
    // The outputs start with values that the expected result can't have (99, or the negated flag),
    // so a call that returns kCalculated without writing its answer fails.
    std::uint8_t sector = 99;
    EXPECT_EQ(GuidanceLayer::kCalculated, Attributes()->GetDirectionSector(Forward(arm.link), &sector));
    EXPECT_EQ(arm.sector, sector);
    bool forward = !arm.forward;
    EXPECT_EQ(GuidanceLayer::kCalculated, Attributes()->IsForwardFromJunction(Forward(arm.link), &forward));
    EXPECT_EQ(arm.forward, forward);
    bool exit = !arm.exit;
    // Asked with the reversed link, while the queries above use the forward one: the answer
    // belongs to the arm, whichever direction names it. Reversed(wl) points out of the junction,
    // yet W is still no exit.
    EXPECT_EQ(GuidanceLayer::kCalculated, Attributes()->IsExitAllowed(Reversed(arm.link), &exit));
    EXPECT_EQ(arm.exit, exit);
  }
}

// The summary's one-way flag: set by a one-way arm of the approach's class, whichever way it runs,
// and by no arm of another class.
TEST(ArmSummaryTest, TheOneWayFlagComesFromArmsOfTheApproachClass) {
  const FakeRoad minor = Named("Side Road", 3);
  const FakeRoad major = Named("Main Road", 1);
  // S and N are two-way arms of class 3 and always give 2 to both counts. A one-way side road of
  // that class adds 1 to one count only: running out it makes 2 enterable and 3 leavable, running
  // in 3 and 2. The class-1 road adds to neither, so the counts stay at 2 and 2.
  const struct {
    const char* what;
    StarArm side;
    std::uint8_t enterable, leavable, oneWay;
  } cases[] = {
      {"a two-way side road", {"E", 90, StarArm::kTwoWay, minor}, 3, 3, 0},
      {"a one-way side road out of the junction", {"E", 90, StarArm::kOut, minor}, 2, 3, 1},
      {"a one-way side road into the junction", {"E", 90, StarArm::kIn, minor}, 3, 2, 1},
      {"a one-way side road of another class", {"E", 90, StarArm::kOut, major}, 2, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JunctionHarness h;
    const StarJunction star(h.server, {{"S", 180, StarArm::kTwoWay, minor}, {"N", 0, StarArm::kTwoWay, minor}, c.side});
    h.Junction(star.Towards("S"), star.Away("N"));
    JunctionSummary summary;
    ASSERT_EQ(GuidanceLayer::kCalculated,
              h.Layer<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute)->GetSummary(&summary));
    EXPECT_EQ(c.enterable, summary.enterableCount);
    EXPECT_EQ(c.leavable, summary.leavableCount);
    EXPECT_EQ(c.oneWay, summary.oneWayPresent);
  }
}

// A missing next link is no error: the status is still kCalculated. The 42 put in beforehand shows
// that the caller's summary is overwritten with the default values and not left as it was.
TEST_F(ArmRecordsTest, WithoutNextLinkTheSummaryKeepsItsResetValues) {
  h.Junction(Forward(sl), -1);
  JunctionSummary summary;
  summary.enterableCount = 42;
  ASSERT_EQ(GuidanceLayer::kCalculated, Attributes()->GetSummary(&summary));
  EXPECT_EQ(JunctionSummary{}, summary);
}

TEST_F(ArmRecordsTest, RecordsThatComeLaterAreMatchedByTheirLink) {
  // The arms are worked out before answers are held back, so the five waiting requests counted
  // below are link records alone, one for each arm.
  ASSERT_EQ(GuidanceLayer::kCalculated, h.Layer<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks)->Calculate());
  h.server.AnswerLaterFor(MapDataServer::kLinkInfo);
  EXPECT_EQ(GuidanceLayer::kCalculating, Attributes()->Calculate());
  EXPECT_EQ(5, h.server.GetWaitingCount());
  // The layer has to stay in kCalculating until the last record is in; four of five answers are
  // not enough. The fifth completes it without a further call to Calculate.
  for (int answered = 1; answered <= 4; ++answered) {
    ASSERT_TRUE(h.server.CompleteOne());
    EXPECT_EQ(GuidanceLayer::kCalculating, Attributes()->GetStatus()) << answered;
  }
  ASSERT_TRUE(h.server.CompleteOne());
  EXPECT_EQ(GuidanceLayer::kCalculated, Attributes()->GetStatus());
  // E and W have opposite flow classes, so a record filed under the wrong arm would show here.
  EXPECT_EQ(ManoeuvreCandidate::kLeaving, Attributes()->FindCandidate(Forward(el))->flowClass);
  EXPECT_EQ(ManoeuvreCandidate::kEntering, Attributes()->FindCandidate(Forward(wl))->flowClass);
}

TEST_F(ArmRecordsTest, FailuresGiveStatusThree) {
  // An arm attached to neither of its nodes, with the approach's class.
  auto* links = h.Layer<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  IntMap arms;
  arms[Forward(sl)] = static_cast<std::int32_t>(c);
  arms[Forward(nl)] = static_cast<std::int32_t>(c);
  // The one-way E is the arm to use: a two-way arm attached to a foreign node would still be
  // classed kBothWays and cause no failure, whereas a one-way arm becomes kNotAttached.
  arms[Forward(el)] = 12345;
  // Puts the prepared arms into the links layer in place of calculated ones, since a calculation
  // would attach E to its real node.
  links->AdoptArms(arms);
  EXPECT_EQ(GuidanceLayer::kError, Attributes()->Calculate());

  // An arm whose record cannot be read.
  h.Junction(Forward(sl), Reversed(nl));
  // The arms are calculated before the record of X goes missing, so the failure arises in the
  // attribute layer and not in the layer it builds on.
  ASSERT_EQ(GuidanceLayer::kCalculated, links->Calculate());
  h.server.MissObject(xl);
  EXPECT_EQ(GuidanceLayer::kError, Attributes()->Calculate());
  // Asking again after the failure gives the error once more, neither a result from the four
  // readable arms nor an endless kCalculating.
  EXPECT_EQ(GuidanceLayer::kError, Attributes()->Calculate());
}

TEST(ArmNameTest, SameName) {
  struct Arm {
    const char* name;
    const char* label;
    const char* typed;  // kind 2
  };
  // The three options are, in order: compare main names, compare typed names, let two unnamed arms
  // match. Labels are compared without an option, but only equal ones decide: B 96 against B 97
  // falls through to the main names. Empty texts don't count as equal, so two unnamed arms match
  // only with the third option.
  const struct {
    const char* what;
    Arm a, b;
    NameMatchOptions options;
    bool same;
  } cases[] = {
      {"equal main names, in any case", {"Main Street", "", ""}, {"MAIN STREET", "", ""}, {1, 0, 0}, true},
      {"different main names", {"Main Street", "", ""}, {"High Street", "", ""}, {1, 0, 0}, false},
      {"equal labels decide over the main names", {"Main Street", "B 96", ""}, {"High Street", "B 96", ""}, {1, 0, 0}, true},
      {"different labels leave it to the main names", {"Main Street", "B 96", ""}, {"Main Street", "B 97", ""}, {1, 0, 0}, true},
      {"different labels and main names", {"Main Street", "B 96", ""}, {"High Street", "B 97", ""}, {1, 0, 0}, false},
      {"one label only: the main names", {"Main Street", "B 96", ""}, {"Main Street", "", ""}, {1, 0, 0}, true},
      {"typed names when asked for", {"Main Street", "", "A7"}, {"High Street", "", "a7"}, {1, 1, 0}, true},
      {"typed names not asked for", {"Main Street", "", "A7"}, {"High Street", "", "A7"}, {1, 0, 0}, false},
      {"main names not asked for", {"Main Street", "", ""}, {"Main Street", "", ""}, {0, 1, 0}, false},
      {"two unnamed arms", {"", "", ""}, {"", "", ""}, {1, 1, 0}, false},
      {"two unnamed arms that may match", {"", "", ""}, {"", "", ""}, {1, 1, 1}, true},
      {"one unnamed arm", {"", "", ""}, {"Main Street", "", ""}, {1, 1, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JunctionHarness h;
    const std::uint32_t centre = h.server.AddNode(10000, 10000);
    auto road = [](const Arm& arm) {
      FakeRoad r;
      r.name = arm.name;
      r.label = arm.label;
      // An arm without a typed name gets no entry at all, rather than an entry with an empty text.
      if (*arm.typed != 0) r.typed.emplace_back(2, arm.typed);
      return r;
    };
    // The first link is drawn into the centre and the second out of it, so Forward fits both as
    // approach and next.
    const std::uint32_t la = h.server.AddLink(NodeAt(h.server, centre, 180, 100), centre, road(c.a));
    const std::uint32_t lb = h.server.AddLink(centre, NodeAt(h.server, centre, 0, 100), road(c.b));
    h.Junction(Forward(la), Forward(lb));
    auto* names = h.Layer<ArmNameLayer>(GuidanceLayerKind::kArmName);
    bool same = !c.same;
    EXPECT_EQ(GuidanceLayer::kCalculated, names->SameName(Forward(la), Forward(lb), &same, c.options));
    EXPECT_EQ(c.same, same);
    // The answer must not depend on the order of the arms, which matters where only one of them
    // has a label or a name.
    EXPECT_EQ(GuidanceLayer::kCalculated, names->SameName(Forward(lb), Forward(la), &same, c.options));
    EXPECT_EQ(c.same, same);
  }
}

TEST(ArmNameTest, ALinkThatIsNoArmHasNoName) {
  JunctionHarness h;
  const std::uint32_t centre = h.server.AddNode(10000, 10000);
  const std::uint32_t a = h.server.AddLink(NodeAt(h.server, centre, 180, 100), centre, Named("Main Street"));
  const std::uint32_t b = h.server.AddLink(centre, NodeAt(h.server, centre, 0, 100), Named("Main Street"));
  // Both ends lie away from the centre, at 200 and 300, so this link exists in the map but is no
  // arm of the junction.
  const std::uint32_t far = h.server.AddLink(NodeAt(h.server, centre, 90, 200), NodeAt(h.server, centre, 90, 300));
  h.Junction(Forward(a), Forward(b));
  // Holds back name answers only, so the first query finds the arms but not their names: it
  // reports kCalculating and writes false. The caller has to ask again once the names are in.
  h.server.AnswerLaterFor(MapDataServer::kElementName);
  auto* names = h.Layer<ArmNameLayer>(GuidanceLayerKind::kArmName);
  bool same = true;
  EXPECT_EQ(GuidanceLayer::kCalculating, names->SameName(Forward(a), Forward(b), &same, {1, 0, 0}));
  EXPECT_FALSE(same);
  h.server.CompletePending();
  EXPECT_EQ(GuidanceLayer::kCalculated, names->SameName(Forward(a), Forward(b), &same, {1, 0, 0}));
  EXPECT_TRUE(same);
  // The flag is still true from the query before, so the check after this call proves that a
  // failing query resets it to false.
  EXPECT_EQ(GuidanceLayer::kError, names->SameName(Forward(a), Forward(far), &same, {1, 0, 0}));
  EXPECT_FALSE(same);
}

}  // namespace
