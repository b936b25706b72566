// The layers that find the junction: its node and type, its arms across the nodes joined by links
// inside it, and whether the route's next link lies inside it.
#include <gtest/gtest.h>

#include <map>

#include "guidance/junction/IdleLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/JunctionSpanLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/PredictedLinkLayer.h"
#include "support/JunctionTestSupport.h"

namespace {

using Arms = std::map<std::int32_t, std::int32_t>;

Arms ArmsOf(const JunctionLinksLayer& layer) {
  Arms arms;
  MapPosition position = layer.GetArms().GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    std::int32_t node = 0;
    layer.GetArms().GetNextAssoc(position, link, node);
    arms[link] = node;
  }
  return arms;
}

std::vector<std::int32_t> FirstNodeLinks(const JunctionLinksLayer& layer) {
  std::vector<std::int32_t> links;
  for (int i = 0; layer.GetFirstNodeLink(i) != -1; ++i) links.push_back(layer.GetFirstNodeLink(i));
  return links;
}

class JunctionLayersTest : public testing::Test {
 protected:
  JunctionTypeLayer* Type() { return h.Layer<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType); }
  JunctionLinksLayer* Links() { return h.Layer<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks); }
  JunctionSpanLayer* Span() { return h.Layer<JunctionSpanLayer>(GuidanceLayerKind::kJunctionSpan); }

  JunctionHarness h;
};

//            N
//            |
//      W --- C --- E
//            |
//            S        approach S -> C, next C -> N
class PlainCrossingTest : public JunctionLayersTest {
 protected:
  void SetUp() override {
    FakeMapDataServer& s = h.server;
    c = s.AddNode(10000, 10000);
    const std::uint32_t north = NodeAt(s, c, 0, 100), east = NodeAt(s, c, 90, 100);
    const std::uint32_t south = NodeAt(s, c, 180, 100), west = NodeAt(s, c, 270, 100);
    sl = s.AddLink(south, c);
    nl = s.AddLink(north, c);
    el = s.AddLink(c, east);
    wl = s.AddLink(west, c);
    h.Junction(Forward(sl), Reversed(nl));
  }
  std::uint32_t c = 0, sl = 0, nl = 0, el = 0, wl = 0;
};

TEST_F(PlainCrossingTest, EveryLinkOfTheNodeIsAnArmAttachedToIt) {
  ASSERT_EQ(GuidanceLayer::kCalculated, Links()->Calculate());
  const std::int32_t node = static_cast<std::int32_t>(c);
  EXPECT_EQ((Arms{{sl, node}, {nl, node}, {el, node}, {wl, node}}), ArmsOf(*Links()));
  EXPECT_EQ((std::vector<std::int32_t>{Forward(sl), Forward(nl), Forward(el), Forward(wl)}), FirstNodeLinks(*Links()));
  EXPECT_EQ(0, Links()->GetDoneInternal().GetSize());
  EXPECT_EQ(1, h.server.GetSubmitted(MapDataServer::kLinkShape));  // one node
  int attach = -1;
  EXPECT_TRUE(Links()->GetAttachNode(Reversed(nl), &attach));  // the direction bit does not matter
  EXPECT_EQ(node, attach);
}

TEST_F(PlainCrossingTest, NodeAndTypeAtTheEndOfTheApproach) {
  int type = -1;
  EXPECT_EQ(GuidanceLayer::kCalculated, Type()->Calculate(&type));
  EXPECT_EQ(1, type);
  int node = -1;
  EXPECT_EQ(GuidanceLayer::kCalculated, Type()->GetNode(&node, 1));
  EXPECT_EQ(static_cast<int>(c), node);
  // An approach travelled against its drawing order ends at the link's first node.
  h.Junction(Reversed(el), Forward(sl));
  EXPECT_EQ(GuidanceLayer::kCalculated, Type()->GetNode(&node, 1));
  EXPECT_EQ(static_cast<int>(c), node);
}

TEST_F(PlainCrossingTest, AnswersThatComeLaterAreKeptUntilTheWalkCanGoOn) {
  int node = -1;
  ASSERT_EQ(GuidanceLayer::kCalculated, Type()->GetNode(&node, 1));
  h.server.AnswerLaterFor(MapDataServer::kLinkInfo);
  EXPECT_EQ(GuidanceLayer::kCalculating, Links()->Calculate());
  EXPECT_EQ(4, h.server.GetWaitingCount());
  // A second calculation while waiting asks for nothing more.
  EXPECT_EQ(GuidanceLayer::kCalculating, Links()->Calculate());
  EXPECT_EQ(4, h.server.GetWaitingCount());
  // One answer is kept; the layer waits for the others, which are not withdrawn.
  EXPECT_TRUE(h.server.CompleteOne());
  EXPECT_EQ(GuidanceLayer::kCalculating, Links()->Calculate());
  EXPECT_EQ(0, h.server.GetWithdrawnCount());
  EXPECT_EQ(3, h.server.GetWaitingCount());
  // With every answer in, the walk goes on without asking for the records again.
  EXPECT_EQ(3, h.server.CompletePending());
  const int asked = h.server.GetSubmitted(MapDataServer::kLinkInfo);
  EXPECT_EQ(GuidanceLayer::kCalculated, Links()->Calculate());
  EXPECT_EQ(asked, h.server.GetSubmitted(MapDataServer::kLinkInfo));
  EXPECT_EQ(4u, ArmsOf(*Links()).size());
  for (const auto& [link, attach] : ArmsOf(*Links())) EXPECT_EQ(node, attach) << link;
}

TEST_F(PlainCrossingTest, ResetWithdrawsWhatIsStillOut) {
  h.server.AnswerLater(true);
  EXPECT_EQ(GuidanceLayer::kCalculating, Links()->Calculate());
  EXPECT_EQ(1, h.server.GetWaitingCount());
  h.Junction(Forward(sl), Reversed(nl));
  EXPECT_EQ(0, h.server.GetWaitingCount());
  EXPECT_EQ(0, h.server.CompletePending());
}

TEST_F(PlainCrossingTest, FailuresGiveStatusThree) {
  h.Junction(-1, -1);
  int type = 0;
  EXPECT_EQ(GuidanceLayer::kError, Type()->Calculate(&type));
  EXPECT_EQ(GuidanceLayer::kError, Links()->Calculate());
  EXPECT_EQ(GuidanceLayer::kError, Span()->Calculate());

  // A link whose map block is missing.
  h.Junction(Forward(sl), Reversed(nl));
  h.server.MissObject(el);
  EXPECT_EQ(GuidanceLayer::kError, Links()->Calculate());
  // The error stays until the next junction.
  EXPECT_EQ(GuidanceLayer::kError, Links()->Calculate());
}

TEST_F(PlainCrossingTest, LayersWithoutCalculation) {
  auto* idle = h.Layer<IdleLayer>(GuidanceLayerKind::kIdle);
  auto* predicted = h.Layer<PredictedLinkLayer>(GuidanceLayerKind::kPredictedLink);
  EXPECT_EQ(GuidanceLayer::kNotCalculated, idle->GetStatus());
  EXPECT_EQ(-1, predicted->GetPredictedLink());
  predicted->SetPredictedLink(Forward(el));
  EXPECT_EQ(GuidanceLayer::kCalculated, predicted->GetStatus());
  h.Junction(Forward(sl), Reversed(nl));
  EXPECT_EQ(-1, predicted->GetPredictedLink());
  EXPECT_EQ(GuidanceLayer::kNotCalculated, predicted->GetStatus());
  EXPECT_EQ(GuidanceLayer::kNotCalculated, idle->GetStatus());
}

//        N1          N2
//        |           |
//   W -- A ========= B -- E      A = B: a link inside the junction
//        |           |
//        S1          S2          approach S1 -> A, next B -> E
class TwoNodeJunctionTest : public JunctionLayersTest {
 protected:
  void Draw(bool passOver) {
    FakeMapDataServer& s = h.server;
    a = s.AddNode(10000, 10000);
    b = s.AddNode(10020, 10000);
    const std::uint32_t n1 = NodeAt(s, a, 0, 100), s1 = NodeAt(s, a, 180, 100), w = NodeAt(s, a, 270, 100);
    const std::uint32_t n2 = NodeAt(s, b, 0, 100), s2 = NodeAt(s, b, 180, 100), e = NodeAt(s, b, 90, 100);
    s1l = s.AddLink(s1, a);
    n1l = s.AddLink(a, n1);
    wl = s.AddLink(w, a);
    FakeRoad inside;
    inside.passOver = passOver;
    abl = s.AddLink(a, b, inside);
    n2l = s.AddLink(n2, b);
    s2l = s.AddLink(b, s2);
    el = s.AddLink(b, e);
  }
  std::uint32_t a = 0, b = 0, s1l = 0, n1l = 0, wl = 0, abl = 0, n2l = 0, s2l = 0, el = 0;
};

TEST_F(TwoNodeJunctionTest, ArmsOfBothNodesAndTheInternalLinkFollowedOnce) {
  Draw(true);
  h.Junction(Forward(s1l), Forward(el));
  ASSERT_EQ(GuidanceLayer::kCalculated, Links()->Calculate());
  const std::int32_t na = static_cast<std::int32_t>(a), nb = static_cast<std::int32_t>(b);
  EXPECT_EQ((Arms{{s1l, na}, {n1l, na}, {wl, na}, {n2l, nb}, {s2l, nb}, {el, nb}}), ArmsOf(*Links()));
  ASSERT_EQ(1, Links()->GetDoneInternal().GetSize());
  EXPECT_EQ(Forward(abl), Links()->GetDoneInternal()[0]);
  EXPECT_EQ(2, h.server.GetSubmitted(MapDataServer::kLinkShape));  // two nodes
  EXPECT_EQ((std::vector<std::int32_t>{Forward(s1l), Forward(n1l), Forward(wl), Forward(abl)}),
            FirstNodeLinks(*Links()));
}

TEST_F(TwoNodeJunctionTest, ALinkTheContextFoundInsideIsFollowedToo) {
  Draw(false);
  h.Junction(Forward(s1l), Forward(el));
  Links()->SetInsideLink(Forward(abl));
  // The inside link survives the reset for the enlarged junction.
  h.Junction(Forward(s1l), Forward(el));
  ASSERT_EQ(GuidanceLayer::kCalculated, Links()->Calculate());
  EXPECT_EQ(6u, ArmsOf(*Links()).size());
  EXPECT_EQ(0u, ArmsOf(*Links()).count(abl));
}

TEST_F(TwoNodeJunctionTest, TheNextLinkLiesInsideWhenBothItsNodesAreReached) {
  Draw(true);
  const struct {
    const char* what;
    std::int32_t next;
    bool outside;
  } cases[] = {
      {"the link between the two nodes", Forward(abl), false},
      {"a link that leaves the junction", Forward(el), true},
      {"an arm of the first node", Forward(n1l), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.Junction(Forward(s1l), c.next);
    EXPECT_EQ(GuidanceLayer::kCalculated, Span()->Calculate());
    EXPECT_EQ(c.outside, Span()->IsOutsideJunction());
    // The type layer, asked afresh by the span layer, still answers with its node's type.
    int type = -1;
    EXPECT_EQ(GuidanceLayer::kCalculated, Type()->Calculate(&type));
    EXPECT_EQ(1, type);
  }
}

TEST_F(TwoNodeJunctionTest, SpanIsOutsideWhenTheNextLinksRecordIsNotAtHand) {
  Draw(true);
  h.Junction(Forward(s1l), Forward(abl));
  h.server.AnswerLaterFor(MapDataServer::kLinkInfo);
  EXPECT_EQ(GuidanceLayer::kCalculating, Span()->Calculate());
  EXPECT_TRUE(Span()->IsOutsideJunction());
  EXPECT_EQ(1, h.server.GetWithdrawnCount());  // the next link's record is not waited for
  h.server.CompletePending();
  EXPECT_EQ(GuidanceLayer::kCalculated, Span()->GetStatus());
  EXPECT_TRUE(Span()->IsOutsideJunction());
}

TEST(JunctionTypeTest, TypeOfNodeKind) {
  const struct {
    int kind;
    bool approachOn, nextOn;
    int type;
  } cases[] = {
      {3, false, false, 3}, {3, false, true, 3}, {3, true, true, 10}, {3, true, false, 11},
      {4, false, true, 4},  {4, true, true, 10}, {4, true, false, 12}, {0, true, true, 0},
      {1, false, false, 1}, {2, true, false, 2}, {9, false, false, 9}, {10, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", approach " << c.approachOn << ", next " << c.nextOn);
    EXPECT_EQ(c.type, JunctionTypeLayer::TypeOfKind(c.kind, c.approachOn, c.nextOn));
  }
}

// P --approach--> R --next--> Q, R of the given node kind.
TEST(JunctionTypeTest, RoundaboutNodes) {
  const struct {
    const char* what;
    std::uint8_t kind;
    bool approachOn, nextOn;
    bool recordsLater, nextMissing;
    int type;
  } cases[] = {
      {"entering at kind 3", 3, false, true, false, false, 3},
      {"through a kind 3 node", 3, true, true, false, false, 10},
      {"leaving at kind 3", 3, true, false, false, false, 11},
      {"entering at kind 4", 4, false, false, false, false, 4},
      {"through a kind 4 node", 4, true, true, false, false, 10},
      {"leaving at kind 4", 4, true, false, false, false, 12},
      {"an approach record not at hand counts as off the ring", 4, true, false, true, false, 4},
      {"a next link without map data counts as on the ring", 3, true, false, false, true, 10},
      {"an ordinary node", 1, true, false, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JunctionHarness h;
    const std::uint32_t p = h.server.AddNode(10000, 9900), r = h.server.AddNode(10000, 10000, c.kind),
                        q = h.server.AddNode(10000, 10100);
    FakeRoad approach, next;
    approach.roundabout = c.approachOn;
    next.roundabout = c.nextOn;
    const std::uint32_t pr = h.server.AddLink(p, r, approach), rq = h.server.AddLink(r, q, next);
    if (c.nextMissing) h.server.MissObject(rq);
    h.Junction(Forward(pr), Forward(rq));
    if (c.recordsLater) h.server.AnswerLaterFor(MapDataServer::kLinkInfo);
    int type = -1;
    EXPECT_EQ(GuidanceLayer::kCalculated,
              h.Layer<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType)->Calculate(&type));
    EXPECT_EQ(c.type, type);
    // A record that was not waited for does not arrive later either.
    EXPECT_EQ(0, h.server.GetWaitingCount());
  }
}

// The route passes a link X -> Y inside the junction: the kinds of X and Y (and of the approach's
// node) decide the type.
TEST(JunctionTypeTest, KindsOfTheNodesInsideTheJunction) {
  const struct {
    std::uint8_t approachNode, x, y;
    int type;
  } cases[] = {
      {1, 2, 1, 2},  // 2 wins over 1, 1 does not replace 2
      {1, 1, 2, 2},
      {0, 5, 1, 5},  // kind 0 sets nothing; 1 does not replace 5
      {1, 5, 9, 1},  // the approach's kind 1 came first
      {1, 3, 2, 3},  // a roundabout node always wins
      {2, 1, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "approach node " << +c.approachNode << ", " << +c.x << " -> " << +c.y);
    JunctionHarness h;
    const std::uint32_t p = h.server.AddNode(10000, 9900), r = h.server.AddNode(10000, 10000, c.approachNode);
    const std::uint32_t x = h.server.AddNode(10000, 10010, c.x), y = h.server.AddNode(10000, 10020, c.y);
    const std::uint32_t pr = h.server.AddLink(p, r), xy = h.server.AddLink(x, y);
    h.Junction(Forward(pr), -1);
    auto* type = h.Layer<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
    type->AddInternalLink(Forward(xy));
    int result = -1;
    EXPECT_EQ(GuidanceLayer::kCalculated, type->Calculate(&result));
    EXPECT_EQ(c.type, result);
    // Node only: the internal links are not examined.
    type->Invalidate();
    int node = -1;
    EXPECT_EQ(GuidanceLayer::kCalculated, type->GetNode(&node, 0));
    EXPECT_EQ(static_cast<int>(r), node);
  }
}

}  // namespace
