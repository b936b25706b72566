#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/MapPoint.h"
#include "support/TrafficSourceTestSupport.h"
#include "support/TrafficTestSupport.h"
#include "traffic/model/TrafficRemovalListener.h"
#include "traffic/sources/SegmentItem.h"
#include "traffic/sources/SegmentResolver.h"
#include "traffic/sources/SegmentTrafficSource.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"

namespace {

class TestLockFactory : public LockFactory {
 public:
  Lockable* CreateLock() override { return new TrafficTestLock(); }
  RwLock* CreateRwLock() override { return nullptr; }
};

// Knows the segments of some values; the block of a link is its upper bits.
class TableResolver : public SegmentResolver {
 public:
  struct Segment {
    std::vector<std::int32_t> links;
    MapPoint start, second, third;
    std::uint32_t length = 0;
  };
  bool Resolve(std::int32_t value, std::int32_t*, IdList* links, MapPoint* start, MapPoint* second, MapPoint* third,
               std::uint32_t* length) override {
    ++calls;
    auto found = segments.find(value);
    if (found == segments.end()) return false;
    for (std::int32_t link : found->second.links) links->Add(link);
    *start = found->second.start;
    *second = found->second.second;
    *third = found->second.third;
    *length = found->second.length;
    return true;
  }
  bool BlockOfLink(std::uint32_t link, std::uint32_t* block) override {
    *block = link >> 8;
    return true;
  }
  std::map<std::int32_t, Segment> segments;
  std::atomic<int> calls{0};
};

// The store's on-route check, reduced to counting the removals that ask for a reroute.
class PendingCounter : public TrafficRemovalListener {
 public:
  void SetReroutePending() override { ++pending; }
  int pending = 0;
};

// The real manager, hub and store under a recursive lock; the segment source registered.
struct SegmentFixture {
  SegmentFixture() : snapshot(&lock), manager(&hub, &clock), source(64, 103, &manager, &locks) {
    hub.Attach(&snapshot);
    hub.store.SetLockable(&lock);
    hub.store.onRouteCheck = &check;
    TableResolver::Segment s;
    s.links = {0x1000, 0x1001, 0x2005};
    s.start = MapPoint(1000, 2000);
    s.second = MapPoint(1000, 2500);
    s.third = MapPoint(1500, 3000);
    s.length = 2500;
    resolver.segments[2500] = s;
    resolver.segments[400] = {{0x3000}, MapPoint(0, 0), MapPoint(400, 0), MapPoint(400, 0), 400};
    source.AddResolver(&nobody);
    source.AddResolver(&resolver);
    manager.AddSource(&source);
    snapshot.deliveries.clear();
  }
  ~SegmentFixture() { manager.RemoveSource(&source); }

  TrafficMessage* Stored(std::int32_t id) {
    ScopedLock hold(&lock);
    return hub.store.FindMessage(id);
  }
  int StoredCount() {
    ScopedLock hold(&lock);
    return hub.store.messages.GetCount();
  }

  TrafficTestLock lock;
  TestLockFactory locks;
  TrafficInfoHub hub;
  RecordingListener snapshot;
  ClockStorage clock;
  PendingCounter check;
  TrafficSourceManager manager;
  TableResolver nobody;  // asked first, finds nothing
  TableResolver resolver;
  SegmentTrafficSource source;
};

TEST(SegmentTrafficSourceTest, AResolvedSegmentBecomesALocatedMessageOfKindFour) {
  SegmentFixture f;
  std::vector<SegmentItem*> items{new SegmentItem(2500)};
  SegmentItem* item = items[0];
  ASSERT_TRUE(f.source.BuildMessages(items));
  ASSERT_NE(item->message, nullptr);
  const TrafficMessage& m = *item->message;
  EXPECT_EQ(m.kind, 4);
  EXPECT_NE(m.id, 0);
  EXPECT_EQ(m.source, &f.source);
  EXPECT_EQ(f.Stored(m.id), &m);
  ASSERT_EQ(m.events.GetSize(), 1);
  EXPECT_EQ(m.events[0], (TrafficEvent{2500, 40, 1000}));
  ASSERT_NE(m.detail, nullptr);
  const TrafficMessageDetail& d = *m.detail;
  EXPECT_EQ(d.length, 2500u);
  EXPECT_EQ(d.maxLength, 2500u);
  EXPECT_EQ(d.firstLink, 0x1000u);
  EXPECT_EQ(d.lastLink, 0x2005u);
  EXPECT_EQ(d.firstLinkSet, 1);
  EXPECT_EQ(d.lastLinkSet, 1);
  ASSERT_EQ(d.links.GetSize(), 3);
  EXPECT_EQ(d.links[1], 0x1001);
  EXPECT_EQ(d.blocks.GetCount(), 2) << "blocks 0x10 and 0x20";
  ASSERT_NE(d.position, nullptr);
  ASSERT_NE(d.secondPosition, nullptr);
  EXPECT_EQ(*d.position, MapPoint(1000, 2000));
  EXPECT_EQ(*d.secondPosition, MapPoint(1500, 3000)) << "the third point";
  EXPECT_EQ(d.heading, MapPoint(1000, 2000).HeadingTo(MapPoint(1000, 2500)));
  // One full notification with the new id.
  ASSERT_EQ(f.snapshot.deliveries.size(), 1u);
  EXPECT_EQ(f.snapshot.deliveries[0].ids, std::vector<std::int32_t>{m.id});
  EXPECT_EQ(f.snapshot.deliveries[0].timeUpdated, 1);
  EXPECT_EQ(f.resolver.calls.load(), 1);
  EXPECT_EQ(f.nobody.calls.load(), 1);
}

TEST(SegmentTrafficSourceTest, NullIgnoredAndUnresolvedItemsStayTheCallers) {
  SegmentFixture f;
  auto ignored = std::make_unique<SegmentItem>(2500);
  ignored->ignore = 1;
  auto unknown = std::make_unique<SegmentItem>(77);
  std::vector<SegmentItem*> items{nullptr, ignored.get(), unknown.get()};
  EXPECT_FALSE(f.source.BuildMessages(items));
  EXPECT_EQ(items[1], ignored.get());
  EXPECT_EQ(items[2], unknown.get());
  EXPECT_EQ(ignored->message, nullptr);
  EXPECT_EQ(unknown->message, nullptr);
  EXPECT_EQ(f.source.itemSet.PendingCount(), 0);
  EXPECT_TRUE(f.snapshot.deliveries.empty());
  EXPECT_EQ(f.resolver.calls.load(), 1) << "only the unknown value was asked";

  // A list of ignored items asks no resolver at all.
  std::vector<SegmentItem*> onlyIgnored{ignored.get(), ignored.get()};
  EXPECT_FALSE(f.source.BuildMessages(onlyIgnored));
  EXPECT_EQ(f.resolver.calls.load(), 1);
  EXPECT_TRUE(f.snapshot.deliveries.empty());
}

// The same object twice in one list: the second entry becomes null and the item, alive, is
// delivered once (freeing it there would leave pending with a freed pointer).
TEST(SegmentTrafficSourceTest, AnItemListedTwiceIsDeliveredOnce) {
  SegmentFixture f;
  auto* item = new SegmentItem(400);
  std::vector<SegmentItem*> items{item, item};
  ASSERT_TRUE(f.source.BuildMessages(items));
  EXPECT_EQ(items[0], item);
  EXPECT_EQ(items[1], nullptr);
  ASSERT_NE(item->message, nullptr);
  EXPECT_EQ(f.Stored(item->message->id), item->message.get());
  EXPECT_EQ(f.StoredCount(), 1);
  EXPECT_EQ(f.source.itemSet.DeliveredCount(), 1);
  ASSERT_EQ(f.snapshot.deliveries.size(), 1u);
  EXPECT_EQ(f.snapshot.deliveries[0].ids.size(), 1u);
}

// The messages of one hand-over get their ids in the order the items were handed in, on every
// run, whatever addresses the items have (here the reverse of their order), and so do those
// delivered again.
TEST(SegmentTrafficSourceTest, MessagesAreNumberedInTheOrderTheItemsWereHandedIn) {
  SegmentFixture f;
  std::vector<SegmentItem*> items;
  for (int i = 0; i < 12; ++i) items.push_back(new SegmentItem(i % 2 == 0 ? 2500 : 400));
  std::sort(items.begin(), items.end(), std::greater<SegmentItem*>());
  const std::vector<SegmentItem*> handedIn = items;
  const auto ids = [&] {
    std::vector<std::int32_t> out;
    for (SegmentItem* item : handedIn) out.push_back(item->message->id);
    return out;
  };
  for (const char* round : {"first delivery", "delivered again"}) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(f.source.BuildMessages(items));
    const std::vector<std::int32_t> given = ids();
    EXPECT_TRUE(std::is_sorted(given.begin(), given.end())) << ::testing::PrintToString(given);
    ASSERT_FALSE(f.snapshot.deliveries.empty());
    EXPECT_EQ(f.snapshot.deliveries.back().ids, given);
  }
}

TEST(SegmentTrafficSourceTest, AMessageTheExpiryRemovedIsDroppedAtTheNextCommit) {
  SegmentFixture f;
  std::vector<SegmentItem*> first{new SegmentItem(400)};
  ASSERT_TRUE(f.source.BuildMessages(first));
  const std::int32_t id = first[0]->message->id;
  // The expiry's part: out of the store under the lock, handed back after it.
  f.manager.Lock();
  f.manager.BeginChanges();
  f.manager.RemoveMessageBySourceKey(id, &f.source);
  f.manager.Notify(false);
  f.manager.Unlock();
  f.manager.ForwardToSource(id, &f.source);

  std::vector<SegmentItem*> next{new SegmentItem(2500)};
  ASSERT_TRUE(f.source.BuildMessages(next));
  EXPECT_EQ(f.source.itemSet.DeliveredCount(), 1) << "the handed-back item went";
  EXPECT_EQ(f.StoredCount(), 1);
  EXPECT_EQ(f.Stored(id), nullptr);
  EXPECT_EQ(f.snapshot.deliveries.back().ids, std::vector<std::int32_t>{next[0]->message->id});
}

TEST(SegmentTrafficSourceTest, ClearingAnEmptySourceStillSendsOneFullNotification) {
  SegmentFixture f;
  f.source.ClearMessages();
  ASSERT_EQ(f.snapshot.deliveries.size(), 1u);
  EXPECT_EQ(f.snapshot.deliveries[0].timeUpdated, 1);
  EXPECT_EQ(f.snapshot.deliveries[0].removedCount, 0);
}

TEST(SegmentTrafficSourceTest, ClearingWithdrawsEveryDeliveredMessage) {
  SegmentFixture f;
  std::vector<SegmentItem*> items{new SegmentItem(400), new SegmentItem(2500)};
  ASSERT_TRUE(f.source.BuildMessages(items));
  ASSERT_EQ(f.StoredCount(), 2);
  f.source.ClearMessages();
  EXPECT_EQ(f.StoredCount(), 0);
  EXPECT_EQ(f.source.itemSet.DeliveredCount(), 0);
  EXPECT_EQ(f.snapshot.deliveries.back().removedCount, 2);
}

// An item handed in again while its message is in the store: withdrawn under its old id and
// delivered again under a new one, alive, and a later removal of it is a removal again.
TEST(SegmentTrafficSourceTest, AnItemDeliveredAgainKeepsItsNewIdAndALaterRemovalAsksForAReroute) {
  SegmentFixture f;
  auto* item = new SegmentItem(400);
  std::vector<SegmentItem*> items{item};
  ASSERT_TRUE(f.source.BuildMessages(items));
  const std::int32_t oldId = item->message->id;
  {
    // The message became route-relevant and a reroute was asked for it.
    ScopedLock hold(&f.lock);
    item->message->detail->classValues.Add(30);
    item->message->detail->rerouteRequested = 1;
  }

  ASSERT_TRUE(f.source.BuildMessages(items));
  const std::int32_t newId = item->message->id;
  EXPECT_NE(newId, oldId);
  EXPECT_NE(newId, 0);
  EXPECT_EQ(f.Stored(oldId), nullptr);
  EXPECT_EQ(f.Stored(newId), item->message.get());
  EXPECT_EQ(item->message->superseded, 0);
  EXPECT_EQ(f.check.pending, 0) << "replacing the message by itself asks for no reroute";
  EXPECT_EQ(f.source.itemSet.DeliveredCount(), 1);
  EXPECT_EQ(f.snapshot.deliveries.back().removedCount, 1);
  EXPECT_EQ(f.snapshot.deliveries.back().ids, std::vector<std::int32_t>{newId});

  f.source.ClearMessages();
  EXPECT_EQ(f.check.pending, 1);
  EXPECT_EQ(f.StoredCount(), 0);
  EXPECT_EQ(f.source.itemSet.DeliveredCount(), 0);
}

// Clears between an item's second hand-over and its commit: the item has one owner and goes once
// (the sanitizer build catches a second delete).
TEST(SegmentTrafficSourceTest, AClearDuringARedeliveryFreesTheItemOnce) {
  // Cleared between the insertion and the commit.
  {
    SegmentFixture f;
    SegmentItem* item = new SegmentItem(400);
    std::vector<SegmentItem*> items{item};
    ASSERT_TRUE(f.source.BuildMessages(items));
    f.source.itemSet.Insert(items[0]);
    f.source.ClearMessages();
    f.source.itemSet.Commit(&f.source);
    EXPECT_EQ(f.StoredCount(), 0);
    EXPECT_EQ(f.source.itemSet.DeliveredCount(), 0);
    EXPECT_EQ(f.source.itemSet.PendingCount(), 0);
  }
  // Cleared while the commit delivers the item again (from the delivery it sends).
  {
    SegmentFixture f;
    class ClearOnDelivery : public TrafficStoreListener {
     public:
      explicit ClearOnDelivery(SegmentTrafficSource* source) : source_(source) {}
      void OnTrafficChanged(TrafficMessageStore*, TrafficChangeSet*) override {
        if (armed) {
          armed = false;
          source_->ClearMessages();
        }
      }
      bool armed = false;

     private:
      SegmentTrafficSource* source_;
    } clearer(&f.source);
    f.hub.Attach(&clearer);  // while the store is empty: attaching clears it
    SegmentItem* item = new SegmentItem(400);
    std::vector<SegmentItem*> items{item};
    ASSERT_TRUE(f.source.BuildMessages(items));
    clearer.armed = true;
    ASSERT_TRUE(f.source.BuildMessages(items));
    // The clear came after the new id was given: the item stays delivered under it, alone.
    EXPECT_EQ(f.source.itemSet.DeliveredCount(), 1);
    EXPECT_EQ(f.Stored(item->message->id), item->message.get());
    f.source.ClearMessages();
    EXPECT_EQ(f.source.itemSet.DeliveredCount(), 0);
    EXPECT_EQ(f.StoredCount(), 0);
    f.hub.Detach(&clearer);
  }
}

// The source removed while another thread hands items in (a stored source registering), and the
// expiry handing messages back: every item goes once, nothing races.
TEST(SegmentTrafficSourceTest, HandingInWhileTheSourceIsClearedAndHandedBackFromOtherThreads) {
  SegmentFixture f;
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    for (int round = 0; round < 500; ++round) {
      std::vector<SegmentItem*> items{new SegmentItem(400), new SegmentItem(2500), new SegmentItem(77)};
      f.source.BuildMessages(items);
      delete items[2];  // never resolved: still the caller's
    }
    stop = true;
  });
  std::thread clearer([&] {
    for (int round = 0; !stop.load(); ++round) {
      if (round % 3 == 0) {
        f.source.ClearMessages();
      } else if (round % 3 == 1) {
        // Removed as when a stored source registers; the next batch registers it again.
        f.manager.RemoveSource(&f.source);
      } else {
        // The expiry's part: one message out of the store under the lock, handed back after it.
        std::int32_t id = 0;
        f.manager.Lock();
        MapPosition position = f.hub.store.messages.GetStartPosition();
        TrafficMessage* message = nullptr;
        if (position != nullptr) f.hub.store.messages.GetNextAssoc(position, id, message);
        if (message != nullptr) {
          f.manager.BeginChanges();
          f.manager.RemoveMessageBySourceKey(id, message->source);
          f.manager.Notify(false);
        }
        f.manager.Unlock();
        if (message != nullptr) f.manager.ForwardToSource(id, &f.source);
      }
      std::this_thread::yield();
    }
  });
  feeder.join();
  clearer.join();
  f.source.ClearMessages();
  EXPECT_EQ(f.StoredCount(), 0);
  EXPECT_EQ(f.source.itemSet.DeliveredCount(), 0);
}

}  // namespace
