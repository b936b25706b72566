// The guidance context: which segments form a junction and which link follows it, the pass-over
// cache and its probe, the layers' resets and the rule sequence of a junction.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/GuidanceController.h"
#include "support/GuidanceControllerTestSupport.h"

namespace {

// Checks a GuidanceContext by direct calls on the test's own thread, with stubs in place of its
// layers, rules and map-data source. Use hands in a route, PrepareLink or a probe then works on
// it, and the outcome is read back from the context, the queue, the stub layers' reset records and
// the log of rule slots. In fixture tests Use has to run before context is touched, because the
// pointer is null until then. Rule tests first bring a junction to kRulesStarted and then call
// Run, which either finishes it or stops and is called again.
class GuidanceContextTest : public testing::Test {
 protected:
  // Hands the route to a controller (no worker: nothing steps) and answers the context's probes
  // from the table.
  void Use(std::unique_ptr<Route> r) {
    route = std::move(r);
    controller.GetContext()->SetLinkInfoSource(&source);
    controller.SetRoute(0, route.get());
    context = controller.GetContext();
  }

  // Members are destroyed in reverse order, so controller goes before the source, components and
  // route it was given pointers to. Keep it declared after them.
  TableLinkInfoSource source;
  StubComponents components;
  std::unique_ptr<Route> route;  // outlives the controller's use of it
  GuidanceController controller{&components};
  GuidanceContext* context = nullptr;
};

TEST_F(GuidanceContextTest, PrepareLinkFindsTheJunctionAndTheLinkAfterIt) {
  constexpr std::int32_t kBack = 0x08000000;  // direction bit
  struct Case {
    const char* name;
    std::vector<std::int32_t> links;
    // A span widens the junction only over sections of the same link. From index 1, span 3 over
    // three times 0x101 ends the junction at 1 + 3 - 1 = 3; the same span over 0x101, 0x102, 0x103
    // leaves the end at 1 and 0x102 as the next link.
    std::vector<int> spans;
    std::vector<std::uint32_t> passOver;  // link numbers passed over
    std::vector<std::uint32_t> insideNext;  // next links the span layer puts inside
    // Decides what a missing next link means. At index 1 of {0x100, 0x101} a complete route yields
    // 0 with next -1, the destination, while a route still being built yields 1 and marks the
    // queue's end as reached.
    bool complete;
    int index;
    int result;
    int junctionEnd;
    std::int32_t next;
    std::vector<int> internalLinks;
    bool endReached;
  } cases[] = {
      {"plain", {0x100, 0x101, 0x102}, {}, {}, {}, true, 0, 0, 0, 0x101, {}, false},
      {"direction bit kept", {0x100, 0x101 | kBack, 0x102}, {}, {}, {}, true, 0, 0, 0, 0x101 | kBack, {}, false},
      {"passed over", {0x100, 0x101, 0x102}, {}, {0x101}, {}, true, 1, 2, -1, -1, {}, false},
      {"link in three sections", {0x100, 0x101, 0x101, 0x101, 0x102}, {1, 3, 3, 3, 1}, {}, {}, true, 1, 0, 3, 0x102, {}, false},
      {"span of differing links", {0x100, 0x101, 0x102, 0x103, 0x104}, {1, 3, 1, 1, 1}, {}, {}, true, 1, 0, 1, 0x102, {}, false},
      {"links inside the junction", {0x100, 0x101, 0x102, 0x103}, {}, {0x101, 0x102}, {}, true, 0, 0, 0, 0x103, {0x101, 0x102}, false},
      {"built part ends after the junction", {0x100, 0x101}, {}, {}, {}, false, 1, 1, 1, -1, {}, true},
      {"complete route: the destination", {0x100, 0x101}, {}, {}, {}, true, 1, 0, 1, -1, {}, false},
      {"next link lies inside", {0x100, 0x101, 0x102}, {}, {}, {0x101}, true, 0, 0, 0, 0x102, {0x101}, false},
      {"inside link ends the built part", {0x100, 0x101}, {}, {}, {0x101}, false, 0, 1, 0, -1, {0x101}, true},
      {"index beyond the route", {0x100, 0x101}, {}, {}, {}, false, 5, 1, -1, -1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source.passOver.clear();
    for (std::uint32_t link : c.passOver) source.passOver[link] = 1;
    Use(MakeRoute(7, c.links, c.complete, c.spans));
    // The context lives through all rows, so a 0x101 cached as passed over in one row could
    // otherwise decide a later row that uses it as a junction.
    context->ClearLinkMap();
    // Cleared after Use, so that a set flag below can only come from this row's PrepareLink.
    controller.GetQueue()->SetEndReached(false);
    components.span->insideNext.clear();
    for (std::uint32_t link : c.insideNext) components.span->insideNext[static_cast<std::int32_t>(link)] = 1;
    components.links->insideLinks.clear();
    // A known start value shows whether PrepareLink wrote the index: for index 5 on a route of two
    // links it has to stay -1.
    context->SetJunctionEndIndex(-1);

    EXPECT_EQ(context->PrepareLink(c.index), c.result);
    EXPECT_EQ(controller.GetQueue()->IsEndReached(), c.endReached);
    if (c.result == GuidanceContext::kPassOver) continue;
    EXPECT_EQ(context->GetJunctionEndIndex(), c.junctionEnd);
    // The remaining checks need a prepared junction, so next and internalLinks are not compared in
    // rows that stop earlier.
    if (c.result != GuidanceContext::kRulesStarted) continue;
    EXPECT_EQ(context->GetManoeuvreIndex(), c.junctionEnd);
    EXPECT_EQ(components.type->internalLinks, c.internalLinks);
    // Every layer, the span layer included, was last reset for (approach link, next link).
    const int approach = c.links[static_cast<std::size_t>(c.junctionEnd)];
    for (int k = 0; k < kLayerKindCount; ++k) {
      SCOPED_TRACE(k);
      ASSERT_FALSE(components.layers[k]->resets.empty());
      EXPECT_EQ(components.layers[k]->resets.back(), std::make_pair(approach, static_cast<int>(c.next)));
    }
    if (!c.insideNext.empty()) {
      EXPECT_EQ(components.links->insideLinks, std::vector<int>{static_cast<int>(c.insideNext[0])});
      // The source has no pass-over entry for this link, so the 1 has to come from the context,
      // which records a link found inside the junction while it looks for the next one.
      EXPECT_EQ(context->IsPassOver(static_cast<std::int32_t>(c.insideNext[0])), 1);
    }
  }
}

TEST_F(GuidanceContextTest, PassOverProbeAnswersAndCaches) {
  Use(MakeRoute(7, Links(3), true));
  source.passOver[0x200] = 1;
  source.missing[0x300] = 1;
  struct Case {
    std::int32_t link;
    int answer;
    int requestsAfter;  // probes are made once per link while they answer
  } cases[] = {
      {0x100, 0, 1},
      {0x100 | 0x08000000, 0, 1},  // the same link number in the other direction: from the map
      {0x200, 1, 2},
      {0x200, 1, 2},
      {0x300, 1, 3},  // no map data: passed over, and asked again next time
      {0x300, 1, 4},
  };
  // Handing in the route may already have probed links, so the map and the counter both start
  // afresh here.
  context->ClearLinkMap();
  source.requests = 0;
  // The rows share one cache and one counter, so their order matters: 0x200 costs a request in its
  // first row and none in its second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(context->IsPassOver(c.link), c.answer);
    EXPECT_EQ(source.requests, c.requestsAfter);
  }
}

TEST_F(GuidanceContextTest, APendingProbeKeepsItsRecordAndItsLateAnswerCounts) {
  Use(MakeRoute(7, Links(3), true));
  source.pendingLinks[0x400] = 1;
  EXPECT_EQ(context->IsPassOver(0x400), 1);  // not at hand: passed over for now
  EXPECT_EQ(context->GetPendingProbeCount(), 1);
  ASSERT_EQ(source.pending.size(), 1u);

  // The server answers into the record the probe handed it, then the answer arrives.
  source.pendingLinks.clear();
  const std::vector<int> ids = source.FinishPending(0);
  context->OnRequestDone(ids[0], 0, 0);
  EXPECT_EQ(context->GetPendingProbeCount(), 0);
  const int before = source.requests;
  // The earlier 1 was provisional. Had it been stored as the link's final answer, this call would
  // still return 1 instead of the server's 0.
  EXPECT_EQ(context->IsPassOver(0x400), 0);
  EXPECT_EQ(source.requests, before);  // from the link map

  // An answer for an unknown request changes nothing.
  context->OnRequestDone(12345, 0, 0);
}

TEST_F(GuidanceContextTest, ResetWithdrawsPendingProbes) {
  Use(MakeRoute(7, Links(3), true));
  source.pendingLinks[0x400] = 1;
  context->IsPassOver(0x400);
  ASSERT_EQ(context->GetPendingProbeCount(), 1);
  const int cancels = source.cancels;
  context->Reset();
  EXPECT_GT(source.cancels, cancels);
  EXPECT_EQ(context->GetPendingProbeCount(), 0);
  // The source answers into a record handed over by the probe, so after a reset it must not hold
  // on to any request.
  EXPECT_TRUE(source.pending.empty());
}

TEST_F(GuidanceContextTest, NextJunctionStepWalksAlongTheRoute) {
  struct Case {
    bool complete;
    std::vector<int> spans;
    int index;
    int result;
    int next;
  } cases[] = {
      {true, {1, 1, 1}, 0, GuidanceContext::kStepLink, 1},
      {true, {1, 2, 2}, 0, GuidanceContext::kStepLink, 2},  // index + the span at index + 1
      {true, {1, 1, 1}, 2, GuidanceContext::kStepRouteComplete, 3},
      {false, {1, 1, 1}, 2, GuidanceContext::kStepNoLink, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " complete " << c.complete);
    Use(MakeRoute(7, Links(3), c.complete, c.spans));
    int next = -1;
    EXPECT_EQ(context->NextJunctionStep(c.index, &next), c.result);
    // The index is written even when no link follows: from 2 on three segments it is 3, one past
    // the end, and only the return value tells a complete route from a built part.
    EXPECT_EQ(next, c.next);
  }
  // These read the route of the last row, whose spans are all 1; index 3 lies just past its end.
  EXPECT_EQ(context->SpanAt(0), 1);
  EXPECT_EQ(context->SpanAt(3), -1);
}

// The rules that run for one junction, from PrepareLink to the end of Run.
class GuidanceContextRunTest : public GuidanceContextTest {
 protected:
  // Prepares the first junction of a plain route; the type layer reports `type`.
  void Prepare(int type) {
    // The log has to be empty before PrepareLink, since the tests compare it whole, from slot 0
    // on.
    components.log.clear();
    Use(MakeRoute(7, Links(4), true));
    components.type->junctionType = type;
    ASSERT_EQ(context->PrepareLink(0), GuidanceContext::kRulesStarted);
  }
};

TEST_F(GuidanceContextRunTest, EachJunctionTypeRunsItsRulesAfterCalculateManoeuvreType) {
  struct Case {
    int type;
    std::vector<int> slots;
  } cases[] = {
      {3, {0, 6, 7}},
      {4, {0, 6, 7}},
      {2, {0, 3, 11, 7}},
      {1, {0, 1, 3, 8, 11, 7}},
      {13, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Prepare(c.type);
    // Starting at -1 proves that Run itself wrote the junction's end index, 0.
    int end = -1;
    EXPECT_TRUE(context->Run(&end));
    EXPECT_EQ(end, 0);
    EXPECT_EQ(components.log, c.slots);
  }
}

TEST_F(GuidanceContextRunTest, RuleResultsDecideHowTheJunctionGoesOn) {
  // Counts the calls of rule 7 within one row. The lambdas capture it by reference, so it is set
  // back to 0 for each row.
  int calls = 0;
  struct Case {
    const char* name;
    std::function<int(GuidanceContext*)> createMan;  // slot 7
    // Result 4 makes Run return false, and the next Run begins at slot 7 again, not at 0. Result 2
    // repeats the rule inside the same Run: two 2s and then a 1 log slot 7 three times.
    std::vector<bool> runs;                          // Run's answers, one per call
    std::vector<int> slots;
  } cases[] = {
      {"failed: CreateLegs", [](GuidanceContext*) { return 0; }, {true}, {0, 6, 7, 9}},
      {"not applicable ends the junction", [](GuidanceContext*) { return 5; }, {true}, {0, 6, 7}},
      {"not ready stops and resumes the same rule",
       [&](GuidanceContext*) { return ++calls == 1 ? 4 : 1; }, {false, true}, {0, 6, 7, 7}},
      {"any other value runs the rule again",
       [&](GuidanceContext*) { return ++calls < 3 ? 2 : 1; }, {true}, {0, 6, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    components.rules[7] = c.createMan;
    components.rules[9] = [](GuidanceContext*) { return 5; };
    Prepare(3);
    // The junction is prepared once per row, outside this loop, because a second Run must find the
    // position where the first one stopped.
    for (bool expected : c.runs) {
      int end = -1;
      EXPECT_EQ(context->Run(&end), expected);
    }
    EXPECT_EQ(components.log, c.slots);
  }
}

TEST_F(GuidanceContextRunTest, AFailingFallbackEndsTheJunction) {
  components.rules[7] = [](GuidanceContext*) { return 0; };
  // A 0 from rule 7 leads to slot 9, but a 0 from slot 9 must not lead there again, or Run would
  // never return.
  components.rules[9] = [](GuidanceContext*) { return 0; };
  Prepare(3);
  int end = -1;
  EXPECT_TRUE(context->Run(&end));
  EXPECT_EQ(components.log, (std::vector<int>{0, 6, 7, 9}));
}

TEST(GuidanceContextLayersTest, LayersAreMadeInRosterOrderAndTheSpanLayerIsKeptApart) {
  StubComponents components;
  GuidanceController controller(&components);
  GuidanceContext* context = controller.GetContext();
  // This count leaves out the span layer, which is reached through GetLayer instead.
  ASSERT_EQ(context->GetLayers().size(), static_cast<std::size_t>(kRegisteredLayerCount));
  for (int k = 0; k < kRegisteredLayerCount; ++k) {
    EXPECT_EQ(context->GetLayers()[static_cast<std::size_t>(k)], components.layers[k]);
  }
  EXPECT_EQ(context->GetLayer(GuidanceLayerKind::kJunctionSpan), components.span);
  EXPECT_EQ(context->LayerAs<StubTypeLayer>(GuidanceLayerKind::kJunctionType), components.type);
  EXPECT_EQ(context->GetControllerInterface(), static_cast<NavJobCallback*>(&controller));
  EXPECT_TRUE(context->IsNewRoute());
}

TEST(GuidanceLayerTest, StatusNames) {
  struct Case {
    int status;
    const char* name;
  } cases[] = {
      {0, "Not calculated"}, {1, "Calculating"}, {2, "Calculated"},
      {3, "~~~ CALCULATION ERROR ~~~"}, {-1, "~~~ CALCULATION ERROR ~~~"}, {7, "~~~ CALCULATION ERROR ~~~"},
  };
  // Values on both sides of the range, such as -1 and 7, must give the error text. EXPECT_STREQ
  // compares the characters, not the pointers.
  for (const Case& c : cases) EXPECT_STREQ(GuidanceLayer::GetStatusName(c.status), c.name);
}

}  // namespace
