#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/QueuedRequest.h"
#include "engine/RequestQueueBase.h"
#include "engine/RequestWorker.h"
#include "support/TestHost.h"

namespace {

class NamedRequest : public QueuedRequest {
 public:
  explicit NamedRequest(std::string n, int steps = 1) : name(std::move(n)), stepsLeft(steps) {}
  std::string name;
  int stepsLeft;
};

std::string NameOf(QueuedRequest* r) { return r ? static_cast<NamedRequest*>(r)->name : "null"; }

// The scheduler calls out (listeners, worker) only with its lock left: a listener may take locks
// that are held while the scheduler is asked.
void ExpectFree(const TestLock& lock, const std::string& call) {
  EXPECT_EQ(lock.locks.load(), lock.unlocks.load()) << call << " was called with the scheduler's lock held";
}

// Records the worker calls of the scheduler.
class RecordingWorker : public WorkerHandle {
 public:
  explicit RecordingWorker(const TestLock& schedulerLock) : lock(schedulerLock) {}
  bool Start() override { return true; }
  bool Stop() override { return true; }
  void Pause() override {
    ExpectFree(lock, "pause");
    log.push_back("pause");
  }
  void Wake() override {
    ExpectFree(lock, "wake");
    log.push_back("wake");
  }
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}
  const TestLock& lock;
  std::vector<std::string> log;
};

// A queue that records its listener calls and works requests off step by step.
class RecordingQueue : public RequestQueueBase, public RequestWorker {
 public:
  RecordingQueue() : worker(lock) {
    SetSource(this);
    GetScheduler().SetLockable(&lock);
    GetScheduler().SetWorker(&worker);
  }
  void OnActivated(QueuedRequest* r) override {
    Called("activated " + NameOf(r));
    if (onActivated) onActivated(r);
  }
  void OnReleased(QueuedRequest* r) override { Called("released " + NameOf(r)); }
  void OnCompleted(QueuedRequest* r) override {
    Called("completed " + NameOf(r));
    if (onCompleted) onCompleted(r);
  }
  void OnAborted(QueuedRequest* r) override { Called("aborted " + NameOf(r)); }
  void OnDropped(QueuedRequest* r) override { Called("dropped " + NameOf(r)); }
  void Called(const std::string& s) {
    ExpectFree(lock, s);
    Log(s);
  }
  bool Handle(QueuedRequest* r) override {
    auto* request = static_cast<NamedRequest*>(r);
    Log("step " + request->name);
    if (--request->stepsLeft <= 0) {
      request->done = 1;
      return false;
    }
    return true;
  }
  void Log(const std::string& s) {
    std::lock_guard<std::mutex> hold(logMutex);
    log.push_back(s);
  }
  std::vector<std::string> TakeLog() {
    std::lock_guard<std::mutex> hold(logMutex);
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  TestLock lock;
  RecordingWorker worker;
  std::function<void(QueuedRequest*)> onActivated;
  std::function<void(QueuedRequest*)> onCompleted;
  std::mutex logMutex;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// A sender that found the scheduler free keeps it until its own Submit: another sender is refused
// in between, the reservation ends with the holder's Submit or Unreserve.
TEST(RequestSchedulerTest, AReservationKeepsTheSchedulerForItsHolder) {
  RecordingQueue q;
  RequestScheduler& s = q.GetScheduler();
  NamedRequest a("a");
  NamedRequest b("b");
  int holder = 0;
  int other = 0;
  ASSERT_TRUE(s.Reserve(&holder));
  EXPECT_TRUE(s.Reserve(&holder)) << "again for the holder";
  EXPECT_FALSE(s.Reserve(&other));
  EXPECT_FALSE(s.Submit(&b, &other));
  EXPECT_FALSE(s.Submit(&b)) << "a sender without reservation waits too";
  s.Unreserve(&other);  // not its reservation: nothing
  EXPECT_FALSE(s.Reserve(&other));
  ASSERT_TRUE(s.Submit(&a, &holder));
  EXPECT_FALSE(s.Reserve(&other)) << "a request waits";
  EXPECT_FALSE(s.Reserve(&holder));
  EXPECT_FALSE(q.ProcessOne());
  EXPECT_TRUE(s.Reserve(&other));
  s.Unreserve(&other);
  EXPECT_TRUE(s.Submit(&b));
  q.ProcessOne();
  EXPECT_EQ(q.TakeLog(), Log({"activated a", "step a", "completed a", "activated b", "step b", "completed b"}));
}

TEST(RequestSchedulerTest, SubmitAndComplete) {
  RecordingQueue q;
  NamedRequest a("a", 2);
  NamedRequest b("b");
  EXPECT_FALSE(q.GetScheduler().HasWaitingRequest());
  ASSERT_TRUE(q.Submit(&a));
  EXPECT_EQ(q.worker.log, Log({"wake"}));
  EXPECT_FALSE(q.Submit(&b));  // one active request at a time; the caller keeps b
  EXPECT_EQ(q.GetActive(), &a);
  EXPECT_TRUE(q.GetScheduler().HasWaitingRequest());
  bool isActive = false;
  EXPECT_EQ(q.GetScheduler().PeekWaiting(isActive), &a);
  EXPECT_TRUE(isActive);

  EXPECT_TRUE(q.ProcessOne());   // a needs another step
  EXPECT_FALSE(q.ProcessOne());  // a done: completed, nothing follows
  EXPECT_EQ(q.TakeLog(), Log({"activated a", "step a", "step a", "completed a"}));
  EXPECT_FALSE(q.GetScheduler().HasActive());
  EXPECT_FALSE(q.ProcessOne());  // nothing to do
  EXPECT_EQ(q.TakeLog(), Log());
  EXPECT_EQ(q.GetScheduler().PeekWaiting(isActive), nullptr);
  EXPECT_FALSE(isActive);
}

TEST(RequestSchedulerTest, CompletionHandlerMaySubmitTheNextRequest) {
  RecordingQueue q;
  NamedRequest a("a");
  NamedRequest b("b");
  q.onCompleted = [&](QueuedRequest* r) {
    if (r == &a) {
      EXPECT_TRUE(q.Submit(&b));
    }
  };
  ASSERT_TRUE(q.Submit(&a));
  EXPECT_TRUE(q.ProcessOne());  // b became active inside the completion: more to do
  EXPECT_FALSE(q.ProcessOne());
  EXPECT_EQ(q.TakeLog(), Log({"activated a", "step a", "completed a", "activated b", "step b", "completed b"}));
}

TEST(RequestSchedulerTest, AbortRetiresAtTheNextStepAndPromotesThePending) {
  RecordingQueue q;
  NamedRequest a("a", 5);
  NamedRequest b("b");
  NamedRequest c("c");
  ASSERT_TRUE(q.Submit(&a));
  EXPECT_TRUE(q.ProcessOne());
  q.AbortActive();
  EXPECT_EQ(a.aborted, 1);
  EXPECT_TRUE(q.GetScheduler().HasAborted());
  EXPECT_FALSE(q.GetScheduler().HasActive());
  EXPECT_FALSE(q.GetScheduler().HasWaitingRequest());  // nothing waits behind the abort yet
  q.worker.log.clear();

  ASSERT_TRUE(q.Submit(&b));  // waits behind the abort; nobody is told
  EXPECT_FALSE(q.Submit(&c));  // only one may wait
  EXPECT_TRUE(q.GetScheduler().HasPending());
  EXPECT_TRUE(q.GetScheduler().HasWaitingRequest());
  bool isActive = true;
  EXPECT_EQ(q.GetScheduler().PeekWaiting(isActive), &b);
  EXPECT_FALSE(isActive);
  EXPECT_TRUE(q.worker.log.empty());

  EXPECT_TRUE(q.ProcessOne());  // retires a, promotes b without a second Submit
  EXPECT_EQ(q.worker.log, Log({"wake"}));
  EXPECT_FALSE(q.ProcessOne());
  EXPECT_EQ(q.TakeLog(),
            Log({"activated a", "step a", "released a", "aborted a", "activated b", "step b", "completed b"}));
}

TEST(RequestSchedulerTest, AbortWithoutPendingPausesTheWorker) {
  RecordingQueue q;
  NamedRequest a("a", 5);
  ASSERT_TRUE(q.Submit(&a));
  q.AbortActive();
  q.worker.log.clear();
  EXPECT_FALSE(q.ProcessOne());  // no active request: Finish(null) retires the aborted one
  EXPECT_EQ(q.worker.log, Log({"pause"}));
  EXPECT_EQ(q.TakeLog(), Log({"activated a", "released a", "aborted a"}));
  EXPECT_FALSE(q.GetScheduler().HasAborted());
}

TEST(RequestSchedulerTest, SecondAbortDropsThePending) {
  RecordingQueue q;
  NamedRequest a("a", 5);
  NamedRequest b("b");
  ASSERT_TRUE(q.Submit(&a));
  q.AbortActive();
  ASSERT_TRUE(q.Submit(&b));
  q.AbortActive();
  EXPECT_FALSE(q.GetScheduler().HasPending());
  EXPECT_TRUE(q.GetScheduler().HasAborted());
  EXPECT_FALSE(q.ProcessOne());
  EXPECT_EQ(q.TakeLog(), Log({"activated a", "released b", "dropped b", "released a", "aborted a"}));
  q.AbortActive();  // nothing to abort
  EXPECT_EQ(q.TakeLog(), Log());
}

// A teardown hands every request in the slots back once and leaves them empty.
TEST(RequestSchedulerTest, ReleaseAllHandsBackEverySlotOnce) {
  struct Case {
    const char* name;
    bool abort;        // a leaves the active slot for the aborted slot
    bool submitAfter;  // b is submitted after that (pending behind the abort)
    Log calls;
  };
  const Case cases[] = {
      {"nothing", false, false, {}},
      {"an active request", false, false, {"released a", "aborted a"}},
      {"an aborted request alone", true, false, {"released a", "aborted a"}},
      {"an aborted and a pending request", true, true, {"released a", "aborted a", "released b", "dropped b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingQueue q;
    NamedRequest a("a", 5);
    NamedRequest b("b");
    if (!c.calls.empty()) {
      ASSERT_TRUE(q.Submit(&a));
      if (c.abort) q.AbortActive();
      if (c.submitAfter) {
        ASSERT_TRUE(q.Submit(&b));
      }
    }
    q.TakeLog();
    q.GetScheduler().ReleaseAll();
    EXPECT_EQ(q.TakeLog(), c.calls);
    EXPECT_FALSE(q.GetScheduler().HasActive());
    EXPECT_FALSE(q.GetScheduler().HasAborted());
    EXPECT_FALSE(q.GetScheduler().HasPending());
    EXPECT_EQ(a.aborted, c.calls.empty() ? 0 : 1);
    q.GetScheduler().ReleaseAll();  // each request once only
    EXPECT_FALSE(q.ProcessOne());
    EXPECT_EQ(q.TakeLog(), Log());
  }
}

// The worker may step while the activation call of a request is still being made (it is made
// with the lock left): the request is neither worked on nor retired before its listener set it up,
// also when the listener aborts it at once.
TEST(RequestSchedulerTest, RequestIsNotWorkedOnBeforeItsActivationCallReturns) {
  struct Case {
    const char* name;
    bool abortInActivation;
    Log duringActivation;
    Log afterSubmit;
    Log workerCalls;
  };
  const Case cases[] = {
      {"active", false, {"activated a"}, {"step a", "completed a"}, {"wake"}},
      {"aborted at once", true, {"activated a"}, {"released a", "aborted a"}, {"wake", "pause"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingQueue q;
    NamedRequest a("a");
    bool moreInActivation = true;
    q.onActivated = [&](QueuedRequest*) {
      if (c.abortInActivation) q.AbortActive();
      EXPECT_EQ(q.GetActive(), nullptr);
      moreInActivation = q.ProcessOne();  // the worker steps meanwhile
    };
    ASSERT_TRUE(q.Submit(&a));
    EXPECT_FALSE(moreInActivation);
    EXPECT_EQ(q.TakeLog(), c.duringActivation);
    EXPECT_EQ(q.GetActive(), c.abortInActivation ? nullptr : &a);
    EXPECT_FALSE(q.ProcessOne());  // woken after the activation call
    EXPECT_EQ(q.TakeLog(), c.afterSubmit);
    EXPECT_EQ(q.worker.log, c.workerCalls);
    EXPECT_FALSE(q.GetScheduler().HasActive());
    EXPECT_FALSE(q.GetScheduler().HasAborted());
  }
}

TEST(RequestSchedulerTest, FinishWithoutLifecycleListenerAnswersFalse) {
  RequestScheduler scheduler;
  NamedRequest a("a");
  ASSERT_TRUE(scheduler.Submit(&a));
  EXPECT_FALSE(scheduler.Finish(true));
  EXPECT_FALSE(scheduler.HasActive());
  EXPECT_FALSE(scheduler.Submit(nullptr));
}

// The queue on a real worker thread: requests are worked off in the background, an abort from
// another thread is retired by the worker, and the worker sleeps when there is nothing to do.
class ThreadedQueue : public RequestQueueBase, public RequestWorker {
 public:
  explicit ThreadedQueue(TestWorkerFactory& factory) {
    SetSource(this);
    lock.reset(lockFactory.CreateLock());
    GetScheduler().SetLockable(lock.get());
    worker.reset(static_cast<TestWorker*>(factory.CreateWorker(this)));
    GetScheduler().SetWorker(worker.get());
  }
  ~ThreadedQueue() override {
    GetScheduler().SetWorker(nullptr);
    worker->Stop();
  }
  void OnActivated(QueuedRequest*) override {}
  void OnCompleted(QueuedRequest* r) override { Finished(r, "completed"); }
  void OnAborted(QueuedRequest* r) override { Finished(r, "aborted"); }
  void OnDropped(QueuedRequest* r) override { Finished(r, "dropped"); }
  bool Handle(QueuedRequest* r) override {
    auto* request = static_cast<NamedRequest*>(r);
    if (gate) {
      std::unique_lock<std::mutex> hold(mutex);
      inHandle = true;
      cv.notify_all();
      cv.wait(hold, [&] { return !gate; });
    }
    if (--request->stepsLeft <= 0) request->done = 1;
    return request->done == 0;
  }
  void Finished(QueuedRequest* r, const char* how) {
    std::lock_guard<std::mutex> hold(mutex);
    results.push_back(NameOf(r) + " " + how);
    cv.notify_all();
  }
  bool WaitForResults(std::size_t n) {
    std::unique_lock<std::mutex> hold(mutex);
    return cv.wait_for(hold, std::chrono::seconds(60), [&] { return results.size() >= n; });
  }

  TestLockFactory lockFactory;
  std::unique_ptr<Lockable> lock;
  std::unique_ptr<TestWorker> worker;
  std::mutex mutex;
  std::condition_variable cv;
  bool gate = false;
  bool inHandle = false;
  std::vector<std::string> results;
};

TEST(RequestSchedulerThreadTest, WorksRequestsOffOnTheWorker) {
  TestWorkerFactory factory;
  ThreadedQueue q(factory);
  ASSERT_TRUE(q.worker->Start());
  ASSERT_TRUE(q.worker->WaitUntilIdle(60000));  // nothing to do: the worker sleeps
  const int stepsBefore = q.worker->steps;
  NamedRequest a("a", 50);
  ASSERT_TRUE(q.Submit(&a));
  ASSERT_TRUE(q.WaitForResults(1));
  EXPECT_EQ(q.results, Log({"a completed"}));
  ASSERT_TRUE(q.worker->WaitUntilIdle(60000));
  EXPECT_GE(q.worker->steps - stepsBefore, 50);
  NamedRequest b("b", 3);
  ASSERT_TRUE(q.Submit(&b));  // the sleeping worker is woken again
  ASSERT_TRUE(q.WaitForResults(2));
  EXPECT_EQ(q.results, Log({"a completed", "b completed"}));
}

TEST(RequestSchedulerThreadTest, AbortFromAnotherThreadWhileTheWorkerSteps) {
  TestWorkerFactory factory;
  ThreadedQueue q(factory);
  q.gate = true;
  ASSERT_TRUE(q.worker->Start());
  NamedRequest a("a", 1000);
  NamedRequest b("b", 2);
  ASSERT_TRUE(q.Submit(&a));
  {
    std::unique_lock<std::mutex> hold(q.mutex);
    ASSERT_TRUE(q.cv.wait_for(hold, std::chrono::seconds(60), [&] { return q.inHandle; }));
  }
  q.AbortActive();            // while a step of a runs
  ASSERT_TRUE(q.Submit(&b));  // waits behind the abort
  {
    std::lock_guard<std::mutex> hold(q.mutex);
    q.gate = false;
  }
  q.cv.notify_all();
  ASSERT_TRUE(q.WaitForResults(2));
  EXPECT_EQ(q.results, Log({"a aborted", "b completed"}));
  EXPECT_GT(a.stepsLeft, 900);  // a was not worked off after the abort
}

}  // namespace

// A worker that is about to be deleted: once SetWorker(nullptr) returned, no Wake of the
// scheduler may still be running on it.
TEST(RequestSchedulerThreadTest, SetWorkerReturnsOnlyAfterAWakeUnderWayEnded) {
  class BlockingWorker : public WorkerHandle {
   public:
    bool Start() override { return true; }
    bool Stop() override { return true; }
    void Pause() override {}
    void Wake() override {
      std::unique_lock<std::mutex> hold(mutex);
      inWake = true;
      cv.notify_all();
      cv.wait(hold, [&] { return release; });
      inWake = false;
    }
    void WaitForWake(unsigned int) override {}
    void SetPriority(int) override {}
    std::mutex mutex;
    std::condition_variable cv;
    bool inWake = false;
    bool release = false;
  };

  RecordingQueue q;
  auto worker = std::make_unique<BlockingWorker>();
  q.GetScheduler().SetWorker(worker.get());
  NamedRequest a("a");
  std::thread submitter([&] { q.Submit(&a); });  // wakes the worker after the activation call
  {
    std::unique_lock<std::mutex> hold(worker->mutex);
    ASSERT_TRUE(worker->cv.wait_for(hold, std::chrono::seconds(60), [&] { return worker->inWake; }));
  }
  std::atomic<bool> replaced{false};
  std::thread replacer([&] {
    q.GetScheduler().SetWorker(nullptr);
    replaced = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(replaced.load()) << "SetWorker returned while a Wake was still running";
  {
    std::lock_guard<std::mutex> hold(worker->mutex);
    worker->release = true;
  }
  worker->cv.notify_all();
  replacer.join();
  submitter.join();
  EXPECT_TRUE(replaced.load());
  EXPECT_FALSE(worker->inWake);
  worker.reset();  // safe now
  EXPECT_EQ(q.GetScheduler().GetWorker(), nullptr);
}
