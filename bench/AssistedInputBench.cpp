// The assisted address input through the destination controller on the compiled Neubrandenburg
// extract, with the engine's real address input on a route point resolver and no drawing: the
// city NEUBRANDENBURG and, after its first match, the street GREIFSTRASSE typed as the keyboard
// hands the texts over, timing each letter from OnKeyboardText to the moment the unit's notifier
// hands the keyboard its new letter set (the posted result run on this thread, as the program's
// user-interface thread runs it). Before the next letter the matches the controller asks for have
// come, as they have between a user's taps. Reports each letter's median and the slowest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen/tests/support/FakeEngine.h"
#include "destination/controller/DestinationSC.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "routing/request/RouteRequestManager.h"
#include "search/SearchInputFactory.h"
#include "support/InputOnResolver.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

using Clock = std::chrono::steady_clock;

class LetterSetProbe : public NotifierListener {
 public:
  void Notify(std::uintptr_t, std::uintptr_t, std::uintptr_t, int, int) override {
    ++count;
    last = Clock::now();
  }
  int count = 0;
  Clock::time_point last;
};

// Runs the posted results until the probe heard a new letter set; false after ten seconds.
bool RunUntilNotified(LetterSetProbe& probe, int before) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
  while (probe.count == before && Clock::now() < end) {
    MainThreadInvoker::Instance()->RunQueued();
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  return probe.count != before;
}

// Runs them until nothing waits and the input rests: the matches have come.
void RunUntilIdle(DestinationSC& controller) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
  while ((controller.IsAddressInputBusy() || controller.GetAddressRelay().HasPending()) && Clock::now() < end) {
    MainThreadInvoker::Instance()->RunQueued();
    controller.PumpPendingInput();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  MainThreadInvoker::Instance()->RunQueued();
}

struct Field {
  const char* name;
  std::string text;
  std::vector<std::vector<double>> milliseconds;  // per letter, one per run
};

void BM_AssistedLetters(benchmark::State& state) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.bytes.empty()) {
    state.SkipWithError(map.error.c_str());
    return;
  }
  ce::TestDeviceRoot root;
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  MainThreadInvoker::Instance()->CreateHiddenWindow();
  ServerHarness harness({map.bytes});
  InputOnResolver resolver(harness);
  if (!resolver.IsReady()) {
    state.SkipWithError("no route point resolver");
    return;
  }
  RouteRequestManager request;
  request.SetKind(1);
  request.searchInputs = &SearchInputFactory::Instance();
  request.lockFactory = &harness.locks;
  FakeEngine engine;
  engine.jobs.push_back(&request);
  LetterSetProbe probe;
  Field fields[] = {{"city", "NEUBRANDENBURG", {}}, {"street", "GREIFSTRASSE", {}}};
  for (Field& field : fields) field.milliseconds.resize(field.text.size());

  int runs = 0;
  for (auto _ : state) {
    DestinationSC controller;
    DestinationUnitContext context;
    context.engine = &engine;
    controller.Activate(nullptr);
    controller.Init(context);
    controller.GetNotifier()->AddListener(&probe);
    controller.SetAssistedInput(true);
    controller.GotoState(101, true, false);
    for (Field& field : fields) {
      controller.OnKeyboardText("");
      RunUntilIdle(controller);
      for (std::size_t i = 0; i < field.text.size(); ++i) {
        const int before = probe.count;
        const Clock::time_point start = Clock::now();
        controller.OnKeyboardText(field.text.substr(0, i + 1).c_str());
        if (!RunUntilNotified(probe, before)) {
          state.SkipWithError("no letter set came");
          return;
        }
        field.milliseconds[i].push_back(std::chrono::duration<double, std::milli>(probe.last - start).count());
        RunUntilIdle(controller);
      }
      if (runs == 0) {
        const std::string next(controller.GetNextChars().begin(), controller.GetNextChars().end());
        std::printf("%s in state %d: next letters \"%s\"\n", field.text.c_str(), controller.GetState(), next.c_str());
      }
      // The city's first match becomes the current record; the street field follows (without a skin
      // the controller has no field order of its own).
      if (controller.GetState() == 101) {
        controller.OnAction("10277", nullptr);
        controller.GotoState(102, true, false);
      }
    }
    controller.GetNotifier()->RemoveListener(&probe);
    controller.Deactivate();
    ++runs;
  }

  std::vector<double> all;
  for (const Field& field : fields) {
    for (std::size_t i = 0; i < field.text.size(); ++i) {
      std::vector<double> runs = field.milliseconds[i];
      if (runs.empty()) continue;
      std::sort(runs.begin(), runs.end());
      std::printf("%-6s %-14s %8.2f ms median %8.2f ms slowest\n", field.name, field.text.substr(0, i + 1).c_str(),
                  runs[runs.size() / 2], runs.back());
      all.insert(all.end(), runs.begin(), runs.end());
    }
  }
  std::sort(all.begin(), all.end());
  if (!all.empty()) {
    state.counters["median_ms"] = all[all.size() / 2];
    state.counters["slowest_ms"] = all.back();
  }
  MainThreadInvoker::Instance()->Destroy();
}

BENCHMARK(BM_AssistedLetters)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
