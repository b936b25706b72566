// The worker thread: steps, pause and resume handshakes, stop, wake and the pause request rule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Runnable.h"
#include "foundation/Thread.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

namespace {

// Counts what the thread calls; each step runs `step` (default: sleep until woken, 1 s at most).
class CountingBody : public Runnable {
 public:
  virtual ~CountingBody() = default;
  void Step(Thread* thread) override {
    ++steps;
    if (step) {
      step(thread);
    } else {
      thread->WaitForWake(1000);
    }
  }
  void OnThreadStart() override {
    ++starts;
    priorityAtStart = ce::GetThreadPriority(ce::GetCurrentThread());
    workerId = ce::GetCurrentThreadId();
  }
  void OnThreadExit() override { ++exits; }
  void OnPaused() override {
    ++paused;
    pausedOnWorker = ce::GetCurrentThreadId() == workerId;
  }
  void OnStopRequest() override { ++stopRequests; }
  void OnPauseRequest() override { ++pauseRequests; }
  void OnWake() override { ++wakes; }

  std::function<void(Thread*)> step;
  std::atomic<int> steps{0}, starts{0}, exits{0}, paused{0}, stopRequests{0}, pauseRequests{0}, wakes{0};
  std::atomic<int> priorityAtStart{-1};
  std::atomic<ce::DWORD> workerId{0};
  std::atomic<bool> pausedOnWorker{false};
};

bool WaitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 5000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

TEST(WorkerThread, PauseReturnsOnlyWhenParkedAndNoStepRunsUntilResume) {
  CountingBody body;
  Thread thread(&body);
  thread.SetPriority(ce::THREAD_PRIORITY_BELOW_NORMAL);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return body.steps > 0; }));
  EXPECT_EQ(body.priorityAtStart, ce::THREAD_PRIORITY_BELOW_NORMAL) << "priority set before Start applies";
  EXPECT_EQ(thread.GetThreadId(), body.workerId.load());
  thread.Pause();
  EXPECT_EQ(body.paused, 1) << "Pause returns after OnPaused ran";
  EXPECT_TRUE(body.pausedOnWorker);
  EXPECT_EQ(body.pauseRequests, 1);
  EXPECT_TRUE(thread.IsPaused());
  const int steps = body.steps;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(body.steps, steps);
  thread.Pause();  // already parked: returns at once
  EXPECT_EQ(body.pauseRequests, 1);
  thread.Resume();
  EXPECT_FALSE(thread.IsPaused());
  ASSERT_TRUE(WaitUntil([&] { return body.steps > steps; }));
  thread.Stop();
  EXPECT_EQ(body.exits, 1);
  EXPECT_EQ(body.stopRequests, 1);
  EXPECT_FALSE(thread.IsRunning());
}

TEST(WorkerThread, StopEndsAPausedThreadAndTheThreadCanStartAgain) {
  CountingBody body;
  Thread thread(&body);
  thread.Start();
  thread.Pause();
  thread.Stop();
  EXPECT_EQ(body.exits, 1);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return body.starts == 2; }));
  thread.Stop();
  EXPECT_EQ(body.exits, 2);
}

TEST(WorkerThread, StopAndPauseOfAThreadNeverStartedDoNothing) {
  CountingBody body;
  Thread thread(&body);
  thread.Stop();
  thread.Pause();
  EXPECT_EQ(body.stopRequests, 0);
  EXPECT_EQ(body.pauseRequests, 0);
  EXPECT_EQ(body.exits, 0);
}

// Two threads stop the worker at once: it is asked to stop once, its handles are closed once, and
// neither Stop returns before the worker has ended.
TEST(WorkerThread, TwoStopsAtOnceStopTheWorkerOnceAndBothWaitForIt) {
  struct StopHoldingBody : CountingBody {
    void OnStopRequest() override {
      CountingBody::OnStopRequest();
      // A second stopper that got past the running check arrives here meanwhile; the wait's
      // length only bounds the test when none does.
      std::unique_lock<std::mutex> lock(mutex);
      ++inStop;
      arrived.notify_all();
      arrived.wait_for(lock, std::chrono::milliseconds(200), [&] { return inStop >= 2; });
    }
    std::mutex mutex;
    std::condition_variable arrived;
    int inStop = 0;
  } body;
  Thread thread(&body);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return body.steps > 0; }));
  std::atomic<int> endedBeforeReturn{0};
  const auto stop = [&] {
    thread.Stop();
    if (body.exits == 1) ++endedBeforeReturn;
  };
  std::thread first(stop), second(stop);
  first.join();
  second.join();
  EXPECT_EQ(body.stopRequests, 1);
  EXPECT_EQ(body.exits, 1);
  EXPECT_EQ(endedBeforeReturn, 2);
  EXPECT_FALSE(thread.IsRunning());
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return body.starts == 2; }));
  thread.Stop();
  EXPECT_EQ(body.exits, 2);
}

// A step that stops its own thread cannot wait for the thread to end: the worker ends after that
// step, and the next Stop from another thread (at the latest the destructor's) joins it.
TEST(WorkerThread, AStopFromTheWorkersOwnStepEndsItAfterTheStep) {
  CountingBody body;
  body.step = [](Thread* self) { self->Stop(); };
  Thread thread(&body);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return body.exits == 1; }));
  EXPECT_EQ(body.steps, 1);
  EXPECT_EQ(body.stopRequests, 1);
  EXPECT_FALSE(thread.IsRunning());
  thread.Stop();
  EXPECT_EQ(body.stopRequests, 1) << "already asked to stop";
  body.step = nullptr;
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return body.starts == 2; }));
  thread.Stop();
  EXPECT_EQ(body.exits, 2);
}

TEST(WorkerThread, WakeCutsALongWaitShortWithoutTimePassing) {
  ce::TestClock clock;
  CountingBody body;
  body.step = [](Thread* t) { t->WaitForWake(3000); };
  Thread thread(&body);
  thread.Start();
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  EXPECT_EQ(body.steps, 1);
  thread.Wake();
  ASSERT_TRUE(WaitUntil([&] { return body.steps == 2; }));
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(body.steps, 2) << "the wake event was reset: the next wait sleeps again";
  EXPECT_EQ(body.wakes, 1);
  clock.Advance(3000);
  ASSERT_TRUE(WaitUntil([&] { return body.steps == 3; }));
  thread.Stop();
}

TEST(WorkerThread, AResumeDuringAStepWinsOverThePauseRequestedAfterIt) {
  struct Case {
    const char* name;
    bool resumeDuringStep;
    bool parks;
  };
  for (const Case c : {Case{"resume during the step: keeps running", true, false},
                       Case{"no resume: parks after the step", false, true}}) {
    SCOPED_TRACE(c.name);
    ce::HANDLE inStep = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
    ce::HANDLE go = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
    CountingBody body;
    body.step = [&](Thread* t) {
      if (body.steps == 1) {
        ce::SetEvent(inStep);
        ce::WaitForSingleObject(go, ce::INFINITE);
        t->RequestPause(true);  // the body has nothing more to do and wants to sleep
      } else {
        t->WaitForWake(1000);
      }
    };
    Thread thread(&body);
    thread.Start();
    ce::WaitForSingleObject(inStep, ce::INFINITE);
    if (c.resumeDuringStep) thread.Resume();  // new work arrived while the step ran
    ce::SetEvent(go);
    if (c.parks) {
      ASSERT_TRUE(WaitUntil([&] { return body.paused == 1; }));
      EXPECT_TRUE(thread.IsPaused());
      EXPECT_EQ(body.steps, 1);
      thread.Resume();
    }
    ASSERT_TRUE(WaitUntil([&] { return body.steps >= 2; }));
    EXPECT_EQ(body.paused, c.parks ? 1 : 0);
    thread.Stop();
    ce::CloseHandle(inStep);
    ce::CloseHandle(go);
  }
}

TEST(WorkerThread, PauseCalledInsideTheFirstStepDoesNotWaitForItself) {
  CountingBody body;
  body.step = [](Thread* t) { t->Pause(); };
  Thread thread(&body);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return body.paused == 1; }));
  EXPECT_EQ(body.steps, 1);
  thread.Stop();
  EXPECT_EQ(body.exits, 1);
}

// A Pause waits for the worker to park. A Resume that takes the request back before the worker
// parked (another thread's, or the worker's own when its step reopens what it serves) lets the
// worker go on: the waiting Pause must return then instead of waiting for a park that never comes.
TEST(WorkerThread, APauseTakenBackByAResumeBeforeTheWorkerParksReturns) {
  struct Case {
    const char* name;
    bool resumeOnWorker;
  };
  for (const Case c : {Case{"resumed from another thread", false}, Case{"paused and resumed by the step", true}}) {
    SCOPED_TRACE(c.name);
    ce::HANDLE inStep = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
    ce::HANDLE requested = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
    ce::HANDLE go = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
    struct Body : CountingBody {
      void OnPauseRequest() override {
        CountingBody::OnPauseRequest();
        ce::SetEvent(requested);
      }
      ce::HANDLE requested = nullptr;
    } body;
    body.requested = requested;
    body.step = [&](Thread* t) {
      if (body.steps == 1) {
        ce::SetEvent(inStep);
        ce::WaitForSingleObject(go, ce::INFINITE);
        if (c.resumeOnWorker) {
          t->Pause();  // on the worker: returns at once
          t->Resume();
        }
      } else {
        t->WaitForWake(1000);
      }
    };
    Thread thread(&body);
    thread.Start();
    ce::WaitForSingleObject(inStep, ce::INFINITE);
    auto paused = std::async(std::launch::async, [&] { thread.Pause(); });
    ce::WaitForSingleObject(requested, ce::INFINITE);  // the request is made; the step still runs
    if (!c.resumeOnWorker) thread.Resume();
    ce::SetEvent(go);
    const bool returned = paused.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "Pause still waits for a park that was taken back";
    if (!returned) thread.Pause();  // parks the worker, which lets the waiting call go
    paused.wait();
    if (returned) {
      EXPECT_FALSE(thread.IsPaused());
      EXPECT_TRUE(WaitUntil([&] { return body.steps >= 2; })) << "the worker goes on";
      EXPECT_EQ(body.paused, 0);
    }
    thread.Stop();
    for (ce::HANDLE h : {inStep, requested, go}) ce::CloseHandle(h);
  }
}

// Pauses and resumes from several threads at once while the worker also pauses itself now and then:
// no Pause may wait for ever, and the thread still pauses and resumes afterwards.
TEST(WorkerThread, PausesAndResumesFromSeveralThreadsNeverWaitForEver) {
  // On the heap: when a call hangs, the thread cannot be stopped safely and is left behind.
  auto* body = new CountingBody;
  body->step = [body](Thread* t) {
    if (body->steps % 8 == 0) t->Pause();  // on the worker: parks after this step
    t->WaitForWake(1);
  };
  auto* thread = new Thread(body);
  thread->Start();
  std::atomic<int> done{0};
  std::vector<std::thread> callers;
  for (int k = 0; k < 3; ++k) {
    callers.emplace_back([thread, &done, k] {
      for (int i = 0; i < 2000; ++i) {
        thread->Pause();
        if ((i + k) % 2 == 0) thread->Resume();
      }
      ++done;
    });
  }
  bool finished = false;
  for (int i = 0; i < 30000 && !finished; ++i) {
    finished = done == 3;
    if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!finished) {
    for (std::thread& caller : callers) caller.detach();
    FAIL() << "a Pause waits for ever";
  }
  for (std::thread& caller : callers) caller.join();
  thread->Pause();
  EXPECT_TRUE(thread->IsPaused());
  EXPECT_GT(body->paused, 0);
  const int steps = body->steps;
  thread->Resume();
  EXPECT_TRUE(WaitUntil([&] { return body->steps > steps; }));
  thread->Stop();
  delete thread;
  delete body;
}
