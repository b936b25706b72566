// A route request manager's traffic update on the compiled Neubrandenburg map: CreateNavEngine on
// the program's host, whose HTTP request queue fetches a reply from a traffic service on 127.0.0.1
// about locations of the table the map compiler derived; the engine's resolver places them and the
// update ends done with the messages in the store.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/XmlParserAdapter.h"
#include "engine/EngineStorage.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "support/EngineOnHost.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TrafficPeer.h"

namespace {

using namespace std::chrono_literals;

constexpr char kExtract[] = "neubrandenburg-2016.osm.bz2";

TEST(OnlineTrafficUpdateExtractTest, AnUpdateLeavesTheLocatedMessagesInTheStore) {
  // A missing extract skips the test, but an extract that is there and does not compile fails it.
  if (ExtractPath(kExtract).empty()) GTEST_SKIP() << "extract not found";
  MapCompilerOptions options;
  options.inputs = {ExtractPath(kExtract)};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  ASSERT_TRUE(compiler.Run(options, compilation)) << compiler.Error();
  ASSERT_EQ(compilation->tmcTables.size(), 1u);
  std::vector<int> picked;
  for (const TmcDerivedLocation& l : compilation->tmcTables[0].locations) {
    // Both directions must have links, so a message about the location has a stretch to be placed
    // on whichever way it points; the link count checked at the end relies on this.
    if (!l.links[0].empty() && !l.links[1].empty()) picked.push_back(l.code);
    if (picked.size() == 4) break;
  }
  // The reply below indexes picked[0] to picked[3], so the test must stop here when the table
  // yields fewer.
  ASSERT_EQ(picked.size(), 4u);

  // The catalogue, the parser and the peer are declared before the host because locals are
  // destroyed in reverse order: the engine is handed pointers to the first two and fetches from
  // the third, so they must outlive it.
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  XmlParserAdapter parser;
  TrafficPeer peer;
  EngineOnHost h(compilation->writer.Build());
  // Only the location codes copied into picked are needed from here on; the derived table goes
  // with the compilation.
  compilation.reset();
  h.params.ttiLayers = &catalog;
  NavEngine* engine = h.Create();
  ASSERT_NE(engine, nullptr);
  OnlineTrafficSource* source = engine->GetOnlineSource();
  source->SetXmlParser(&parser);
  EngineStorage* folder = h.params.storage->GetStorage(8);
  folder->WriteText("Host", "127.0.0.1");
  // The peer's port is known only at run time, so it is written to the settings before the sources
  // are bound and the request starts.
  folder->WriteValue("Port", peer.Port());
  engine->BindTrafficSources(false);

  PeerReply reply;
  // One location travels inline and three in a separate part, so the store must end up with 1 + 3
  // = 4 messages. The reply is queued before the request that fetches it.
  reply.inlineTmc = OnlineTmc(1, {picked[0]});
  reply.parts.push_back({'V', OnlineTmc(10, {picked[1], picked[2], picked[3]}), true});
  peer.Push(reply);
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  RouteOptions routeOptions;
  ASSERT_TRUE(requests->StartServiceRequest(routeOptions, 2, 0));
  requests->ContinueRequest();
  GuidanceInfo* info = engine->GetGuidanceInfo();
  // Takes the lock for each look and copies both values out, so it is not held while the loop
  // below sleeps.
  auto state = [&] {
    ScopedLock hold(info->lock);
    const RouteRequestStatus* status = info->GetRouteRequestStatus(requests->GetId());
    return std::make_pair(status->state, status->code);
  };
  // Waits at most 6000 x 10 ms, about a minute; on a timeout the state is still kRunning and the
  // comparison below fails.
  for (int i = 0; i < 6000 && state().first == RouteRequestManager::kRunning; ++i) std::this_thread::sleep_for(10ms);
  // A completed update also ends as kRefused, so the state alone does not show success; the code
  // kServiceFinished does.
  EXPECT_EQ(state(), std::make_pair(static_cast<std::int32_t>(RouteRequestManager::kRefused),
                                    static_cast<std::int32_t>(RouteRequestManager::kServiceFinished)));
  {
    ScopedLock hold(info->lock);
    TrafficMessageStore* store = info->trafficStore;
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->messages.GetCount(), 4);
    MapPosition p = store->messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      // Moves p on to the next entry, null after the last, which ends the loop.
      store->messages.GetNextAssoc(p, id, m);
      ASSERT_NE(m->detail, nullptr);
      EXPECT_GT(m->detail->links.GetSize(), 0) << "location " << m->detail->situationKey;
      EXPECT_EQ(m->source, source);
    }
  }
  // The inline message and the part must both have come from a single fetch.
  EXPECT_EQ(peer.RequestCount(), 1);
}

}  // namespace
