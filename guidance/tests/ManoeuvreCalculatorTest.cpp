// Exploring a complex junction through its inner links for the links that leave it.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/ManoeuvreCalculator.h"
#include "support/JunctionTestSupport.h"

namespace {

using Exits = std::map<std::int32_t, std::int32_t>;

// Copies the calculator's exit map into an ordered std::map, so tests can compare whole results
// whatever order the calculator found them in. An empty exit map gives a null start position and
// so an empty result.
Exits ExitsOf(const ManoeuvreCalculator& calculator) {
  Exits exits;
  MapPosition position = calculator.GetExits().GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    std::int32_t node = 0;
    // Moves the position on as well as filling in the pair; without that the loop would not end.
    calculator.GetExits().GetNextAssoc(position, link, node);
    exits[link] = node;
  }
  return exits;
}

TEST(ManoeuvreCalculatorTest, JunctionWithoutInnerLinksHasOneExitPerLink) {
  JunctionHarness h;
  const std::uint32_t c = h.server.AddNode(10000, 10000);
  const std::uint32_t in = h.server.AddLink(NodeAt(h.server, c, 180, 100), c);
  // The other two links are drawn towards the centre. This one is drawn away from it, so the test
  // covers both ends of a link.
  const std::uint32_t out = h.server.AddLink(c, NodeAt(h.server, c, 0, 100));  // starts at the node
  const std::uint32_t side = h.server.AddLink(NodeAt(h.server, c, 90, 100), c);
  h.Junction(Forward(in), -1);
  ManoeuvreCalculator calculator(&h.context);
  calculator.Reset(Forward(in), -1);
  EXPECT_EQ(GuidanceLayer::kCalculated, calculator.Calculate());
  const std::int32_t node = static_cast<std::int32_t>(c);
  EXPECT_EQ((Exits{{in, node}, {out, node}, {side, node}}), ExitsOf(calculator));
  int found = -1;
  // Exits are stored under the plain link id, yet the lookup takes a link with its direction.
  // Asking for the reverse of a link drawn away from the node still has to find it.
  EXPECT_TRUE(calculator.FindExit(Reversed(out), &found));
  EXPECT_EQ(node, found);
  EXPECT_FALSE(calculator.FindExit(Forward(out) + 1000, &found));
}

//            X2
//            |
//   X3 --- R3 <- R2 --- ... ring R1 -> R2 -> R3 -> R4 -> R1 of inner links,
//          |      ^                one exit Xi at every ring node, the approach A -> R1
//          v      |
//   X4 --- R4 -> R1 --- X1
//                 |
//                 A
class RingTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeMapDataServer& s = h.server;
    const std::uint32_t r1 = s.AddNode(10020, 9980), r2 = s.AddNode(10020, 10020), r3 = s.AddNode(9980, 10020),
                        r4 = s.AddNode(9980, 9980);
    ring = {r1, r2, r3, r4};
    FakeRoad inner = OneWay(FakeRoad{});
    inner.passOver = true;
    inner.roundabout = true;
    // The modulo closes the ring: for i = 3 the link runs from ring[3] back to ring[0].
    for (int i = 0; i < 4; ++i) s.AddLink(ring[i], ring[(i + 1) % 4], inner);
    approach = s.AddLink(NodeAt(s, r1, 180, 100), r1);
    const int outward[] = {90, 0, 270, 180};
    // Index i ties together a ring node, its outward direction and its exit link; Expected()
    // relies on this pairing.
    for (int i = 0; i < 4; ++i) exits[i] = s.AddLink(ring[i], NodeAt(s, ring[i], outward[i], 100));
    h.Junction(Forward(approach), -1);
  }
  // Five entries: the four outer links, plus the approach itself, which is no inner link and so
  // counts as an exit at the first ring node.
  Exits Expected() const {
    Exits e{{approach, static_cast<std::int32_t>(ring[0])}};
    for (int i = 0; i < 4; ++i) e[exits[i]] = static_cast<std::int32_t>(ring[i]);
    return e;
  }

  JunctionHarness h;
  std::vector<std::uint32_t> ring;
  std::uint32_t approach = 0;
  std::uint32_t exits[4] = {};
};

TEST_F(RingTest, ARingOfInnerLinksIsWalkedOnceRound) {
  ManoeuvreCalculator calculator(&h.context);
  calculator.Reset(Forward(approach), -1);
  EXPECT_EQ(GuidanceLayer::kCalculated, calculator.Calculate());
  EXPECT_EQ(Expected(), ExitsOf(calculator));
  // The links of every ring node, one of them twice (the walk comes back to it from the other side).
  EXPECT_EQ(5, h.server.GetSubmitted(MapDataServer::kLinkShape));
}

TEST_F(RingTest, WithAColdCacheTheAnswersCarryTheWalkOn) {
  ManoeuvreCalculator calculator(&h.context);
  calculator.Reset(Forward(approach), -1);
  int node = -1;
  // Settles the junction type while the server still answers at once, so that the requests left
  // waiting below are the calculator's own.
  ASSERT_EQ(GuidanceLayer::kCalculated,
            h.Layer<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType)->GetNode(&node, 1));
  h.server.AnswerLater(true);
  EXPECT_EQ(GuidanceLayer::kCalculating, calculator.Calculate());
  EXPECT_EQ(GuidanceLayer::kCalculating, calculator.Calculate());  // nothing new while waiting
  EXPECT_EQ(1, h.server.GetWaitingCount());
  // Only one request was waiting, so more than twenty completions mean that the answers themselves
  // issued the follow-up requests. Calculate() is not called again before the result is read.
  EXPECT_GT(h.server.CompletePending(), 20);
  EXPECT_EQ(GuidanceLayer::kCalculated, calculator.GetStatus());
  EXPECT_EQ(Expected(), ExitsOf(calculator));
}

TEST_F(RingTest, RequestsStillOutAreWithdrawnWhenTheCalculatorIsResetOrDeleted) {
  // Held by pointer so the test can destroy it midway: calculator->Reset() restarts the
  // calculation, while calculator.reset() deletes the object.
  auto calculator = std::make_unique<ManoeuvreCalculator>(&h.context);
  calculator->Reset(Forward(approach), -1);
  int node = -1;
  ASSERT_EQ(GuidanceLayer::kCalculated,
            h.Layer<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType)->GetNode(&node, 1));
  h.server.AnswerLater(true);
  EXPECT_EQ(GuidanceLayer::kCalculating, calculator->Calculate());
  ASSERT_TRUE(h.server.CompleteOne());  // the first node's links: their records are asked for
  EXPECT_GT(h.server.GetWaitingCount(), 1);
  calculator->Reset(Forward(approach), -1);
  EXPECT_EQ(0, h.server.GetWaitingCount());

  // Starts afresh after the reset, with a single request out again, so that deletion too has
  // something to withdraw.
  EXPECT_EQ(GuidanceLayer::kCalculating, calculator->Calculate());
  EXPECT_EQ(1, h.server.GetWaitingCount());
  calculator.reset();
  EXPECT_EQ(0, h.server.GetWaitingCount());
  // Nothing is left to deliver, so no answer can reach the deleted calculator.
  EXPECT_EQ(0, h.server.CompletePending());
}

TEST_F(RingTest, AFailedRequestKeepsTheExitsFoundBefore) {
  h.server.MissObject(exits[2]);
  ManoeuvreCalculator calculator(&h.context);
  calculator.Reset(Forward(approach), -1);
  EXPECT_EQ(GuidanceLayer::kError, calculator.Calculate());
  const Exits found = ExitsOf(calculator);
  // The approach meets the ring at the node where the walk begins, so it is recorded before the
  // missing link is reached. The remaining exits are left unchecked.
  EXPECT_EQ(1u, found.count(approach));
  EXPECT_EQ(0u, found.count(exits[2]));
}

}  // namespace
