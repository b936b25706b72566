// The screens' test writer of the guidance snapshot: each write is one update on the writer's
// thread, flagged as the engine flags its writes, and readers on other threads that hold the lock
// see whole writes. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/Observer.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "support/SnapshotTestSupport.h"
#include "support/SnapshotWriter.h"

namespace {

class ThreadRecordingListener : public RecordingListener {
 public:
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
    threads.push_back(std::this_thread::get_id());
    RecordingListener::Update(source, changes);
  }
  std::vector<std::thread::id> threads;
};

}  // namespace

TEST(SnapshotWriter, EachWriteIsOneUpdateOnTheWriterThreadFlaggedForWhatChanged) {
  GuidanceInfo info;
  ThreadRecordingListener listener;
  info.AddListener(&listener);
  SnapshotWriter writer(info);

  SnapshotValues v;
  writer.Write(v);
  v.manoeuvreDistance = 420;
  v.manoeuvreDistanceValid = 1;
  v.currentStreetName = "Lindenring";
  v.statuses = {{5, 1, 5, 30}};
  writer.Write(v);
  v.statuses.clear();
  writer.Write(v);  // the same values again

  ASSERT_EQ(listener.received.size(), 3u);
  for (std::thread::id id : listener.threads) EXPECT_EQ(id, writer.WorkerId());
  EXPECT_EQ(listener.received[0].CountSetFlags(), 0) << listener.received[0];
  EXPECT_EQ(listener.received[0].selectedStatusSlot, GuidanceChangeSet::kNoStatusSlot);

  GuidanceChangeSet expected;
  expected.manoeuvreDistanceChanged = 1;
  expected.currentStreetNameChanged = 1;
  expected.statusChanged = 1;
  expected.selectedStatusSlot = 5;
  EXPECT_EQ(listener.received[1], expected) << listener.received[1];
  EXPECT_EQ(listener.received[2].CountSetFlags(), 0) << listener.received[2];

  ScopedLock hold(info.lock);
  EXPECT_EQ(info.GetRouteRequestStatus(5)->progress, 30);
  info.RemoveListener(&listener);
}

TEST(SnapshotWriter, ReadersOnOtherThreadsSeeWholeWrites) {
  constexpr int kWrites = 400;
  GuidanceInfo info;
  SnapshotWriter writer(info);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::atomic<int> readersReading{0};

  auto reader = [&] {
    bool firstRead = true;
    while (!done.load()) {
      ScopedLock hold(info.lock);
      const std::int32_t index = screen_readings::GetDistanceToManoeuvre(info).metres;
      const std::string street = screen_readings::GetCurrentStreetText(info);
      const std::uint8_t progress = screen_readings::GetCalculationProgress(info, 2);
      if (index >= 0 && (info.manoeuvreIndex != index || street != std::to_string(index) || progress != index % 100)) {
        ++torn;
      }
      ++reads;
      if (firstRead) ++readersReading;
      firstRead = false;
    }
  };
  std::thread first(reader);
  std::thread second(reader);
  // The writes begin once both readers read: a busy machine may start them only after the last
  // write otherwise, and then no read would have met a write.
  while (readersReading.load() < 2) std::this_thread::yield();
  for (int k = 0; k < kWrites; ++k) {
    SnapshotValues v;
    v.manoeuvreDistance = k;
    v.manoeuvreDistanceValid = 1;
    v.manoeuvreIndex = k;
    v.currentStreetName = std::to_string(k);
    v.legs.resize(static_cast<std::size_t>(1 + k % 3));
    v.statuses = {{2, 1, 5, static_cast<std::uint8_t>(k % 100)}};
    writer.Post(v);
  }
  writer.WaitIdle();
  done = true;
  first.join();
  second.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  ScopedLock hold(info.lock);
  EXPECT_EQ(info.manoeuvreIndex, kWrites - 1);
  EXPECT_EQ(info.GetLegItemCount(), 1 + (kWrites - 1) % 3);
}
