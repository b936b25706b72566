/*
 * Exercises the hub that passes its message store and a change set to attached listeners.
 * Attaching empties the store and turns delivery on. Detaching turns it off, so the listeners that
 * remain are still called, but with a null store and a change set marked unavailable. A batch
 * holds the store's lock while it resets the change set, edits the store and notifies, and
 * recording listeners keep what each call showed them. The last test covers the rectangle around a
 * map point, whose size in map units grows with latitude.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/ScopedLock.h"
#include "support/TrafficSourceTestSupport.h"
#include "support/TrafficTestSupport.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/sources/MakeRectAroundPoint.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficStoreListener.h"

namespace {

// Delivery is off on a fresh hub, yet the change set is not marked unavailable, because no
// listener is there to be told. With one listener left and delivery off, the same call does set
// the mark.
TEST(TrafficInfoHubTest, DeliveringWithoutListenersDoesNothing) {
  TrafficInfoHub hub;
  TrafficChangeSet changes;
  hub.NotifyListeners(&changes);
  EXPECT_EQ(changes.storeUnavailable, 0);
  EXPECT_EQ(hub.deliveryEnabled, 0);
}

TEST(TrafficInfoHubTest, AttachClearsTheStoreAndEnablesDelivery) {
  TrafficInfoHub hub;
  EXPECT_EQ(hub.store.messages.GetHashTableSize(), 17u);
  RecordingListener snapshot;
  EXPECT_FALSE(hub.Attach(nullptr));
  EXPECT_TRUE(hub.Attach(&snapshot));
  EXPECT_EQ(hub.deliveryEnabled, 1);
  EXPECT_EQ(hub.store.messages.GetHashTableSize(), 601u);
  TrafficChangeSet changes;
  hub.NotifyListeners(&changes);
  ASSERT_EQ(snapshot.deliveries.size(), 1u);
  EXPECT_EQ(snapshot.deliveries[0].store, &hub.store);
  EXPECT_EQ(changes.storeUnavailable, 0);
}

// A source's batch as the source manager runs it: under the store's lock, changes recorded in one
// change set, then delivered; the listener re-enters the lock.
TEST(TrafficInfoHubTest, ListenersReceiveTheChangeSetsOfAddingAndRemoving) {
  TrafficTestLock lock;
  TrafficInfoHub hub;
  // The listener gets the same lock as the store and takes it again inside each delivery, so the
  // lock has to allow a second entry by the thread that already holds it.
  RecordingListener snapshot(&lock);
  hub.Attach(&snapshot);
  hub.store.SetLockable(&lock);
  EXPECT_EQ(hub.store.GetLockable(), &lock);

  auto a = MakeDetailMessage(1);
  auto b = MakePlainMessage(2);
  TrafficChangeSet changes;
  {
    ScopedLock hold(hub.store.GetLockable());
    // One change set serves both batches. Without the reset, the second delivery would still carry
    // ids 1 and 2 from the first.
    changes.Reset();
    hub.store.AddMessage(a.get(), changes);
    hub.store.AddMessage(b.get(), changes);
    hub.NotifyListeners(&changes);
  }
  {
    ScopedLock hold(hub.store.GetLockable());
    changes.Reset();
    hub.store.RemoveMessage(1, changes);
    hub.NotifyListeners(&changes);
  }
  ASSERT_EQ(snapshot.deliveries.size(), 2u);
  EXPECT_EQ(snapshot.deliveries[0].ids, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(snapshot.deliveries[0].messageCount, 2);
  EXPECT_EQ(snapshot.deliveries[0].removedCount, 0);
  // A removal shows up in the count and not in the id list, so a listener cannot learn from the
  // ids which message went.
  EXPECT_TRUE(snapshot.deliveries[1].ids.empty());
  EXPECT_EQ(snapshot.deliveries[1].removedCount, 1);
  EXPECT_EQ(snapshot.deliveries[1].messageCount, 1);
  EXPECT_EQ(snapshot.deliveries[1].changed, 1);
  EXPECT_EQ(lock.locks.load(), 4) << "two batches, each re-entered by the listener";
}

TEST(TrafficInfoHubTest, AfterDetachTheRemainingListenersGetNoStore) {
  TrafficInfoHub hub;
  RecordingListener snapshot;
  RecordingListener other;
  hub.Attach(&snapshot);
  hub.Attach(&other);
  hub.Detach(&snapshot);
  EXPECT_EQ(hub.deliveryEnabled, 0);
  // Detaching one listener switches delivery off for the whole hub, although another is still in
  // the list. Attaching any listener switches it on again.
  EXPECT_EQ(hub.listeners.GetCount(), 1);

  TrafficChangeSet changes;
  hub.NotifyListeners(&changes);
  EXPECT_TRUE(snapshot.deliveries.empty());
  ASSERT_EQ(other.deliveries.size(), 1u);
  EXPECT_EQ(other.deliveries[0].store, nullptr);
  EXPECT_EQ(other.deliveries[0].storeUnavailable, 1);
  EXPECT_EQ(changes.storeUnavailable, 1);
}

TEST(TrafficInfoHubTest, AttachingTwiceDeliversTwiceAndDetachRemovesBoth) {
  TrafficInfoHub hub;
  RecordingListener snapshot;
  RecordingListener other;
  hub.Attach(&snapshot);
  hub.Attach(&other);
  hub.Attach(&snapshot);
  TrafficChangeSet changes;
  hub.NotifyListeners(&changes);
  EXPECT_EQ(snapshot.deliveries.size(), 2u);
  EXPECT_EQ(other.deliveries.size(), 1u);

  hub.Detach(&snapshot);
  EXPECT_EQ(hub.listeners.GetCount(), 1);
  hub.Attach(&other);  // delivery back on
  hub.NotifyListeners(&changes);
  EXPECT_EQ(snapshot.deliveries.size(), 2u);
  // The list now holds this listener twice, so the second notification adds two deliveries to the
  // one from before: 1 + 2 = 3.
  EXPECT_EQ(other.deliveries.size(), 3u);
}

// A listener that detaches another one (or itself) when it is told.
class TrafficInfoHubDetachingListener : public RecordingListener {
 public:
  void OnTrafficChanged(TrafficMessageStore* store, TrafficChangeSet* changes) override {
    // Recording comes before detaching, so a listener that detaches itself still counts the
    // delivery during which it did so. With either pointer null it merely records.
    RecordingListener::OnTrafficChanged(store, changes);
    if (hub != nullptr && victim != nullptr) hub->Detach(victim);
  }
  TrafficInfoHub* hub = nullptr;
  TrafficStoreListener* victim = nullptr;
};

// Listeners a, b (which detaches one of them) and c, d: the one detached while the hub goes through
// the list is not told any more, all the others are, once.
TEST(TrafficInfoHubTest, AListenerMayDetachAnyListenerWhileItIsTold) {
  struct Case {
    const char* what;
    int victim;  // index into a, b, c, d
    std::vector<std::size_t> told;
  } cases[] = {
      {"itself", 1, {1, 1, 1, 1}},
      {"the next", 2, {1, 1, 0, 1}},
      {"the last", 3, {1, 1, 1, 0}},
      {"one already told", 0, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrafficInfoHub hub;
    RecordingListener a, c2, d;
    TrafficInfoHubDetachingListener b;
    // The array order is both the attach order and the meaning of the victim index. The hub calls
    // listeners in that order, so index 0 has been told before b acts, while 2 and 3 have not.
    RecordingListener* listeners[] = {&a, &b, &c2, &d};
    for (RecordingListener* listener : listeners) hub.Attach(listener);
    b.hub = &hub;
    b.victim = listeners[c.victim];
    TrafficChangeSet changes;
    hub.NotifyListeners(&changes);
    std::vector<std::size_t> told;
    for (RecordingListener* listener : listeners) told.push_back(listener->deliveries.size());
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(hub.listeners.GetCount(), 3);
    // Those told after the detach get no store: delivery is off once a listener went.
    for (RecordingListener* after : {&c2, &d}) {
      // The detached listener may have no delivery at all, and back() on an empty vector is
      // undefined.
      if (!after->deliveries.empty()) {
        EXPECT_EQ(after->deliveries.back().store, nullptr);
      }
    }
  }
}

TEST(TrafficInfoHubTest, AttachingAgainForgetsStoredMessages) {
  TrafficInfoHub hub;
  RecordingListener snapshot;
  hub.Attach(&snapshot);
  auto m = MakeDetailMessage(1, true);
  // Route marks and the update give the store a next relevant message, so that the second attach
  // has a pointer to clear as well as a map and a count.
  SetRouteMarks(*m, 1000, 500);
  TrafficChangeSet changes;
  hub.store.AddMessage(m.get(), changes);
  hub.store.UpdateRouteMessages(changes);
  ASSERT_EQ(hub.store.nextRelevant, m.get());

  hub.Attach(&snapshot);
  EXPECT_EQ(hub.store.messages.GetCount(), 0);
  EXPECT_EQ(hub.store.detailCount, 0);
  EXPECT_EQ(hub.store.nextRelevant, nullptr);
  EXPECT_EQ(hub.store.nextOnRoute, nullptr);
}

TEST(MakeRectAroundPointTest, SquareOfTheRadiusInMapUnits) {
  struct Case {
    MapPoint point;
    std::uint32_t radius;
    // Order is left, top, right, bottom, with y growing northward, so top is not below bottom. For
    // the point at y 8390000 a radius of 1000 becomes 2000 units each way; 2147480000 + 50000
    // exceeds the 32-bit maximum, so the right edge stops at 2147483647.
    IntRect expected;
    const char* what;
  };
  const Case cases[] = {
      {MapPoint(0, 0), 50000, IntRect(-50000, 50000, 50000, -50000), "equator, side 100000"},
      {MapPoint(1000, 0), 0, IntRect(1000, 0, 1000, 0), "zero radius"},
      // At about 60 degrees north the cosine is one half: the radius doubles in map units.
      {MapPoint(0, 8390000), 1000, IntRect(-2000, 8392000, 2000, 8388000), "sixty degrees north"},
      {MapPoint(2147480000, 0), 50000, IntRect(2147430000, 50000, 2147483647, -50000), "clamped at the edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IntRect r = MakeRectAroundPoint(c.point, c.radius);
    // The tolerance of two units leaves room for rounding in the latitude scaling.
    EXPECT_NEAR(r.left, c.expected.left, 2);
    EXPECT_NEAR(r.top, c.expected.top, 2);
    EXPECT_NEAR(r.right, c.expected.right, 2);
    EXPECT_NEAR(r.bottom, c.expected.bottom, 2);
  }
}

}  // namespace
