// The online source end to end on the compiled Neubrandenburg map: the host's HTTP request queue on
// its worker fetches a reply from a traffic service on 127.0.0.1 whose messages (inline and in
// compressed parts) name locations of the table the map compiler derived; the real resolver places
// them on the map's links and the snapshot's listener receives them as one change set. A cycle
// whose batch waits for the radio source's batch on the shared resolver still ends with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "app/FileSystemAdapter.h"
#include "app/OnlineServiceHolderAdapter.h"
#include "app/XmlParserAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/online/StoredTrafficSource.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TmcTestReceiver.h"
#include "traffic/tests/support/TrafficPeer.h"

namespace {

using namespace std::chrono_literals;

constexpr char kExtract[] = "neubrandenburg-2016.osm.bz2";

TEST(OnlineTrafficSourceExtractTest, AReplyAboutDerivedLocationsIsPlacedOnTheMap) {
  if (ExtractPath(kExtract).empty()) GTEST_SKIP() << "extract not found";
  MapCompilerOptions options;
  options.inputs = {ExtractPath(kExtract)};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  ASSERT_TRUE(compiler.Run(options, compilation)) << compiler.Error();
  ASSERT_EQ(compilation->tmcTables.size(), 1u);
  const TmcDerivedTable& table = compilation->tmcTables[0];
  memorymap::MapStack map(memorymap::OneFile(compilation->writer.Build()));

  ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter folder(&settings);
  ce::CreateDirectory(u"\\TTI", nullptr);
  folder.SetFolder(u"\\TTI");
  folder.SetSection(u"Wendra_TTI");
  memorymap::Locks locks;
  WorkerFactoryAdapter workers;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack traffic;
  TmcLocationResolver resolver(map.Info(), &locks, &map.cache);
  resolver.SetWorker(workers.CreateWorker(&resolver));
  ASSERT_TRUE(resolver.Start());
  XmlParserAdapter parser;
  ZlibDecompressAdapter zlib;
  TrafficPeer peer;
  OnlineServiceHolderAdapter holder;
  std::unique_ptr<Lockable> engineLock(locks.CreateLock());
  folder.WriteText("Host", "127.0.0.1");
  folder.WriteValue("Port", peer.Port());

  OnlineTrafficSourceSetup setup;
  setup.manager = &traffic.manager;
  setup.resolver = &resolver;
  setup.eventTypes = &catalog;
  setup.serverHost = OnlineTrafficSource::kDefaultServerHost;
  setup.serverPath = OnlineTrafficSource::kServerPath;
  setup.lockFactory = &locks;
  setup.storage = &folder;
  setup.decompressor = &zlib;
  setup.xmlParser = &parser;
  OnlineTrafficSource source(setup);
  source.compatibleMask |= TrafficSource::kTmcId;  // stands beside the radio source below
  source.SetEngineLock(engineLock.get());
  source.SetStoreLock(&traffic.lock);
  source.SetOnlineService(&holder);
  StatusLog status;
  source.statusListener = &status;
  auto waitForFinished = [&](int count) {
    for (int i = 0; i < 60000 && status.Count(0) + status.Count(8) < count; ++i) std::this_thread::sleep_for(1ms);
    return status.Count(0) >= count;
  };

  // Locations in the middle of their roads.
  std::vector<int> picked;
  for (const TmcDerivedLocation& l : table.locations) {
    if (!l.links[0].empty() && !l.links[1].empty()) picked.push_back(l.code);
    if (picked.size() == 10) break;
  }
  ASSERT_EQ(picked.size(), 10u);
  PeerReply reply;
  reply.inlineTmc = OnlineTmc(1, {picked[0]});
  reply.parts.push_back({'V', OnlineTmc(10, {picked[1], picked[2], picked[3]}), true});
  reply.parts.push_back({'V', OnlineTmc(20, {picked[4]}), false});
  peer.Push(reply);
  ASSERT_EQ(source.Start(nullptr), 1);
  ASSERT_TRUE(waitForFinished(1));
  EXPECT_EQ(status.Count(1), 1);
  std::vector<TrafficMessage*> stored = traffic.StoreMessages();
  EXPECT_EQ(stored.size(), 5u);
  for (TrafficMessage* m : stored) {
    ASSERT_NE(m->detail, nullptr);
    EXPECT_GT(m->detail->links.GetSize(), 0) << "location " << m->detail->situationKey;
  }
  ASSERT_FALSE(traffic.snapshot.deliveries.empty());
  EXPECT_EQ(traffic.snapshot.deliveries.back().ids.size(), stored.size()) << "one change set";

  // The radio source's batch holds the resolver when the next reply is read: the reply's batch
  // waits for it and the cycle ends with 0.
  TmcTrafficSource radio(TrafficSource::kTmcId, 96 | TrafficSource::kOnlineId, &traffic.manager, &resolver, &catalog,
                         &locks, &traffic.clock);
  TmcTestReceiver receiver(&radio);
  std::vector<TmcBroadcast> broadcasts;
  for (int i = 5; i < 10; ++i) {
    TmcBroadcast b;
    b.loc = static_cast<std::uint16_t>(picked[static_cast<std::size_t>(i)]);
    b.le = 2;
    b.events = {{101, 3}};
    broadcasts.push_back(b);
  }
  PeerReply update;
  update.inlineTmc = OnlineTmc(1, {picked[0]}, 2);  // a new version of the first message
  peer.Push(update);
  ASSERT_EQ(receiver.Deliver(broadcasts), 5);
  ASSERT_EQ(source.Start(nullptr), 1);
  ASSERT_TRUE(waitForFinished(2));
  for (int i = 0; i < 60000 && (resolver.GetScheduler().HasWaitingRequest() || radio.GetState() != 0); ++i) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(status.Count(8), 0);
  EXPECT_EQ(traffic.StoreMessages().size(), 10u) << "five online messages, five radio messages";
  EXPECT_GT(folder.GetFileSize(StoredTrafficSource::kFileName), 4u);

  holder.GetClient().Stop();
  source.Stop();
  radio.Stop();
  resolver.Stop();
  traffic.manager.RemoveSource(&radio);
  traffic.manager.RemoveSource(&source);
}

}  // namespace
