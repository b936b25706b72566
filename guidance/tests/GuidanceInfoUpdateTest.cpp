// The snapshot's update brackets and listener protocol on one thread.
#include <gtest/gtest.h>

#include <memory>

#include "guidance/GuidanceInfo.h"
#include "traffic/model/TrafficChangeSet.h"
#include "support/SnapshotTestSupport.h"

namespace {

class GuidanceInfoUpdateTest : public ::testing::Test {
 protected:
  GuidanceInfoUpdateTest() {
    info.lock = &lock;
    info.AddListener(&first);
    info.AddListener(&second);
  }
  ~GuidanceInfoUpdateTest() override {
    info.RemoveListener(&first);
    info.RemoveListener(&second);
  }

  RecursiveTestLock lock;
  GuidanceInfo info;
  RecordingListener first;
  RecordingListener second;
};

}  // namespace

TEST_F(GuidanceInfoUpdateTest, NestedBracketsNotifyOnceWithTheFlagsOfBoth) {
  info.BeginUpdate();
  info.changes.manoeuvreExitChanged = 1;
  info.BeginUpdate();
  info.changes.manoeuvreFamilyChanged = 1;
  info.changes.manoeuvreArmsChanged = 1;
  info.EndUpdate();
  EXPECT_TRUE(first.received.empty()) << "the inner close must not notify";
  info.changes.followingExitChanged = 1;
  info.EndUpdate();

  GuidanceChangeSet expected;
  expected.manoeuvreExitChanged = 1;
  expected.manoeuvreFamilyChanged = 1;
  expected.manoeuvreArmsChanged = 1;
  expected.followingExitChanged = 1;
  for (RecordingListener* listener : {&first, &second}) {
    ASSERT_EQ(listener->received.size(), 1u);
    EXPECT_EQ(listener->received[0], expected);
    EXPECT_EQ(listener->lastSource, &info);
  }
  // Cleared after the round, including the exit, family and arm flags of both manoeuvres.
  EXPECT_EQ(info.changes, GuidanceChangeSet());
  EXPECT_EQ(info.changes.selectedStatusSlot, 255);
  EXPECT_EQ(info.GetUpdateDepth(), 0);
}

TEST_F(GuidanceInfoUpdateTest, OuterOpenClearsFlagsLeftFromOutsideABracket) {
  info.changes.remainingTimeChanged = 1;  // a stray write between updates
  info.BeginUpdate();
  info.changes.remainingDistanceChanged = 1;
  info.EndUpdate();
  ASSERT_EQ(first.received.size(), 1u);
  EXPECT_EQ(first.received[0].remainingTimeChanged, 0);
  EXPECT_EQ(first.received[0].remainingDistanceChanged, 1);
}

TEST_F(GuidanceInfoUpdateTest, ALegChangeAloneReachesListenersAsLegsChanged) {
  auto* leg = new GuidanceLegItem();
  info.SetLegItemAt(1, leg);
  info.BeginUpdate();
  leg->changed = 1;
  info.EndUpdate();
  ASSERT_EQ(first.received.size(), 1u);
  EXPECT_EQ(first.received[0].legsChanged, 1);
  EXPECT_EQ(first.received[0].CountSetFlags(), 1);
  EXPECT_EQ(leg->changed, 0) << "the leg's byte is cleared with the change set";
  EXPECT_EQ(info.GetLegItemAt(0), nullptr) << "the list grew with an empty slot";
}

TEST_F(GuidanceInfoUpdateTest, CloseWithoutOpenNotifiesAtOnceAndKeepsTheDepthAtZero) {
  info.changes.followStateChanged = 1;
  info.EndUpdate();
  ASSERT_EQ(first.received.size(), 1u);
  EXPECT_EQ(first.received[0].followStateChanged, 1);
  EXPECT_EQ(info.GetUpdateDepth(), 0);

  // The next bracket behaves normally: one nesting, one notification at its outer close.
  info.BeginUpdate();
  info.BeginUpdate();
  info.changes.approachChanged = 1;
  info.EndUpdate();
  EXPECT_EQ(first.received.size(), 1u);
  info.EndUpdate();
  ASSERT_EQ(first.received.size(), 2u);
  EXPECT_EQ(first.received[1].approachChanged, 1);
}

TEST_F(GuidanceInfoUpdateTest, TrafficStoreAndItsValueArriveInOneNotification) {
  alignas(8) char storage[8];  // the snapshot only keeps the store's pointer
  auto* store = reinterpret_cast<TrafficMessageStore*>(storage);
  info.SetTrafficStore(store, 7);
  ASSERT_EQ(first.received.size(), 1u);
  EXPECT_EQ(first.received[0].trafficStoreValue, 7);
  EXPECT_EQ(info.trafficStore, store);
  EXPECT_EQ(info.changes.trafficStoreValue, 0);

  // Inside a writer's bracket it joins that bracket's notification.
  info.BeginUpdate();
  info.changes.noticeChanged = 1;
  info.SetTrafficStore(nullptr, 1);
  EXPECT_EQ(first.received.size(), 1u);
  info.EndUpdate();
  ASSERT_EQ(first.received.size(), 2u);
  EXPECT_EQ(first.received[1].trafficStoreValue, 1);
  EXPECT_EQ(first.received[1].noticeChanged, 1);
}

// The traffic batches of one update reach the listeners as one merged copy: the batches' own change
// sets may be gone by then, and the next update starts without any.
TEST_F(GuidanceInfoUpdateTest, TrafficBatchesOfOneUpdateArriveAsOneMergedCopy) {
  info.BeginUpdate();
  {
    TrafficChangeSet batch;
    batch.changed = 1;
    batch.ids.Add(4);
    info.SetTrafficStore(nullptr, 1, &batch);
  }
  {
    TrafficChangeSet batch;
    batch.nextRelevantRemoved = 1;
    batch.removedCount = 2;
    batch.ids.Add(9);
    info.SetTrafficStore(nullptr, 1, &batch);
  }
  info.EndUpdate();
  ASSERT_EQ(first.received.size(), 1u);
  const TrafficChangeSet* merged = first.received[0].trafficChanges.get();
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->ids.GetSize(), 2);
  EXPECT_EQ(merged->ids[0], 4);
  EXPECT_EQ(merged->ids[1], 9);
  EXPECT_EQ(merged->changed, 1);
  EXPECT_EQ(merged->nextRelevantRemoved, 1);
  EXPECT_EQ(merged->removedCount, 2);
  EXPECT_EQ(info.changes.trafficChanges, nullptr);

  // A delivery without a change set hands none on.
  info.SetTrafficStore(nullptr, 1);
  ASSERT_EQ(first.received.size(), 2u);
  EXPECT_EQ(first.received[1].trafficChanges, nullptr);
  EXPECT_EQ(first.received[0].trafficChanges->ids.GetSize(), 2) << "a copy kept by a listener stays as it was";
}

TEST_F(GuidanceInfoUpdateTest, ListenersMayRemoveThemselvesOrOthersDuringTheRound) {
  RecordingListener third;
  info.AddListener(&third);
  // first removes itself and the not yet called second; third is still called.
  first.onUpdate = [&](GuidanceInfo*, GuidanceChangeSet*) {
    info.RemoveListener(&first);
    info.RemoveListener(&second);
  };
  info.BeginUpdate();
  info.EndUpdate();
  EXPECT_EQ(first.received.size(), 1u);
  EXPECT_EQ(second.received.size(), 0u);
  EXPECT_EQ(third.received.size(), 1u);

  info.BeginUpdate();
  info.EndUpdate();
  EXPECT_EQ(first.received.size(), 1u);
  EXPECT_EQ(third.received.size(), 2u);
  info.RemoveListener(&third);
}

TEST_F(GuidanceInfoUpdateTest, ListenerAddedTwiceIsCalledTwiceAndRemovedOnceAtATime) {
  info.AddListener(&first);
  info.BeginUpdate();
  info.EndUpdate();
  EXPECT_EQ(first.received.size(), 2u);
  info.RemoveListener(&first);
  info.BeginUpdate();
  info.EndUpdate();
  EXPECT_EQ(first.received.size(), 3u);
  info.RemoveListener(&second);
  info.RemoveListener(&second);  // absent: nothing
}

TEST_F(GuidanceInfoUpdateTest, ABracketOpenedByAListenerJoinsTheRunningRound) {
  // A listener that writes (a notice rule posting during the notification) must not take the
  // flags from the listeners after it, nor start a second round inside the first.
  first.onUpdate = [&](GuidanceInfo* source, GuidanceChangeSet* changes) {
    if (source == nullptr || changes->manoeuvreIndexChanged == 0) return;
    info.BeginUpdate();
    info.changes.noticeChanged = 1;
    info.EndUpdate();
  };
  info.BeginUpdate();
  info.changes.manoeuvreIndexChanged = 1;
  info.EndUpdate();
  ASSERT_EQ(first.received.size(), 1u);
  ASSERT_EQ(second.received.size(), 1u);
  EXPECT_EQ(second.received[0].manoeuvreIndexChanged, 1);
  EXPECT_EQ(second.received[0].noticeChanged, 1);
  EXPECT_EQ(info.GetUpdateDepth(), 0);
  EXPECT_EQ(info.changes, GuidanceChangeSet());
}

TEST(GuidanceInfoLifetime, DestructionSaysGoodbyeToEveryListenerOnce) {
  RecursiveTestLock lock;
  RecordingListener a;
  RecordingListener b;
  {
    GuidanceInfo info;
    info.lock = &lock;
    info.AddListener(&a);
    info.AddListener(&b);
    a.onUpdate = [&](GuidanceInfo*, GuidanceChangeSet*) { info.RemoveListener(&a); };
  }
  for (RecordingListener* listener : {&a, &b}) {
    EXPECT_EQ(listener->farewells, 1);
    EXPECT_EQ(listener->lastSource, nullptr);
    EXPECT_TRUE(listener->received.empty());
  }
}
