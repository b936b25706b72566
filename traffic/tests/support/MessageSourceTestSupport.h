// Parts of the message source tests: a catalogue of event types whose per-class values make
// messages route-relevant, a resolver whose matcher answers come from a script, a listener that
// logs statuses and progress, and the real hub, store and manager under a recursive lock.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/tests/support/MemoryMapStack.h"
#include "engine/tests/support/TtiCatalogDouble.h"
#include "traffic/tests/support/TrafficSourceTestSupport.h"
#include "traffic/tests/support/TrafficTestSupport.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tmc/TmcLocationMatcher.h"
#include "traffic/tmc/TmcLocationRequest.h"

// TMC codes the tests send: 101 stationary traffic (type 1, quantifier in km), 401 road closed
// (type 14), 701 roadworks (type 21), 57 an event that is never shown.
inline void FillTrafficCatalog(ttidouble::TtiCatalog& catalog) {
  catalog.Add(1).priority = 10;
  catalog.Add(1).SetLevel(0, 20).SetLevel(1, 15).SetLevel(2, 10);
  catalog.Add(2).priority = 10;
  catalog.Add(14).priority = 5;
  catalog.Add(14).globalValue = 0;
  catalog.Add(15).priority = 5;
  catalog.Add(15).globalValue = 0;
  catalog.Add(21).priority = 50;
  catalog.Add(21).globalValue = 30;
}

// Answers of the matcher from a script: a number below 10 is the answer, 10 + s stores status s;
// an empty script locates every record at once.
class ScriptedResolver : public TmcLocationResolver {
 public:
  explicit ScriptedResolver(LockFactory* locks) : TmcLocationResolver(nullptr, locks, nullptr) {}
  int MatchStep(TmcLocationRequest* request) override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++steps;
    if (script.empty()) return TmcLocationMatcher::kRecordDone;
    const int next = script.front();
    script.pop_front();
    if (next < 10) return next;
    request->status = next - 10;
    return TmcLocationMatcher::kStatusStored;
  }
  void Script(std::deque<int> s) {
    std::lock_guard<std::mutex> hold(mutex_);
    script = std::move(s);
  }
  int steps = 0;

 private:
  std::mutex mutex_;
  std::deque<int> script;
};

class StatusLog : public TrafficStatusListener {
 public:
  void OnStatus(const TrafficSourceStatus& status) override {
    std::lock_guard<std::mutex> hold(mutex_);
    log.push_back("status " + std::to_string(status.code));
    ++count[status.code & 15];
  }
  void OnProgress(std::int32_t percent) override {
    std::lock_guard<std::mutex> hold(mutex_);
    log.push_back(std::to_string(percent) + "%");
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  int Count(int code) {
    std::lock_guard<std::mutex> hold(mutex_);
    return count[code & 15];
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> log;
  int count[16] = {};
};

// The store, its hub and the manager as the engine makes them.
struct TrafficStack {
  TrafficStack() : snapshot(&lock), manager(&hub, &clock) {
    hub.Attach(&snapshot);
    hub.store.SetLockable(&lock);
  }
  std::vector<std::int32_t> StoreIds() {
    ScopedLock hold(&lock);
    std::vector<std::int32_t> ids;
    MapPosition p = hub.store.messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      hub.store.messages.GetNextAssoc(p, id, m);
      ids.push_back(id);
    }
    return ids;
  }
  std::vector<TrafficMessage*> StoreMessages() {
    ScopedLock hold(&lock);
    std::vector<TrafficMessage*> out;
    MapPosition p = hub.store.messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      hub.store.messages.GetNextAssoc(p, id, m);
      out.push_back(m);
    }
    return out;
  }

  TrafficTestLock lock;
  TrafficInfoHub hub;
  RecordingListener snapshot;
  ClockStorage clock;
  TrafficSourceManager manager;
};
