// A burst of 300 radio messages from the receiver's delivery to the merge into the store: decoding,
// the resolver's worker (matcher answers at once) and the book's merge.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "app/EngineWorker.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TmcTestReceiver.h"

static void BM_TmcBurstOf300(benchmark::State& state) {
  memorymap::Locks locks;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack traffic;
  ScriptedResolver resolver(&locks);
  WorkerFactoryAdapter workers;
  resolver.SetWorker(workers.CreateWorker(&resolver));
  resolver.Start();
  TmcTrafficSource source(32, 96, &traffic.manager, &resolver, &catalog, &locks, &traffic.clock);
  StatusLog status;
  source.statusListener = &status;
  TmcTestReceiver receiver(&source);
  std::vector<TmcBroadcast> burst;
  for (int i = 0; i < 300; ++i) {
    TmcBroadcast b;
    b.loc = static_cast<std::uint16_t>(1000 + i);
    b.events = {{101, 3}, {701, 0}};
    burst.push_back(b);
  }
  int batches = 0;
  for (auto _ : state) {
    receiver.Deliver(burst);
    ++batches;
    while (status.Count(0) < batches) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * 300);
  resolver.Stop();
  traffic.manager.RemoveSource(&source);
}
BENCHMARK(BM_TmcBurstOf300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
