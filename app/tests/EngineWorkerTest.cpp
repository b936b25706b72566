#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/EngineWorker.h"
#include "foundation/Thread.h"

namespace {

using namespace std::chrono_literals;

// Steps while it has work; can hold a step at a gate so a test acts while the step runs.
class CountingTask : public WorkerTask {
 public:
  bool Step() override {
    std::unique_lock<std::mutex> hold(mutex);
    ++steps;
    inStep = true;
    cv.notify_all();
    cv.wait(hold, [&] { return !gate; });
    inStep = false;
    if (work > 0) --work;
    return work > 0;
  }
  bool WaitFor(const std::function<bool()>& condition) {
    std::unique_lock<std::mutex> hold(mutex);
    return cv.wait_for(hold, 60s, condition);  // a minute: a guard against a hang, not a measure
  }
  void Open() {
    std::lock_guard<std::mutex> hold(mutex);
    gate = false;
    cv.notify_all();
  }
  std::mutex mutex;
  std::condition_variable cv;
  int steps = 0;
  int work = 0;
  bool gate = false;
  bool inStep = false;
};

int StepsAfterSettling(CountingTask& task) {
  std::this_thread::sleep_for(50ms);
  std::lock_guard<std::mutex> hold(task.mutex);
  return task.steps;
}

TEST(EngineWorkerTest, SleepsWhenTheStepAnswersFalseAndRunsAgainOnWake) {
  CountingTask task;
  task.work = 3;
  WorkerFactoryAdapter factory;
  std::unique_ptr<WorkerHandle> worker(factory.CreateWorker(&task));
  ASSERT_TRUE(worker->Start());
  ASSERT_TRUE(task.WaitFor([&] { return task.steps >= 3; }));
  const int settled = StepsAfterSettling(task);
  EXPECT_EQ(settled, 3);  // the third step answered false: the worker sleeps
  EXPECT_EQ(StepsAfterSettling(task), settled);

  {
    std::lock_guard<std::mutex> hold(task.mutex);
    task.work = 2;
  }
  worker->Wake();
  ASSERT_TRUE(task.WaitFor([&] { return task.steps >= settled + 2; }));
  EXPECT_EQ(StepsAfterSettling(task), settled + 2);
  EXPECT_TRUE(worker->Stop());
}

TEST(EngineWorkerTest, AWakeDuringAStepIsNotLost) {
  CountingTask task;
  task.gate = true;
  WorkerFactoryAdapter factory;
  std::unique_ptr<WorkerHandle> worker(factory.CreateWorker(&task));
  ASSERT_TRUE(worker->Start());
  ASSERT_TRUE(task.WaitFor([&] { return task.inStep; }));
  worker->Wake();  // arrives while the step runs; the step will answer false
  {
    std::lock_guard<std::mutex> hold(task.mutex);
    task.gate = false;
  }
  task.cv.notify_all();
  // The step answered false, but the wake came after it began: the worker steps once more.
  ASSERT_TRUE(task.WaitFor([&] { return task.steps >= 2; }));
  EXPECT_EQ(StepsAfterSettling(task), 2);
  EXPECT_TRUE(worker->Stop());
}

TEST(EngineWorkerTest, PauseFromTheStepAndStopWhilePaused) {
  class PausingTask : public WorkerTask {
   public:
    bool Step() override {
      ++steps;
      handle->Pause();  // the engine's components ask for a pause from inside a step
      return true;
    }
    WorkerHandle* handle = nullptr;
    std::atomic<int> steps{0};
  } task;
  EngineWorker worker(&task);
  task.handle = &worker;
  ASSERT_TRUE(worker.Start());
  for (int i = 0; i < 60000 && task.steps == 0; ++i) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(task.steps, 1);
  worker.Wake();
  for (int i = 0; i < 60000 && task.steps < 2; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(task.steps, 2);
  EXPECT_TRUE(worker.Stop());  // ends a paused worker
  EXPECT_TRUE(worker.Stop());
}

TEST(EngineWorkerTest, PriorityLevels) {
  struct Case {
    int level;
    int priority;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {8, 4}, {9, 5}, {11, 5}, {12, 3}, {15, 7}, {-1, 3}};
  CountingTask task;
  EngineWorker worker(&task);
  ASSERT_NE(worker.GetThread(), nullptr);
  EXPECT_EQ(worker.GetLevel(), 8);  // a new worker starts at level 8
  EXPECT_EQ(worker.GetThread()->GetPriority(), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    worker.SetPriority(c.level);
    EXPECT_EQ(worker.GetThread()->GetPriority(), c.priority);
  }
}

}  // namespace
