// The junction layers under the guidance controller with a cold block cache: every map-data answer
// comes later, reaches its layer as a controller command, and the rule that reads the layers runs
// again until they have all finished.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/GuidanceController.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmNameLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/StarSectorLayer.h"
#include "support/GuidanceControllerTestSupport.h"
#include "support/JunctionTestSupport.h"

namespace {

// What the layers said about the junction once they had all finished.
struct JunctionFindings {
  std::vector<int> statuses;  // type, links, attributes, names, sectors
  int type = -1;
  std::map<std::int32_t, std::int32_t> arms;
  JunctionSummary summary;
  std::map<std::int32_t, int> sectors;
  bool sameName = false;
};

// The engine's layers, and one rule that reads them (not ready while any of them waits).
class LayerReadingComponents : public GuidanceComponents {
 public:
  GuidanceLayer* CreateLayer(GuidanceLayerKind kind, GuidanceContext* context) override {
    return GetStandardGuidanceComponents()->CreateLayer(kind, context);
  }
  ManoeuvreRule* CreateRule(int slot, ManoeuvreRuleTable*) override {
    if (slot != 0) return nullptr;
    return new ScriptRule(slot, &log, &rules);
  }

  ScriptRule::Bodies rules;
  std::vector<int> log;
};

class JunctionColdCacheTest : public testing::Test {
 protected:
  JunctionColdCacheTest() {
    components.rules[0] = [this](GuidanceContext* context) { return ReadLayers(context); };
    controller.SetLocks(new HeldLock, new HeldLock, new HeldLock);
    EXPECT_EQ(1, controller.Init(&workers, &locks));
    // The context's own pass-over probes answer at once; the layers' requests go to the fake.
    controller.GetContext()->SetLinkInfoSource(&probes);
    controller.GetContext()->SetMapServer(&server);
  }
  ~JunctionColdCacheTest() override { controller.Shutdown(); }

  int ReadLayers(GuidanceContext* context) {
    ++reads;
    auto* type = context->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
    auto* links = context->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
    auto* attributes = context->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
    auto* names = context->LayerAs<ArmNameLayer>(GuidanceLayerKind::kArmName);
    auto* sectors = context->LayerAs<StarSectorLayer>(GuidanceLayerKind::kStarSector);
    JunctionFindings f;
    f.statuses = {type->Calculate(&f.type), links->Calculate(), attributes->GetSummary(&f.summary),
                  names->SameName(approach, next, &f.sameName, {1, 0, 0}), sectors->Calculate()};
    bool failed = false;
    for (int status : f.statuses) {
      if (status != GuidanceLayer::kCalculated && status != GuidanceLayer::kError) return ManoeuvreRule::kNotReady;
      failed = failed || status == GuidanceLayer::kError;
    }
    MapPosition position = links->GetArms().GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      std::int32_t node = 0;
      links->GetArms().GetNextAssoc(position, link, node);
      f.arms[link] = node;
    }
    position = sectors->GetItems().GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      SectorItem* item = nullptr;
      sectors->GetItems().GetNextAssoc(position, link, item);
      f.sectors[link] = item->Sector();
    }
    findings.push_back(f);
    return failed ? ManoeuvreRule::kNotApplicable : ManoeuvreRule::kDone;
  }

  // Answers the waiting requests and steps the controller until neither has anything left.
  void RunColdCache() {
    for (int round = 0; round < 200; ++round) {
      int steps = 0;
      while (controller.Step() && ++steps < 1000) {
      }
      if (server.CompletePending() == 0 && controller.GetCommandCount() == 0) return;
    }
    ADD_FAILURE() << "the junction never finished";
  }

  void Guide(const std::vector<std::int32_t>& links) {
    route = MakeRoute(7, links, true);
    controller.SetRoute(0, route.get());
  }

  FakeMapDataServer server;
  TableLinkInfoSource probes;
  LayerReadingComponents components;
  HeldLocks locks;
  ManualWorkerFactory workers;
  GuidanceController controller{&components};
  std::unique_ptr<Route> route;
  std::int32_t approach = -1, next = -1;
  int reads = 0;
  std::vector<JunctionFindings> findings;
};

//        N1          N2
//        |           |
//   W -- A ========= B -- E      A = B: a link inside the junction; approach S1 -> A, next B -> E
//        |           |
//        S1          S2
TEST_F(JunctionColdCacheTest, LateAnswersCarryTheWalkOnThroughTheLinkInsideTheJunction) {
  const std::uint32_t a = server.AddNode(10000, 10000), b = server.AddNode(10020, 10000);
  const std::uint32_t s1 = server.AddLink(NodeAt(server, a, 180, 100), a, Named("Side Road"));
  const std::uint32_t n1 = server.AddLink(a, NodeAt(server, a, 0, 100), Named("Side Road"));
  const std::uint32_t w = server.AddLink(NodeAt(server, a, 270, 100), a, Named("Main Road"));
  FakeRoad inside = Named("Main Road");
  inside.passOver = true;
  const std::uint32_t ab = server.AddLink(a, b, inside);
  const std::uint32_t n2 = server.AddLink(NodeAt(server, b, 0, 100), b);
  const std::uint32_t s2 = server.AddLink(b, NodeAt(server, b, 180, 100));
  const std::uint32_t e = server.AddLink(b, NodeAt(server, b, 90, 100), Named("Main Road"));
  approach = Forward(s1);
  next = Forward(e);
  probes.passOver[ab] = 1;
  server.AnswerLater(true);

  Guide({Forward(s1), Forward(ab), Forward(e)});
  RunColdCache();

  // The junction, then the destination at the route's last link.
  ASSERT_EQ(2u, findings.size());
  EXPECT_GT(reads, 5);  // the rule ran again after answers
  const JunctionFindings& f = findings.front();
  EXPECT_EQ(1, f.type);
  // Every answer that came later was kept, and the walk went on across the link inside the
  // junction: the arms of both nodes, each attached to its own node, as with the map data at hand.
  const std::int32_t na = static_cast<std::int32_t>(a), nb = static_cast<std::int32_t>(b);
  EXPECT_EQ((std::map<std::int32_t, std::int32_t>{{s1, na}, {n1, na}, {w, na}, {n2, nb}, {s2, nb}, {e, nb}}), f.arms);
  EXPECT_EQ((std::vector<int>(5, GuidanceLayer::kCalculated)), f.statuses);
  EXPECT_EQ(0, server.GetWaitingCount());
}

//            N
//            |
//      W --- C --- E        approach S -> C, next C -> N
//            |
//            S
TEST_F(JunctionColdCacheTest, APlainCrossingComesOutAsWithTheMapDataAtHand) {
  const std::uint32_t c = server.AddNode(10000, 10000);
  const std::uint32_t s = server.AddLink(NodeAt(server, c, 180, 100), c, Named("High Street", 3));
  const std::uint32_t n = server.AddLink(NodeAt(server, c, 0, 100), c, Named("high street", 3));
  const std::uint32_t e = server.AddLink(c, NodeAt(server, c, 90, 100), OneWay(Named("Mill Lane", 5)));
  const std::uint32_t w = server.AddLink(NodeAt(server, c, 270, 100), c, Named("Mill Lane", 5));
  approach = Forward(s);
  next = Reversed(n);

  auto expected = [&] {
    JunctionHarness warm;
    // The same graph, answered at once.
    const std::uint32_t wc = warm.server.AddNode(10000, 10000);
    warm.server.AddLink(NodeAt(warm.server, wc, 180, 100), wc, Named("High Street", 3));
    warm.server.AddLink(NodeAt(warm.server, wc, 0, 100), wc, Named("high street", 3));
    warm.server.AddLink(wc, NodeAt(warm.server, wc, 90, 100), OneWay(Named("Mill Lane", 5)));
    warm.server.AddLink(NodeAt(warm.server, wc, 270, 100), wc, Named("Mill Lane", 5));
    warm.Junction(approach, next);
    JunctionFindings f;
    ReadLayers(&warm.context);
    f = findings.back();
    findings.clear();
    return f;
  }();

  server.AnswerLater(true);
  Guide({Forward(s), Reversed(n)});
  RunColdCache();
  ASSERT_EQ(2u, findings.size());
  const JunctionFindings& f = findings.front();
  EXPECT_EQ((std::vector<int>(5, GuidanceLayer::kCalculated)), f.statuses);
  EXPECT_EQ(expected.type, f.type);
  EXPECT_EQ(expected.arms, f.arms);
  EXPECT_EQ(expected.summary, f.summary);
  EXPECT_EQ(expected.sectors, f.sectors);
  EXPECT_TRUE(f.sameName);
  const std::int32_t node = static_cast<std::int32_t>(c);
  EXPECT_EQ((std::map<std::int32_t, std::int32_t>{{s, node}, {n, node}, {e, node}, {w, node}}), f.arms);
  JunctionSummary summary;
  summary.approachClass = 3;
  summary.nextClass = 3;
  summary.lowestClass = 3;
  summary.lowestOtherClass = 5;
  summary.enterableCount = 2;
  summary.leavableCount = 2;
  EXPECT_EQ(summary, f.summary);
}

}  // namespace
