// One writer thread with nested update brackets, reader threads that hold the snapshot lock while
// they read, and a thread that joins and leaves the listeners, as screens do while the engine
// writes. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "support/SnapshotTestSupport.h"

namespace {

// A writer thread runs kUpdates nested updates under the snapshot lock, while three readers take
// the same lock and a fourth thread adds and removes a listener without taking it. Every update
// writes its number i to manoeuvreIndex in the outer bracket and to currentSegmentIndex in the
// inner one, so unequal values betray a half-written snapshot. After all threads have joined, the
// change sets recorded by the two lasting listeners are compared, update by update, with
// ExpectedChanges, which must mirror the writer's conditions.
constexpr int kUpdates = 2000;

// The flags the writer sets in update i, across both brackets.
GuidanceChangeSet ExpectedChanges(int i) {
  GuidanceChangeSet expected;
  expected.manoeuvreIndexChanged = 1;
  expected.routePositionChanged = 1;
  expected.legsChanged = 1;
  expected.currentSegmentIndexChanged = 1;
  // The two street names alternate between even updates (i = 0, 2, 4), so the text differs each
  // time and the setter raises its flag each time.
  if (i % 2 == 0) expected.currentStreetNameChanged = 1;
  if (i % 3 == 0) expected.noticeChanged = 1;
  if (i % 4 == 0) {
    // Since i is a multiple of 4 here, only slots 0 and 4 occur.
    expected.selectedStatusSlot = i % 8;
    expected.statusChanged = 1;
  }
  return expected;
}

// Checks, inside every notification, that the snapshot is complete: both brackets' writes are in.
class CheckingListener : public RecordingListener {
 public:
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
    // The source is null in the farewell call when the snapshot is destroyed, so it must be
    // checked before reading.
    if (source != nullptr && source->manoeuvreIndex != source->currentSegmentIndex) ++torn;
    RecordingListener::Update(source, changes);
  }
  int torn = 0;
};

class CountingListener : public Observer {
 public:
  void Update(GuidanceInfo*, GuidanceChangeSet*) override { calls.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<int> calls{0};
};

}  // namespace

TEST(GuidanceInfoThreads, EachListenerHearsEveryOutermostUpdateOnceWithTheUnionOfItsFlags) {
  RecursiveTestLock lock;
  GuidanceInfo info;
  info.lock = &lock;
  info.manoeuvreIndex = info.currentSegmentIndex;  // readers may come before the first update
  info.SetLegItemAt(0, new GuidanceLegItem());
  info.SetLegItemAt(1, new GuidanceLegItem());
  CheckingListener first;
  CheckingListener second;
  info.AddListener(&first);
  info.AddListener(&second);
  GuidanceNotice notices[2];
  notices[1].SetKind(5);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < kUpdates; ++i) {
      // Held from before the outer open until after the outer close; a reader that gets the lock
      // therefore finds both indices equal.
      ScopedLock hold(&lock);
      info.BeginUpdate();
      info.manoeuvreIndex = i;
      info.changes.manoeuvreIndexChanged = 1;
      info.changes.routePositionChanged = 1;
      info.changes.legsChanged = 1;
      if (i % 2 == 0) info.SetCurrentStreetText(i % 4 == 0 ? "Friedrich-Engels-Ring" : "Neustrelitzer Strasse");
      info.BeginUpdate();  // a rule's nested bracket
      info.currentSegmentIndex = i;
      info.changes.currentSegmentIndexChanged = 1;
      // Forced, so that the flag is raised every third update whatever the notice compares to.
      if (i % 3 == 0) info.SetNotice(&notices[(i / 3) % 2], 1);
      if (i % 4 == 0) info.SelectRouteRequestStatus(i % 8, 1, 0)->progress = static_cast<std::uint8_t>(i % 100);
      info.EndUpdate();
      // Written between the inner and the outer close, where the bracket is still open and nobody
      // has been notified.
      info.GetLegItemAt(i % 2)->distance = i;
      info.EndUpdate();
    }
    done = true;
  });

  std::vector<std::thread> readers;
  std::atomic<int> inconsistent{0};
  std::atomic<long> reads{0};
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&, r] {
      while (!done) {
        ScopedLock hold(&lock);
        if (info.manoeuvreIndex != info.currentSegmentIndex) ++inconsistent;
        const char* name = info.currentStreetName;
        if (name[0] != '\0' && name[0] != 'F' && name[0] != 'N') ++inconsistent;
        (void)info.GetTotalRemainingDistance();
        (void)info.GetRouteRequestStatus((r + static_cast<int>(reads.load())) % 8)->progress;
        (void)info.GetNotice();
        reads.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  CountingListener transient;
  std::thread joiner([&] {
    while (!done) {
      info.AddListener(&transient);
      std::this_thread::yield();
      info.RemoveListener(&transient);
    }
  });

  writer.join();
  for (std::thread& reader : readers) reader.join();
  joiner.join();

  EXPECT_EQ(inconsistent.load(), 0);
  for (CheckingListener* listener : {&first, &second}) {
    EXPECT_EQ(listener->torn, 0);
    ASSERT_EQ(listener->received.size(), static_cast<std::size_t>(kUpdates));
    for (int i = 0; i < kUpdates; ++i) {
      if (listener->received[static_cast<std::size_t>(i)] != ExpectedChanges(i)) {
        ADD_FAILURE() << "update " << i << ": " << listener->received[static_cast<std::size_t>(i)] << " expected "
                      << ExpectedChanges(i);
        break;
      }
    }
  }
  // Only an upper bound holds: this listener misses the updates that end while it is removed, but
  // must not hear one twice.
  EXPECT_LE(transient.calls.load(), kUpdates);
  EXPECT_EQ(info.GetUpdateDepth(), 0);
  info.RemoveListener(&first);
  info.RemoveListener(&second);
}
