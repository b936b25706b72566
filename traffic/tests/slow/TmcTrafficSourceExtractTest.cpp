// Radio messages end to end on the compiled Neubrandenburg map: the test receiver delivers
// stationary traffic with a quantifier, closures and roadworks on derived locations with extents 0
// to 3 (one closure in both directions), the real resolver places them on the host's worker, and
// the snapshot's listener receives them as one change set; an update replaces a message and a
// cancellation removes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TmcTestReceiver.h"

namespace {

constexpr char kSourceExtract[] = "neubrandenburg-2016.osm.bz2";

TEST(TmcTrafficSourceExtractTest, RadioMessagesOnDerivedLocationsReachTheSnapshot) {
  if (ExtractPath(kSourceExtract).empty()) GTEST_SKIP() << "extract not found";
  MapCompilerOptions options;
  options.inputs = {ExtractPath(kSourceExtract)};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  ASSERT_TRUE(compiler.Run(options, compilation)) << compiler.Error();
  ASSERT_EQ(compilation->tmcTables.size(), 1u);
  const TmcDerivedTable& table = compilation->tmcTables[0];
  memorymap::MapStack stack(memorymap::OneFile(compilation->writer.Build()));

  memorymap::Locks locks;
  WorkerFactoryAdapter workers;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack traffic;
  TmcLocationResolver resolver(stack.Info(), &locks, &stack.cache);
  resolver.SetWorker(workers.CreateWorker(&resolver));
  ASSERT_TRUE(resolver.Start());
  TmcTrafficSource source(32, 96, &traffic.manager, &resolver, &catalog, &locks, &traffic.clock);
  StatusLog status;
  source.statusListener = &status;
  TmcTestReceiver receiver(&source);
  auto waitFor = [&](int batches) {
    for (int i = 0; i < 60000 && status.Count(0) < batches; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status.Count(0) >= batches;
  };

  // Locations in the middle of their roads, where every extent up to 3 has neighbours.
  std::vector<const TmcDerivedLocation*> picked;
  for (const TmcDerivedLocation& l : table.locations) {
    if (!l.links[0].empty() && !l.links[1].empty()) picked.push_back(&l);
    if (picked.size() == 5) break;
  }
  ASSERT_EQ(picked.size(), 5u);
  std::vector<TmcBroadcast> messages;
  for (std::size_t i = 0; i < 4; ++i) {
    TmcBroadcast b;
    b.loc = picked[i]->code;
    b.le = static_cast<std::uint8_t>(i);
    b.ld = static_cast<std::uint8_t>(i % 2);
    b.events = i == 0 ? std::vector<std::pair<int, int>>{{101, 4}}
                      : i == 1 ? std::vector<std::pair<int, int>>{{401, 0}}
                               : std::vector<std::pair<int, int>>{{701, 0}};
    messages.push_back(b);
  }
  TmcBroadcast both;
  both.loc = picked[4]->code;
  both.le = 1;
  both.events = {{401, 0}, {665, 0}};
  messages.push_back(both);
  ASSERT_EQ(receiver.Deliver(messages), 5);
  ASSERT_TRUE(waitFor(1));
  std::vector<TrafficMessage*> stored = traffic.StoreMessages();
  EXPECT_EQ(stored.size(), 6u) << "five messages, the last in both directions";
  for (TrafficMessage* m : stored) {
    EXPECT_GT(m->detail->links.GetSize(), 0) << "location " << m->detail->situationKey;
    EXPECT_TRUE(m->IsRouteRelevant());
  }
  EXPECT_EQ(traffic.snapshot.deliveries.back().ids.size(), stored.size());

  TmcBroadcast update = messages[0];
  update.events = {{101, 9}};
  receiver.Deliver({update});
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(traffic.StoreMessages().size(), 6u);
  TmcBroadcast cancel;
  cancel.loc = picked[4]->code;
  cancel.cancel = true;
  receiver.Deliver({cancel});
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(traffic.StoreMessages().size(), 4u);

  source.Stop();
  resolver.Stop();
  traffic.manager.RemoveSource(&source);
}

}  // namespace
