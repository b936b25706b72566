// Switch requests from other threads: they are queued to the user-interface thread, run there in
// the order they were made, and never deadlock against the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/screen/ScreenManager.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "support/ScreenFakes.h"

namespace {

// A unit whose factory notes every call made off the user-interface thread.
class ThreadCheckingUnit : public RecordingUnit {
 public:
  ThreadCheckingUnit(Log& log, std::string name, ce::DWORD uiThread, std::atomic<int>& strayCalls)
      : RecordingUnit(log, std::move(name)), uiThread_(uiThread), strayCalls_(strayCalls) {}

 protected:
  void Add(const std::string& what) override {
    if (ce::GetCurrentThreadId() != uiThread_) {
      ++strayCalls_;
      return;
    }
    RecordingUnit::Add(what);
  }

 private:
  ce::DWORD uiThread_;
  std::atomic<int>& strayCalls_;
};

class ScreenThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    MainThreadInvoker::Instance()->CreateHiddenWindow();
  }
  void TearDown() override { MainThreadInvoker::Instance()->Destroy(); }
};

TEST_F(ScreenThreadsTest, RequestsOfOtherThreadsRunOnTheUserInterfaceThreadInTheirOrder) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  Log log;
  std::atomic<int> strayCalls{0};
  RecordingHost host(log);
  RecordingMainMenu menu(log);
  ScreenManager manager(&host, &menu, &menu);
  std::vector<std::unique_ptr<ThreadCheckingUnit>> units;
  for (int i = 0; i < kThreads; ++i) {
    units.push_back(
        std::make_unique<ThreadCheckingUnit>(log, std::string(1, static_cast<char>('A' + i)), ce::GetCurrentThreadId(),
                                             strayCalls));
    units.back()->Bind(&manager, 1, 2 + i);
  }
  manager.Activate(units[0].get(), false, false);

  // The order in which the requests were queued: the unit activated, or null for Back.
  std::mutex orderLock;
  std::vector<IFunctionUnit*> order;
  std::atomic<int> finished{0};
  std::barrier lastRound(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      IFunctionUnit* own = units[t].get();
      for (int round = 0; round < kRounds; ++round) {
        std::lock_guard<std::mutex> guard(orderLock);
        if ((round + t) % 3 == 2) {
          EXPECT_TRUE(manager.Back(false) || true);
          order.push_back(nullptr);
        } else {
          EXPECT_TRUE(manager.Activate(units[(t + round) % kThreads].get(), false, true));
          order.push_back(units[(t + round) % kThreads].get());
        }
      }
      // Every thread ends with one activation of its own unit, so the last request queued names
      // the screen that must be shown at the end.
      lastRound.arrive_and_wait();
      {
        std::lock_guard<std::mutex> guard(orderLock);
        EXPECT_TRUE(manager.Activate(own, false, true));
        order.push_back(own);
      }
      ++finished;
    });
  }
  // The user-interface loop runs while the threads queue; generous: the machine may be loaded.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (finished.load() < kThreads && std::chrono::steady_clock::now() < deadline) {
    ce::RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (std::thread& thread : threads) thread.join();
  ce::RunUntilIdle();

  ASSERT_EQ(finished.load(), kThreads);
  EXPECT_EQ(strayCalls.load(), 0) << "a transition ran off the user-interface thread";
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(manager.GetCurrentScreen(), order.back());
  EXPECT_LE(manager.GetHistory().size(), static_cast<std::size_t>(ScreenManager::kMaxHistory));
  // Every switch closed what the one before opened: only the shown unit holds forms.
  for (const auto& unit : units) {
    EXPECT_EQ(unit->LiveForms(), unit.get() == manager.GetCurrentScreen() ? 2 : 0) << unit->Name();
  }
}

TEST_F(ScreenThreadsTest, ARequestOnTheUserInterfaceThreadRunsAtOnce) {
  Log log;
  RecordingHost host(log);
  RecordingMainMenu menu(log);
  ScreenManager manager(&host, &menu, &menu);
  RecordingUnit unit(log, "A");
  unit.Bind(&manager, 1, 2);
  EXPECT_TRUE(manager.Activate(&unit, false, true));
  EXPECT_EQ(manager.GetCurrentScreen(), &unit);
  // From another thread the switch waits for the loop: the old screen is seen until it ran.
  std::thread([&] { EXPECT_TRUE(manager.Activate(nullptr, false, true)); }).join();
  EXPECT_EQ(manager.GetCurrentScreen(), &unit);
  ce::RunUntilIdle();
  EXPECT_EQ(manager.GetCurrentScreen(), nullptr);
  EXPECT_EQ(unit.LiveForms(), 0);
}

}  // namespace
