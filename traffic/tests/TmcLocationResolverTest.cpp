// The location resolver: its request handling with scripted matcher answers (progress, failures,
// fatal statuses, observers, and a teardown that hands every request back once), and the real
// matcher on the host's worker thread with map reads completed later from another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "engine/QueuedRequest.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/tests/support/TmcMatcherMap.h"
#include "traffic/tmc/RequestObservers.h"
#include "traffic/tmc/TmcLocationClient.h"
#include "traffic/tmc/TmcLocationMatcher.h"
#include "traffic/tmc/TmcLocationRequest.h"

namespace {

using Log = std::vector<std::string>;

// A sender: withdraws every record that failed, as the message sources do, and deletes nothing
// (the test owns the requests).
class RecordingClient : public TmcLocationClient, public RequestActivationObserver, public RequestCancelObserver {
 public:
  void OnProgress(std::int32_t status, TmcLocationRequest* request) override {
    if (status != 0 && status != 6 && request->current != nullptr) request->current->withdrawn = 1;
    Add("progress " + std::to_string(status));
  }
  void OnCompleted(TmcLocationRequest*) override { Add("completed"); }
  void OnAborted(TmcLocationRequest*) override { Add("aborted"); }
  void OnActivated(QueuedRequest*) override { Add("observer activated"); }
  void OnCompleted(QueuedRequest*) override { Add("observer completed"); }
  void OnAborted(QueuedRequest*) override { Add("observer aborted"); }
  void OnDropped(QueuedRequest*) override { Add("observer dropped"); }

  void Add(const std::string& s) {
    std::lock_guard<std::mutex> hold(mutex);
    log.push_back(s);
  }
  Log Take() {
    std::lock_guard<std::mutex> hold(mutex);
    Log out;
    out.swap(log);
    return out;
  }
  bool Has(const std::string& s) {
    std::lock_guard<std::mutex> hold(mutex);
    for (const std::string& l : log) {
      if (l == s) return true;
    }
    return false;
  }

  std::mutex mutex;
  Log log;
};

// Answers of the matcher from a script: a number below 10 is the answer, 10 + s stores status s.
class ScriptedLocationResolver : public TmcLocationResolver {
 public:
  explicit ScriptedLocationResolver(LockFactory* locks) : TmcLocationResolver(nullptr, locks, nullptr) {}
  int MatchStep(TmcLocationRequest* request) override {
    ++steps;
    if (script.empty()) return TmcLocationMatcher::kRecordDone;
    const int next = script.front();
    script.pop_front();
    if (next < 10) return next;
    request->status = next - 10;
    return TmcLocationMatcher::kStatusStored;
  }
  std::deque<int> script;
  int steps = 0;
};

struct Batch {
  explicit Batch(int count, RecordingClient* client) {
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<TmcMessageRecord>());
      records.push_back(owned.back().get());
    }
    request = std::make_unique<TmcLocationRequest>(&records, client);
  }
  std::vector<std::unique_ptr<TmcMessageRecord>> owned;
  std::vector<TmcMessageRecord*> records;
  std::unique_ptr<TmcLocationRequest> request;
};

class TmcLocationResolverTest : public ::testing::Test {
 protected:
  TmcLocationResolverTest() : resolver(&locks) {
    resolver.SetWorker(new memorymap::IdleWorker);
    EXPECT_TRUE(resolver.Start());
  }
  // Steps the worker until it would sleep.
  void Drain() {
    for (int i = 0; i < 100 && resolver.ProcessOne(); ++i) {
    }
  }

  memorymap::Locks locks;
  RecordingClient client;
  ScriptedLocationResolver resolver;
};

TEST_F(TmcLocationResolverTest, RecordsAreReportedOneByOne) {
  struct Case {
    const char* name;
    int records;
    std::vector<int> withdrawn;  // records withdrawn before the request is submitted
    std::deque<int> script;
    Log calls;
    int steps;
  };
  const int kDone = TmcLocationMatcher::kRecordDone;
  const int kOn = TmcLocationMatcher::kAdvanced;
  const Case cases[] = {
      {"an empty list", 0, {}, {}, {"completed"}, 0},
      {"every record withdrawn already", 3, {0, 1, 2}, {}, {"completed"}, 0},
      {"located after several steps", 2, {}, {kOn, kOn, kDone, kDone}, {"progress 0", "progress 0", "completed"}, 4},
      {"failures 1 to 5 cost one record each",
       6,
       {},
       {11, 12, 13, 14, 15, kDone},
       {"progress 1", "progress 2", "progress 3", "progress 4", "progress 5", "progress 0", "completed"},
       6},
      {"withdrawn records are skipped", 3, {1}, {kDone, kDone}, {"progress 0", "progress 0", "completed"}, 2},
      {"6 in the middle aborts", 4, {}, {kDone, 16}, {"progress 0", "progress 6", "aborted"}, 2},
      {"7 aborts too", 2, {}, {17}, {"progress 7", "aborted"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch batch(c.records, &client);
    for (const int w : c.withdrawn) batch.owned[static_cast<std::size_t>(w)]->withdrawn = 1;
    resolver.script = c.script;
    resolver.steps = 0;
    ASSERT_TRUE(resolver.Submit(batch.request.get()));
    Drain();
    EXPECT_EQ(client.Take(), c.calls);
    EXPECT_EQ(resolver.steps, c.steps) << "later records of an aborted request are never looked at";
    EXPECT_FALSE(resolver.GetScheduler().HasWaitingRequest());
  }
}

TEST_F(TmcLocationResolverTest, WaitsAndAbortsWhileWaiting) {
  const int kWait = TmcLocationMatcher::kWaiting;
  const int kDone = TmcLocationMatcher::kRecordDone;
  Batch a(2, &client);
  Batch b(1, &client);
  Batch c(1, &client);
  resolver.script = {kWait, kDone, kWait};
  ASSERT_TRUE(resolver.Submit(a.request.get()));
  EXPECT_FALSE(resolver.Submit(b.request.get())) << "one request at a time";
  EXPECT_FALSE(resolver.ProcessOne()) << "waiting for map data: the worker sleeps";
  EXPECT_TRUE(resolver.ProcessOne());  // the data came: the record is located
  EXPECT_FALSE(resolver.ProcessOne());  // the second record waits
  // A read's completion stores a failure for the waiting record: reported at the next step, which
  // ends the list.
  a.request->status = 3;
  EXPECT_FALSE(resolver.ProcessOne());
  EXPECT_EQ(a.owned[1]->withdrawn, 1);
  EXPECT_EQ(a.request->status, 0);
  EXPECT_EQ(client.Take(), Log({"progress 0", "progress 3", "completed"}));

  // A sender aborts while the worker waits; a request submitted meanwhile follows the retired one.
  resolver.script = {kWait};
  ASSERT_TRUE(resolver.Submit(b.request.get()));
  EXPECT_FALSE(resolver.ProcessOne());
  resolver.AbortActive();
  EXPECT_EQ(b.request->aborted, 1);
  ASSERT_TRUE(resolver.Submit(c.request.get())) << "c waits behind the abort";
  EXPECT_EQ(client.Take(), Log()) << "retired only at the worker's next step";
  EXPECT_TRUE(resolver.ProcessOne());  // retires b, promotes c
  Drain();
  EXPECT_EQ(client.Take(), Log({"aborted", "progress 0", "completed"}));
}

TEST_F(TmcLocationResolverTest, ObserversStandInForAMissingClient) {
  Batch done(1, nullptr);
  done.request->activationObserver = &client;
  done.request->cancelObserver = &client;
  ASSERT_TRUE(resolver.Submit(done.request.get()));
  Drain();
  Batch aborted(1, nullptr);
  aborted.request->cancelObserver = &client;
  Batch dropped(1, nullptr);
  dropped.request->cancelObserver = &client;
  resolver.script = {TmcLocationMatcher::kWaiting};
  ASSERT_TRUE(resolver.Submit(aborted.request.get()));
  resolver.ProcessOne();
  resolver.AbortActive();
  ASSERT_TRUE(resolver.Submit(dropped.request.get()));
  resolver.AbortActive();
  Drain();
  EXPECT_EQ(client.Take(), Log({"observer activated", "observer completed", "observer dropped", "observer aborted"}));
}

// Stop hands each request of every slot back once and empties the slots.
TEST_F(TmcLocationResolverTest, StopHandsEveryRequestBackOnce) {
  struct Case {
    const char* name;
    bool abort;
    bool pending;
    Log calls;
  };
  const Case cases[] = {
      {"an active request", false, false, {"aborted"}},
      {"an aborted request alone", true, false, {"aborted"}},
      {"an aborted and a pending request", true, true, {"aborted", "aborted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLocationResolver r(&locks);
    r.SetWorker(new memorymap::IdleWorker);
    ASSERT_TRUE(r.Start());
    Batch a(1, &client);
    Batch b(1, &client);
    r.script = {TmcLocationMatcher::kWaiting};
    ASSERT_TRUE(r.Submit(a.request.get()));
    r.ProcessOne();
    if (c.abort) r.AbortActive();
    if (c.pending) {
      ASSERT_TRUE(r.Submit(b.request.get()));
    }
    r.Stop();
    EXPECT_EQ(client.Take(), c.calls);
    EXPECT_FALSE(r.GetScheduler().HasActive());
    EXPECT_FALSE(r.GetScheduler().HasAborted());
    EXPECT_FALSE(r.GetScheduler().HasPending());
    r.Stop();
    EXPECT_EQ(client.Take(), Log()) << "a second Stop hands nothing back";
  }
}

// The real matcher on the host's worker thread; every map read waits until the test thread
// completes it, so the block cache's callbacks come from another thread.
class TmcLocationResolverOnHostTest : public ::testing::Test {
 protected:
  TmcLocationResolverOnHostTest() : resolver(map.stack->Info(), &locks, &map.stack->cache) {
    worker = workers.CreateWorker(&resolver);
    resolver.SetWorker(worker);
    EXPECT_TRUE(resolver.Start());
    map.stack->files.SetDeferred(true);
  }
  ~TmcLocationResolverOnHostTest() override {
    resolver.Stop();
    map.stack->files.SetDeferred(false);
    map.stack->files.CompleteAll();
  }
  // Completes reads until the client heard the final call (or a long time passed).
  bool CompleteUntil(const std::string& last) {
    for (int i = 0; i < 20000; ++i) {
      if (client.Has(last)) return true;
      if (!map.stack->files.CompleteOne()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return client.Has(last);
  }

  TmcMatcherMap map;
  memorymap::Locks locks;
  WorkerFactoryAdapter workers;
  RecordingClient client;
  TmcLocationResolver resolver;
  WorkerHandle* worker = nullptr;
};

TEST_F(TmcLocationResolverOnHostTest, ABatchWithFailuresLocatesTheOthers) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  const TmcDerivedLocation* l3 = map.Find("B1", "L3");
  ASSERT_NE(l2, nullptr);
  ASSERT_NE(l3, nullptr);
  std::vector<std::unique_ptr<TmcMessageRecord>> owned;
  owned.push_back(MatcherRecord(l2->code, 1, 1));
  owned.push_back(MatcherRecord(1, 1, 1));
  owned.back()->ltn = 5;  // no such table
  owned.push_back(MatcherRecord(999, 1, 1));  // no such code
  owned.push_back(MatcherRecord(l3->code, 1, 0));
  std::vector<TmcMessageRecord*> records;
  for (auto& r : owned) records.push_back(r.get());
  TmcLocationRequest request(&records, &client);
  ASSERT_TRUE(resolver.Submit(&request));
  ASSERT_TRUE(CompleteUntil("completed"));
  EXPECT_EQ(client.Take(), Log({"progress 0", "progress 1", "progress 2", "progress 0", "completed"}));
  for (const std::size_t located : {std::size_t{0}, std::size_t{3}}) {
    EXPECT_GT(owned[located]->message->detail->links.GetSize(), 0) << located;
    EXPECT_EQ(owned[located]->withdrawn, 0);
  }
  EXPECT_EQ(owned[1]->withdrawn, 1);
}

// A sender aborts while the worker sleeps on a read: the request is retired once the read arrived
// and woke the worker; a Stop while a read waits hands the request back too.
TEST_F(TmcLocationResolverOnHostTest, AbortAndStopWhileAReadWaits) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "abort");
    map.stack->budget.Clear();
    auto owned = MatcherRecord(l2->code, 1, 1);
    std::vector<TmcMessageRecord*> records{owned.get()};
    TmcLocationRequest request(&records, &client);
    ASSERT_TRUE(resolver.Submit(&request));
    for (int i = 0; i < 5000 && map.stack->files.Pending() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(map.stack->files.Pending(), 0u);
    // The read is asked for inside the worker's step; an abort before that step ended is seen by
    // the step's own Finish. Only once the worker went to sleep must the abort wait for the read.
    const Thread* thread = static_cast<EngineWorker*>(worker)->GetThread();
    for (int i = 0; i < 5000 && !thread->IsPaused(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(thread->IsPaused());
    if (stop) {
      resolver.Stop();
    } else {
      resolver.AbortActive();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_TRUE(resolver.GetScheduler().HasAborted()) << "retired only after the read arrived";
      ASSERT_TRUE(CompleteUntil("aborted"));
    }
    EXPECT_EQ(client.Take(), Log({"aborted"}));
    EXPECT_FALSE(resolver.GetScheduler().HasWaitingRequest());
    EXPECT_FALSE(resolver.GetScheduler().HasAborted());
  }
}

}  // namespace

namespace {

// A sender's AbortActive, or the resolver's Stop, at each wait of a two-record batch, on the host's
// worker: the request comes back once as aborted (after the awaited read arrived, for an abort),
// no block stays held, and the resolver goes on with the next batch (after a new start, for a
// stop).
TEST_F(TmcLocationResolverOnHostTest, AbortOrStopAtEveryWait) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  const TmcDerivedLocation* l3 = map.Find("B1", "L3");
  ASSERT_NE(l2, nullptr);
  ASSERT_NE(l3, nullptr);
  const std::vector<std::uint8_t> bytes = map.compilation->writer.Build();
  for (const bool stop : {false, true}) {
    int interrupted = 0;
    for (int wait = 1; wait < 80; ++wait) {
      SCOPED_TRACE(std::string(stop ? "stop" : "abort") + " at wait " + std::to_string(wait));
      // A stack and a resolver of their own: nothing cached, every read waits.
      memorymap::MapStack stack(memorymap::OneFile(bytes));
      stack.files.SetDeferred(true);
      TmcLocationResolver own(stack.Info(), &locks, &stack.cache);
      own.SetWorker(workers.CreateWorker(&own));
      ASSERT_TRUE(own.Start());
      std::vector<std::unique_ptr<TmcMessageRecord>> owned;
      owned.push_back(MatcherRecord(l2->code, 1, 1));
      owned.push_back(MatcherRecord(l3->code, 1, 0));
      std::vector<TmcMessageRecord*> records{owned[0].get(), owned[1].get()};
      TmcLocationRequest request(&records, &client);
      ASSERT_TRUE(own.Submit(&request));
      // Complete the reads before the chosen one; the worker then sleeps on it (or has finished).
      bool reached = false;
      for (int done = 0; !reached;) {
        for (int i = 0; i < 10000 && stack.files.Pending() == 0 && !client.Has("completed"); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (stack.files.Pending() == 0) break;  // the batch had fewer waits
        if (++done == wait) {
          reached = true;
        } else {
          stack.files.CompleteOne();
        }
      }
      if (reached) {
        ++interrupted;
        if (stop) {
          own.Stop();
        } else {
          own.AbortActive();
          for (int i = 0; i < 20000 && !client.Has("aborted"); ++i) {
            if (!stack.files.CompleteOne()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        const Log calls = client.Take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "aborted");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("aborted")), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("completed")), 0);
        EXPECT_FALSE(own.GetScheduler().HasWaitingRequest());
        EXPECT_FALSE(own.GetScheduler().HasAborted());
      } else {
        EXPECT_EQ(client.Take(), Log({"progress 0", "progress 0", "completed"}));
      }
      own.Stop();
      stack.files.CompleteAll();
      EXPECT_EQ(HeldBlocks(stack), 0u) << "every block given back";
      if (!reached) break;
    }
    EXPECT_GE(interrupted, 5) << "waits for index nodes, location blocks, object pages and parts";
  }
}

}  // namespace
