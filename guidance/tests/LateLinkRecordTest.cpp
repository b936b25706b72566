// Link records that are not at hand when a junction starts (a cold block cache): the junction
// waits for them instead of passing the links over, and a record whose map data turns out to be
// missing is not asked for again and again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/GuidanceController.h"
#include "support/GuidanceControllerTestSupport.h"

namespace {

class LateLinkRecordTest : public testing::Test {
 protected:
  LateLinkRecordTest() {
    route = MakeRoute(7, Links(3), true);
    controller.GetContext()->SetLinkInfoSource(&source);
    controller.SetRoute(0, route.get());
    context = controller.GetContext();
    context->ClearLinkMap();
  }

  TableLinkInfoSource source;
  StubComponents components;
  std::unique_ptr<Route> route;
  GuidanceController controller{&components};
  GuidanceContext* context = nullptr;
};

TEST_F(LateLinkRecordTest, AJunctionWaitsForTheRecordsThatDecideIt) {
  struct Case {
    const char* what;
    std::uint32_t late;  // the link whose record comes later
  } cases[] = {
      {"the approach", 0x100},
      {"the next link", 0x101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context->ClearLinkMap();
    source.pendingLinks = {{c.late, 1}};
    EXPECT_EQ(GuidanceContext::kLinkInfoPending, context->PrepareLink(0));
    // The probe stays out: nothing withdrew it.
    EXPECT_EQ(1, context->GetPendingProbeCount());
    ASSERT_EQ(1u, source.pending.size());
    source.pendingLinks.clear();
    for (int id : source.FinishPending(0)) context->OnRequestDone(id, 0, 0);
    EXPECT_EQ(GuidanceContext::kRulesStarted, context->PrepareLink(0));
    EXPECT_EQ(0, context->GetJunctionEndIndex());
  }
}

TEST_F(LateLinkRecordTest, ALateAnswerWithoutMapDataCountsAsPassedOverOnce) {
  source.pendingLinks = {{0x100, 1}};
  EXPECT_EQ(GuidanceContext::kLinkInfoPending, context->PrepareLink(0));
  ASSERT_EQ(1u, source.pending.size());
  const TableLinkInfoSource::Pending p = source.pending[0];
  source.pending.clear();
  source.pendingLinks.clear();
  *p.failed = 1;
  context->OnRequestDone(p.requestId, 0, 0);
  const int requests = source.requests;
  EXPECT_EQ(GuidanceContext::kPassOver, context->PrepareLink(0));
  EXPECT_EQ(requests, source.requests);  // answered from the link map
}

// Under the controller: the answer arrives as a command, and the junction starts again.
TEST_F(LateLinkRecordTest, TheControllerStartsTheJunctionAgainWhenTheRecordArrives) {
  HeldLocks locks;
  ManualWorkerFactory workers;
  StubComponents stubs;
  GuidanceController guided{&stubs};
  guided.SetLocks(new HeldLock, new HeldLock, new HeldLock);
  ASSERT_EQ(1, guided.Init(&workers, &locks));
  TableLinkInfoSource late;
  late.pendingLinks = {{0x101, 1}};
  guided.GetContext()->SetLinkInfoSource(&late);
  std::unique_ptr<Route> r = MakeRoute(8, Links(3), true);
  guided.SetRoute(0, r.get());
  for (int steps = 0; guided.Step() && steps < 100; ++steps) {
  }
  EXPECT_EQ(GuidanceController::kGenerating, guided.GetMode());
  EXPECT_EQ(GuidanceController::kNone, guided.GetLastDoneIndex());  // nothing passed over
  late.pendingLinks.clear();
  for (int id : late.FinishPending(0)) guided.PostCommand(id, guided.GetContext(), 0);
  for (int steps = 0; guided.Step() && steps < 100; ++steps) {
  }
  EXPECT_TRUE(late.pending.empty());
  EXPECT_LE(0, guided.GetLastDoneIndex());  // the junction at index 0 was worked out
  guided.Shutdown();
}

}  // namespace
