// The traffic expiry timer of the navigation component on the test clock: when it ticks, what a
// tick removes, and that a tick without an engine or its expiry does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/EngineClockTimer.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/StandInComponents.h"
#include "engine/DateTime.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "navengine/NavEngine.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/SystemTime.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tests/support/TrafficSourceTestSupport.h"

namespace {

DateTime LocalNow(std::uint32_t secondsLater) {
  ce::SYSTEMTIME now{};
  ce::GetLocalTime(&now);
  DateTime time(now.wYear, static_cast<std::uint8_t>(now.wMonth), static_cast<std::uint8_t>(now.wDay),
                static_cast<std::uint8_t>(now.wHour), static_cast<std::uint8_t>(now.wMinute),
                static_cast<std::uint8_t>(now.wSecond));
  time.AddSeconds(secondsLater);
  return time;
}

class EngineClockTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A timer manager left by an earlier test in this process would run on the real clock.
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    ce::AddStorageCard(u"SD");
  }
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }

  // A message of a source the engine knows, valid until that many seconds from the local time.
  std::int32_t AddMessage(NavEngine* engine, std::uint32_t endsIn) {
    TrafficSourceManager* manager = engine->GetTrafficSourceManager();
    if (source_ == nullptr) {
      source_ = std::make_unique<TestSource>(32, 96, manager);
      manager->AddSource(source_.get());
    }
    messages_.push_back(MakePlainMessage(0));
    TrafficMessage* message = messages_.back().get();
    message->startTime = LocalNow(0);
    message->endTime = LocalNow(endsIn);
    manager->Lock();
    manager->BeginChanges();
    manager->AddMessage(message, source_.get());
    manager->Unlock();
    return message->id;
  }
  static bool Stored(NavEngine* engine, std::int32_t id) {
    GuidanceInfo* info = engine->GetGuidanceInfo();
    ScopedLock hold(info->lock);
    return engine->GetTrafficHub()->store.FindMessage(id) != nullptr;
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  std::unique_ptr<TestSource> source_;
  std::vector<std::unique_ptr<TrafficMessage>> messages_;
};

TEST_F(EngineClockTimerTest, TicksAMinuteAfterTheStartThenEveryMinuteRemovingWhatEnded) {
  NavAppObject application;
  StandInComponentFactory factory;
  AppCore core(factory);
  EngineNavigationComponent navigation;
  ASSERT_TRUE(navigation.Create(core));
  NavEngine* engine = navigation.GetEngineHost()->GetEngine();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->GetTrafficMessageExpiry(), nullptr);
  navigation.Start(core);

  const std::int32_t ended = AddMessage(engine, 0);
  // Ends 90 s after the start: past at the second tick (120 s), not at the first (60 s).
  const std::int32_t later = AddMessage(engine, 90);
  const std::int32_t valid = AddMessage(engine, 3600);
  ASSERT_TRUE(Stored(engine, ended));
  ASSERT_TRUE(ce::RunFor(EngineClockTimer::kIntervalMs - 1));
  EXPECT_TRUE(Stored(engine, ended)) << "no tick before one interval";
  ASSERT_TRUE(ce::RunFor(1));
  EXPECT_FALSE(Stored(engine, ended)) << "gone at the first tick";
  EXPECT_TRUE(Stored(engine, later));
  ASSERT_TRUE(ce::RunFor(EngineClockTimer::kIntervalMs - 1));
  EXPECT_TRUE(Stored(engine, later)) << "the next tick is a whole interval later";
  ASSERT_TRUE(ce::RunFor(1));
  EXPECT_FALSE(Stored(engine, later)) << "gone at the second tick";
  EXPECT_TRUE(Stored(engine, valid));
  EXPECT_EQ(source_->handedBack, (std::vector<std::int32_t>{ended, later}));

  engine->GetTrafficSourceManager()->RemoveSource(source_.get());
  navigation.Destroy(core);
  // Removed with the engine: the clock runs on and nothing ticks.
  ASSERT_TRUE(ce::RunFor(3 * EngineClockTimer::kIntervalMs));
}

TEST_F(EngineClockTimerTest, ATickWithoutEngineDoesNothing) {
  EngineClockTimer timer;
  EXPECT_EQ(timer.GetInterval(), 60000);
  EXPECT_TRUE(timer.IsPeriodic());
  timer.OnTimer();  // no engine handed in
  SUCCEED();
}

}  // namespace
