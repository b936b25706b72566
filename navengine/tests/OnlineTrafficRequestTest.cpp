// The route request manager's traffic update through the engine's online source: CreateNavEngine
// on the program's host, whose HTTP request queue reaches a traffic service the test runs on
// 127.0.0.1. Every service request ends: done, failed or stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/XmlParserAdapter.h"
#include "engine/EngineStorage.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "support/EngineOnHost.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TrafficPeer.h"

namespace {

using namespace std::chrono_literals;
using Manager = RouteRequestManager;

// Runs traffic updates against a local peer and judges each by the status the manager publishes in
// the guidance info. A test queues the peer's replies, then calls Update, which starts a request
// and gives its go-ahead, and polls until the status shows the end. Replies are queued first
// because the request is served on other threads once the go-ahead is given. The peer's list of
// requests shows what really went over the wire, and the source is asked whether it has let go of
// its listener.
struct ServiceStatus {
  std::int32_t state = 0;
  std::int32_t code = 0;
  std::int32_t resultCode = 0;
  std::int32_t rawServiceCode = 0;
  bool active = false;
  // The raw service code and the active flag are left out, so an expected status needs three
  // values; tests that care about the other two check them separately.
  bool operator==(const ServiceStatus& o) const {
    return state == o.state && code == o.code && resultCode == o.resultCode;
  }
};

// gtest finds this operator through the argument's namespace and prints both sides of a failed
// comparison with it.
std::ostream& operator<<(std::ostream& os, const ServiceStatus& s) {
  return os << "{state " << s.state << " step " << s.code << " result " << s.resultCode << " raw "
            << s.rawServiceCode << (s.active ? " active" : "") << "}";
}

PeerReply TrafficReply(int firstId) {
  PeerReply reply;
  // Inline data and binary part use first ids 10 apart, for example 1 and 11, so the two groups
  // start at different messages.
  reply.inlineTmc = OnlineTmc(firstId, {5001});
  reply.parts.push_back({'V', OnlineTmc(firstId + 10, {5011, 5012}), true});
  return reply;
}

// Binary data long enough to be cut after 1000 bytes.
PeerReply LongReply(int firstId) {
  PeerReply reply;
  std::vector<int> locations;
  // Forty locations, 6000 to 6039.
  for (int i = 0; i < 40; ++i) locations.push_back(6000 + i);
  reply.parts.push_back({'V', OnlineTmc(firstId, locations), false});
  return reply;
}

class OnlineTrafficRequestTest : public ::testing::Test {
 protected:
  // The catalogue has to be in the parameters before Create uses them. Parser, host and port are
  // in place before the first request; a port changed later takes effect with the next Update.
  OnlineTrafficRequestTest() {
    FillTrafficCatalog(catalog);
    h.params.ttiLayers = &catalog;
    engine = h.Create();
    EXPECT_NE(engine, nullptr);
    source = engine->GetOnlineSource();
    source->SetXmlParser(&parser);
    folder = h.params.storage->GetStorage(8);
    folder->WriteText("Host", "127.0.0.1");
    folder->WriteValue("Port", peer.Port());
    engine->BindTrafficSources(false);
    requests = engine->GetRouteRequestManager();
  }

  ServiceStatus Status() {
    GuidanceInfo* info = engine->GetGuidanceInfo();
    // All fields are copied under one hold of the lock, so they belong to one moment and the
    // status pointer is not used after the release.
    ScopedLock hold(info->lock);
    const RouteRequestStatus* status = info->GetRouteRequestStatus(requests->GetId());
    return {status->state, status->code, status->resultCode, status->rawServiceCode, info->activeRequest != nullptr};
  }
  // Polls for up to about 30 seconds, 3000 times 10 ms, and answers false on timeout. A state that
  // comes and goes between two polls can be missed, so the condition should be one that lasts.
  bool WaitFor(const std::function<bool(const ServiceStatus&)>& done) {
    for (int i = 0; i < 3000; ++i) {
      if (done(Status())) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // Waits until the request is no longer running.
  ServiceStatus Ended() {
    EXPECT_TRUE(WaitFor([](const ServiceStatus& s) { return s.state != Manager::kRunning; })) << Status();
    return Status();
  }
  // A traffic update (type 2) started and given its go-ahead.
  void Update() {
    RouteOptions options;
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(requests->StartServiceRequest(options, 2, 0));
    ASSERT_EQ(Status(), (ServiceStatus{Manager::kRunning, Manager::kConfirm, 0})) << "waits for the go-ahead";
    requests->ContinueRequest();
  }
  // Success is also reported as kRefused; the step tells it from a request refused as fresh, which
  // has kNoStep.
  static ServiceStatus Done() { return {Manager::kRefused, Manager::kServiceFinished, 0}; }
  static ServiceStatus Failed(std::int32_t result = Manager::kServiceFailure) {
    return {Manager::kFailed, Manager::kServiceFinished, result};
  }

  // Members are destroyed in reverse order, so the catalogue, parser and peer declared before the
  // host outlive it and the engine that uses them.
  ttidouble::TtiCatalog catalog;
  XmlParserAdapter parser;
  TrafficPeer peer;
  EngineOnHost h;
  NavEngine* engine = nullptr;
  OnlineTrafficSource* source = nullptr;
  EngineStorage* folder = nullptr;
  RouteRequestManager* requests = nullptr;
};

TEST_F(OnlineTrafficRequestTest, AnUpdateEndsDoneAndATypeOneRequestRightAfterIsRefusedAsFresh) {
  peer.Push(TrafficReply(1));
  Update();
  EXPECT_EQ(Ended(), Done());
  EXPECT_FALSE(Status().active);
  EXPECT_EQ(peer.RequestCount(), 1);
  EXPECT_FALSE(source->HasRequestListener()) << "the manager let go of the source";

  std::uint32_t answered = 0;
  ASSERT_TRUE(source->GetLastAnswerTime(answered));
  RouteOptions options;
  options.useTrafficInfo = true;
  options.trafficUpdateTime = 600;
  // The time passed is 10 after the last answer, well under the update time of 600, so the data
  // counts as fresh.
  ASSERT_TRUE(requests->StartServiceRequest(options, 1, answered + 10));
  EXPECT_EQ(Status(), (ServiceStatus{Manager::kRefused, Manager::kNoStep, 0})) << "fresh: nothing downloaded";
  // Leaves time for an unwanted request to reach the peer before the count is compared.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(peer.RequestCount(), 1);
  EXPECT_TRUE(source->IsIdle());
}

TEST_F(OnlineTrafficRequestTest, AThirdLossStopsTheRequestAndARetryThenSucceeds) {
  // Update gives a single go-ahead, yet three requests arrive: the source reconnects by itself
  // after the first two losses and gives up at the third.
  for (int i = 0; i < 3; ++i) {
    PeerReply cut = LongReply(100);
    cut.cutAfter = 1000;
    peer.Push(cut);
  }
  Update();
  EXPECT_TRUE(WaitFor([](const ServiceStatus& s) { return s.state == Manager::kFailed; })) << Status();
  // Not the status of Failed(): a stopped request has no step left and its own result code.
  EXPECT_EQ(Status(), (ServiceStatus{Manager::kFailed, Manager::kNoStep, Manager::kServiceStopped}));
  EXPECT_FALSE(Status().active);
  EXPECT_EQ(peer.RequestCount(), 3);

  peer.Push(LongReply(100));
  requests->RetryServiceRequest();
  EXPECT_EQ(Status(), (ServiceStatus{Manager::kRunning, Manager::kConfirm, 0})) << "a retry waits for its go-ahead";
  requests->ContinueRequest();
  EXPECT_EQ(Ended(), Done());
  ASSERT_EQ(peer.RequestCount(), 4);
  EXPECT_EQ(TrafficPeer::ResumeOffset(peer.Requests()[3].text), 0) << "a new cycle from the start";
}

// Mends a fault of the description: after a lost connection the manager asks for the go-ahead
// again, and the Start it then makes sent a second request beside the source's own reconnect
// (without the resume offset). The source owns the retry and ignores that Start.
TEST_F(OnlineTrafficRequestTest, AGoAheadAfterALossSendsNoSecondRequest) {
  PeerReply cut = LongReply(200);
  cut.cutAfter = 1000;
  PeerReply rest = LongReply(200);
  rest.delayMs = 600;  // the manager waits in its confirmation step meanwhile
  peer.Push(cut);
  peer.Push(rest);
  Update();
  ASSERT_TRUE(WaitFor([](const ServiceStatus& s) { return s.code == Manager::kConfirm; })) << Status();
  requests->ContinueRequest();
  EXPECT_EQ(Ended(), Done());
  // A second request would arrive late, so the list is read only after a pause.
  std::this_thread::sleep_for(200ms);
  const std::vector<HttpTestServer::Request> sent = peer.Requests();
  ASSERT_EQ(sent.size(), 2u) << "the resumed request only";
  // The first reply was cut after 1000 bytes, and the resumed request names offset 999.
  EXPECT_EQ(TrafficPeer::ResumeOffset(sent[1].text), 999);
}

TEST_F(OnlineTrafficRequestTest, StopDuringTheDownloadCancelsTheSourceAndForgetsTheListener) {
  PeerReply stalled = TrafficReply(1);
  // The stalled reply keeps the download open, so Stop meets it under way.
  stalled.stall = true;
  peer.Push(stalled);
  Update();
  ASSERT_TRUE(WaitFor([](const ServiceStatus& s) { return s.code == Manager::kServiceWait; })) << "reply parsed";
  requests->Stop();
  // Read without waiting, because Stop has to be complete when it returns.
  EXPECT_EQ(Status().state, Manager::kIdle);
  EXPECT_FALSE(Status().active);
  EXPECT_TRUE(source->IsIdle());
  EXPECT_TRUE(source->IsStopped());
  EXPECT_FALSE(source->HasRequestListener());

  peer.Push(TrafficReply(1));
  Update();
  EXPECT_EQ(Ended(), Done()) << "the next request goes through";
}

TEST_F(OnlineTrafficRequestTest, BadInputNeverLeavesTheRequestActive) {
  std::uint16_t closedPort = 0;
  {
    // Port 0 lets the system pick a free port. The listener closes at the end of the block, so
    // connecting to that port is then refused.
    auto listener = ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0);
    ASSERT_TRUE(listener);
    closedPort = listener->LocalPort();
  }
  std::int32_t mapped = 0;
  bool hint = false;
  // The expected result is taken from the manager's own translation, so the test does not depend
  // on the mapped number.
  Manager::TranslateServiceCode(17, mapped, hint);
  PeerReply serverError;
  serverError.error = 17;
  PeerReply invalid;
  invalid.withType = false;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    ServiceStatus expected;
  };
  // Only its address matters, as the mark of who holds the reservation.
  int holder = 0;
  TmcLocationResolver* resolver = engine->GetTmcLocationResolver();
  // The case that reserves the resolver stands last, since the reservation lasts until after the
  // loop and would affect later cases.
  const std::vector<Case> cases = {
      {"refused connection", [&] { folder->WriteValue("Port", closedPort); }, Failed()},
      {"refused again", [&] { folder->WriteValue("Port", closedPort); }, Failed()},
      {"server error", [&] { peer.Push(serverError); }, Failed(mapped)},
      {"invalid reply", [&] { peer.Push(invalid); }, Failed()},
      {"radio batch holding the resolver",
       [&] {
         source->SetResolverWait(300);
         ASSERT_TRUE(resolver->GetScheduler().Reserve(&holder));
         peer.Push(TrafficReply(40));
       },
       Failed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The refused cases change the port, so each round first points back to the peer.
    folder->WriteValue("Port", peer.Port());
    c.arrange();
    Update();
    EXPECT_EQ(Ended(), c.expected);
    EXPECT_FALSE(Status().active);
    if (std::string(c.name) == "server error") {
      // The service's own code is kept beside the translated one.
      EXPECT_EQ(Status().rawServiceCode, 17);
    }
  }
  // Without this release the closing update would fail like the last case.
  resolver->GetScheduler().Unreserve(&holder);
  folder->WriteValue("Port", peer.Port());
  peer.Push(TrafficReply(60));
  Update();
  EXPECT_EQ(Ended(), Done()) << "the next request is accepted and goes through";
}

}  // namespace
