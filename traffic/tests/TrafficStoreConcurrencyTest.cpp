// Route calculation and the screens read the store on their threads while sources write it; all
// of them hold the store's lockable. These tests run such threads together, so that a sanitizer
// build (ThreadSanitizer in particular) sees every access the store makes.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "engine/ScopedLock.h"
#include "support/TrafficTestSupport.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficStoreListener.h"

namespace {

// Takes the lock again like the guidance snapshot and reads what it was handed.
class ReadingListener : public TrafficStoreListener {
 public:
  explicit ReadingListener(Lockable* lock) : lock_(lock) {}
  void OnTrafficChanged(TrafficMessageStore* store, TrafficChangeSet* changes) override {
    ScopedLock hold(lock_);
    for (int i = 0; i < changes->ids.GetSize(); ++i) {
      const TrafficMessage* m = store->FindMessage(static_cast<std::int32_t>(changes->ids[i]));
      if (m != nullptr && m->detail != nullptr) seenLength += m->detail->length;
    }
    ++deliveries;
  }
  std::uint64_t seenLength = 0;  // only touched under the lock
  int deliveries = 0;

 private:
  Lockable* lock_;
};

TEST(TrafficStoreConcurrencyTest, ReadersAndAWriterHoldingTheLockable) {
  TrafficTestLock lock;
  TrafficInfoHub hub;
  ReadingListener snapshot(&lock);
  hub.Attach(&snapshot);
  hub.store.SetLockable(&lock);
  TrafficMessageStore& store = hub.store;

  constexpr int kBatches = 1500;
  std::atomic<bool> done{false};

  // The writer: a source delivering batches (adds three, withdraws the oldest ones), deleting what
  // it withdrew only after it left the store.
  std::thread writer([&] {
    std::deque<std::unique_ptr<TrafficMessage>> live;
    std::int32_t nextId = 1;
    TrafficChangeSet changes;
    for (int batch = 0; batch < kBatches; ++batch) {
      std::vector<std::unique_ptr<TrafficMessage>> withdrawn;
      {
        ScopedLock hold(store.GetLockable());
        changes.Reset();
        while (live.size() > 40) {
          store.RemoveMessage(live.front()->id, changes);
          withdrawn.push_back(std::move(live.front()));
          live.pop_front();
        }
        for (int i = 0; i < 3; ++i) {
          const std::int32_t id = nextId++;
          auto m = (id % 4 == 0) ? MakePlainMessage(id) : MakeDetailMessage(id, id % 2 == 0);
          if (m->detail != nullptr) {
            const int x = (id * 7919) % 100000;
            m->detail->length = 100;
            m->detail->position = std::make_unique<MapPoint>(x, x);
            AddRect(*m, IntRect(x, x + 500, x + 500, x));
            SetRouteMarks(*m, 100000 - (id % 1000) * 50, 100000 - (id % 1000) * 50 - 100);
          }
          m->startTime = DateTime(2026, 1, 1, 0, 0, 0);
          m->endTime = DateTime(2026, 1, 2, 0, 0, 0);
          store.AddMessage(m.get(), changes);
          live.push_back(std::move(m));
        }
        store.UpdateValidity(live.back()->id, 3600, changes);
        store.UpdateRouteMessages(changes);
        hub.NotifyListeners(&changes);
      }
      withdrawn.clear();
    }
    ScopedLock hold(store.GetLockable());
    TrafficChangeSet last;
    for (auto& m : live) store.RemoveMessage(m->id, last);
    done = true;
  });

  // Readers: route calculation, the traffic lists, the guidance rule and the map layer.
  std::atomic<std::uint64_t> observed{0};
  auto reader = [&](int kind) {
    TrafficMessageList list;
    TrafficMessageList other;
    std::uint64_t local = 0;
    while (!done) {
      ScopedLock hold(store.GetLockable());
      switch (kind) {
        case 0:
          store.FindInRect(IntRect(0, 60000, 60000, 0), list);
          for (TrafficMessage* m : list) local += m->detail->length + static_cast<std::uint64_t>(m->detail->position->x);
          break;
        case 1:
          store.GetRouteLists(&list, &other);
          local += list.size() + other.size();
          store.GetMessagesWithoutDetail(list);
          local += list.size();
          break;
        case 2:
          if (store.IsNextMessageWithin(100000) && store.nextRelevant != nullptr) {
            store.nextRelevant->announced = 1;
            local += static_cast<std::uint64_t>(store.nextRelevant->detail->routeStart);
          }
          if (store.nextRelevant != nullptr) store.MarkHandled(store.nextRelevant->id);
          break;
        default: {
          std::int32_t id = 0;
          TrafficMessage* m = nullptr;
          if (store.messages.BeginIteration()) {
            bool more = true;
            while (more) {
              more = store.messages.GetNext(id, m);
              local += static_cast<std::uint64_t>(m->id == id);
            }
          }
          store.ResetRouteMarks();
          break;
        }
      }
    }
    observed += local;
  };
  std::vector<std::thread> readers;
  for (int kind = 0; kind < 4; ++kind) readers.emplace_back(reader, kind);

  writer.join();
  for (auto& t : readers) t.join();

  ScopedLock hold(store.GetLockable());
  EXPECT_EQ(store.messages.GetCount(), 0);
  EXPECT_EQ(store.detailCount, 0);
  EXPECT_EQ(store.nextRelevant, nullptr);
  EXPECT_EQ(store.nextOnRoute, nullptr);
  EXPECT_EQ(snapshot.deliveries, kBatches);
  EXPECT_GT(snapshot.seenLength, 0u);
}

}  // namespace
