// The location resolver on the compiled Neubrandenburg map, on the host's worker thread: every
// location of the derived TMC table, road starts included, locates in both directions with an
// extent of one step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/tmc/TmcLocationClient.h"
#include "traffic/tmc/TmcLocationRequest.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

constexpr char kExtract[] = "neubrandenburg-2016.osm.bz2";

class Counts : public TmcLocationClient {
 public:
  void OnProgress(std::int32_t status, TmcLocationRequest* request) override {
    if (status != 0 && request->current != nullptr) {
      failed[request->current->loc * 2 + request->current->ld] = status;
    }
    ++records;
  }
  void OnCompleted(TmcLocationRequest*) override { completed = true; }
  void OnAborted(TmcLocationRequest*) override { aborted = true; }
  std::atomic<int> records{0};
  std::atomic<bool> completed{false};
  std::atomic<bool> aborted{false};
  std::map<int, int> failed;  // written by the worker only, read after it completed
};

TEST(TmcLocationResolverExtractTest, EveryDerivedLocationLocatesInBothDirections) {
  if (ExtractPath(kExtract).empty()) GTEST_SKIP() << "extract not found";
  MapCompilerOptions options;
  options.inputs = {ExtractPath(kExtract)};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  ASSERT_TRUE(compiler.Run(options, compilation)) << compiler.Error();
  ASSERT_EQ(compilation->tmcTables.size(), 1u);
  const TmcDerivedTable& table = compilation->tmcTables[0];
  memorymap::MapStack stack(memorymap::OneFile(compilation->writer.Build()));

  std::vector<std::unique_ptr<TmcMessageRecord>> owned;
  std::vector<TmcMessageRecord*> records;
  for (const TmcDerivedLocation& l : table.locations) {
    for (const std::uint8_t direction : {0, 1}) {
      auto record = std::make_unique<TmcMessageRecord>();
      record->ltc = table.tmcCountry;
      record->ltn = table.tableNumber;
      record->loc = l.code;
      record->le = 1;
      record->ld = direction;
      record->message = std::make_unique<TrafficMessage>();
      record->message->detail = std::make_unique<TrafficMessageDetail>();
      record->message->detail->situationKey = l.code;
      for (int c = 0; c < 6; ++c) record->message->detail->classValues.Add(30);
      record->message->events.Add(TrafficEvent{0, 10, 1});
      records.push_back(record.get());
      owned.push_back(std::move(record));
    }
  }

  memorymap::Locks locks;
  WorkerFactoryAdapter workers;
  Counts client;
  TmcLocationResolver resolver(stack.Info(), &locks, &stack.cache);
  resolver.SetWorker(workers.CreateWorker(&resolver));
  ASSERT_TRUE(resolver.Start());
  TmcLocationRequest request(&records, &client);
  ASSERT_TRUE(resolver.Submit(&request));
  for (int i = 0; i < 120000 && !client.completed.load() && !client.aborted.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(client.completed.load());
  resolver.Stop();
  EXPECT_EQ(client.records.load(), static_cast<int>(records.size()));
  for (const auto& [key, status] : client.failed) {
    ADD_FAILURE() << "location " << key / 2 << " direction " << key % 2 << ": status " << status;
  }
  // Every record located carries its links; name the ones that do not.
  for (const TmcMessageRecord* r : records) {
    if (r->message->detail->links.GetSize() > 0) continue;
    for (const TmcDerivedLocation& l : table.locations) {
      if (l.code != r->loc) continue;
      ADD_FAILURE() << "no links: location " << l.code << " " << l.road << " " << l.name << " direction "
                    << int(r->ld) << ", d-lists " << l.links[0].size() << " " << l.links[1].size();
    }
  }
}

}  // namespace
