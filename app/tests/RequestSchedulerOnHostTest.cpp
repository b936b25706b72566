// The engine's request machinery on the program's real host: locks from the lock factory and a
// worker thread from the worker factory.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/EngineWorker.h"
#include "app/LockFactoryAdapter.h"
#include "engine/QueuedRequest.h"
#include "engine/RequestQueueBase.h"
#include "engine/RequestWorker.h"

namespace {

class CountdownRequest : public QueuedRequest {
 public:
  CountdownRequest(std::string n, int s) : name(std::move(n)), steps(s) {}
  std::string name;
  int steps;
};

class HostQueue : public RequestQueueBase, public RequestWorker {
 public:
  HostQueue() {
    SetSource(this);
    lock.reset(locks.CreateLock());
    GetScheduler().SetLockable(lock.get());
    worker.reset(workers.CreateWorker(this));
    GetScheduler().SetWorker(worker.get());
  }
  ~HostQueue() override {
    GetScheduler().SetWorker(nullptr);
    worker->Stop();
  }
  void OnActivated(QueuedRequest*) override {}
  void OnCompleted(QueuedRequest* r) override {
    Record(r, "completed");
    // Chains the next request from inside the completion of the one it follows.
    QueuedRequest* n = nullptr;
    {
      std::lock_guard<std::mutex> hold(mutex);
      if (r == chainFrom) {
        n = next;
        chainFrom = next = nullptr;
      }
    }
    if (n != nullptr) Submit(n);
  }
  void OnAborted(QueuedRequest* r) override { Record(r, "aborted"); }
  void OnDropped(QueuedRequest* r) override { Record(r, "dropped"); }
  bool Handle(QueuedRequest* r) override {
    auto* request = static_cast<CountdownRequest*>(r);
    if (--request->steps <= 0) request->done = 1;
    return request->done == 0;
  }
  void Record(QueuedRequest* r, const char* how) {
    std::lock_guard<std::mutex> hold(mutex);
    results.push_back(static_cast<CountdownRequest*>(r)->name + " " + how);
    cv.notify_all();
  }
  bool WaitForResults(std::size_t n) {
    std::unique_lock<std::mutex> hold(mutex);
    return cv.wait_for(hold, std::chrono::seconds(10), [&] { return results.size() >= n; });
  }

  LockFactoryAdapter locks;
  WorkerFactoryAdapter workers;
  std::unique_ptr<Lockable> lock;
  std::unique_ptr<WorkerHandle> worker;
  QueuedRequest* chainFrom = nullptr;
  QueuedRequest* next = nullptr;
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> results;
};

TEST(RequestSchedulerOnHostTest, RequestsRunOneAfterAnotherOnTheHostWorker) {
  HostQueue q;
  ASSERT_TRUE(q.worker->Start());
  // Many short requests, each submitted while the worker may be falling asleep: none may stall.
  std::vector<std::unique_ptr<CountdownRequest>> requests;
  for (int i = 0; i < 200; ++i) {
    requests.push_back(std::make_unique<CountdownRequest>("r" + std::to_string(i), 1 + i % 3));
    ASSERT_TRUE(q.Submit(requests.back().get()));
    ASSERT_TRUE(q.WaitForResults(static_cast<std::size_t>(i + 1))) << "stalled at request " << i;
  }
  // A completion handler that submits the next request.
  CountdownRequest a("a", 5);
  CountdownRequest b("b", 5);
  {
    // The worker may still be inside the previous completion: only a's completion submits b.
    std::lock_guard<std::mutex> hold(q.mutex);
    q.chainFrom = &a;
    q.next = &b;
  }
  ASSERT_TRUE(q.Submit(&a));
  ASSERT_TRUE(q.WaitForResults(202));
  EXPECT_EQ(q.results[200], "a completed");
  EXPECT_EQ(q.results[201], "b completed");
}

TEST(RequestSchedulerOnHostTest, AbortAndPromotionOnTheHostWorker) {
  HostQueue q;
  CountdownRequest a("a", 1000000);
  CountdownRequest b("b", 3);
  ASSERT_TRUE(q.worker->Start());
  ASSERT_TRUE(q.Submit(&a));
  q.AbortActive();
  ASSERT_TRUE(q.Submit(&b));  // waits behind the abort, becomes active when a is retired
  ASSERT_TRUE(q.WaitForResults(2));
  EXPECT_EQ(q.results, std::vector<std::string>({"a aborted", "b completed"}));
  EXPECT_EQ(a.aborted, 1);
}

}  // namespace
