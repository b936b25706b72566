/*
 * Checks which sources the manager keeps registered together, how messages enter and leave the
 * store through them, and when the listener hears of it. ManagerFixture joins one hub with its
 * store, a recording listener, a settable clock and the manager, while its test sources count the
 * calls they receive. Changes are gathered from BeginChanges until Notify, which hands them to the
 * listener as one delivery. The lock is held around calls that add, remove or alter messages, but
 * sources are to be told of their own changes outside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/DateTime.h"
#include "support/TrafficSourceTestSupport.h"
#include "support/TrafficTestSupport.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"

namespace {

// The real hub and store under a recursive lock, with the snapshot's stand-in attached.
struct ManagerFixture {
  ManagerFixture() : snapshot(&lock), manager(&hub, &clock) {
    hub.Attach(&snapshot);
    hub.store.SetLockable(&lock);
  }

  // The fixture owns the source. The returned pointer stays valid when the vector grows, because
  // only the unique_ptr moves and not the object.
  TestSource* Make(std::int32_t id, std::int32_t mask) {
    sources.push_back(std::make_unique<TestSource>(id, mask, &manager, &lock));
    return sources.back().get();
  }

  // A source's batch: the new messages enter the store under the lock with one full notification.
  void Deliver(TestSource* source, const std::vector<TrafficMessage*>& messages) {
    manager.Lock();
    manager.BeginChanges();
    // Registration has to come before the messages, since AddMessage refuses a source that is not
    // registered.
    if (source->active == 0) manager.AddSource(source);
    for (TrafficMessage* m : messages) manager.AddMessage(m, source);
    manager.Notify(true);
    manager.Unlock();
  }

  // Sorted, so the expected lists are in ascending order whatever order the sources were added in.
  std::vector<std::int32_t> RegisteredIds() {
    std::vector<std::int32_t> ids;
    for (const auto& s : sources) {
      if (manager.HasSource(s.get())) ids.push_back(s->sourceId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Members are built in this order and destroyed in reverse. The lock comes first because the
  // others are given its address, and the sources come last so that the manager and lock they
  // point to outlive them.
  TrafficTestLock lock;
  TrafficInfoHub hub;
  RecordingListener snapshot;
  ClockStorage clock;
  TrafficSourceManager manager;
  std::vector<std::unique_ptr<TestSource>> sources;
};

// Each id is a single bit, and the mask holds the ids that may stay when this source is added. A
// registered source survives if its id & the newcomer's mask is not 0. Online's 69 is 64 + 4 + 1,
// so it keeps segment, stored and its own id but drops TMC (32).
struct Source {
  std::int32_t id;
  std::int32_t mask;
};
constexpr Source kOnline{1, 69};
constexpr Source kStored{4, 5};
constexpr Source kTmc{32, 96};
constexpr Source kSegment{64, 103};

// Which sources stay registered when sources are added in order.
TEST(TrafficSourceManagerTest, TheMasksDecideWhichSourcesStayRegisteredTogether) {
  struct Case {
    const char* what;
    std::vector<Source> added;
    std::vector<std::int32_t> registered;
  };
  // Only the newcomer's mask counts, so order matters. Segment added after stored keeps it, as 103
  // & 4 is not 0; stored added after segment removes it, as 5 & 64 is 0. In the fourfold case TMC
  // comes last with 96 = 64 + 32, which leaves segment and itself.
  const Case cases[] = {
      {"TMC displaces online", {kOnline, kTmc}, {32}},
      {"online displaces TMC", {kTmc, kOnline}, {1}},
      {"segment stays with online", {kOnline, kSegment}, {1, 64}},
      {"segment stays with TMC", {kTmc, kSegment}, {32, 64}},
      {"segment stays with stored", {kStored, kSegment}, {4, 64}},
      {"online and stored stay together", {kOnline, kStored}, {1, 4}},
      {"stored displaces TMC and segment", {kTmc, kSegment, kStored}, {4}},
      {"stored displaces segment, keeps online", {kOnline, kSegment, kStored}, {1, 4}},
      {"TMC displaces online and stored", {kOnline, kStored, kSegment, kTmc}, {32, 64}},
      {"the engine's order: online, TMC, segment", {kOnline, kTmc, kSegment}, {32, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ManagerFixture f;
    for (const Source& s : c.added) f.manager.AddSource(f.Make(s.id, s.mask));
    EXPECT_EQ(f.RegisteredIds(), c.registered);
    for (const auto& s : f.sources) {
      const bool registered = f.manager.HasSource(s.get());
      EXPECT_EQ(s->active, registered ? 1 : 0) << "source " << s->sourceId;
      // A displaced source was switched off once, outside the store's lock.
      EXPECT_EQ(s->deactivations, registered ? 0 : 1) << "source " << s->sourceId;
      EXPECT_EQ(s->toldUnderLock, 0);
    }
  }
}

// Displacing a source withdraws its messages, resets its own lastUpdate to the start of 1970 and
// stamps the store with the clock's time. Listeners get all of this as one delivery, not one per
// message.
TEST(TrafficSourceManagerTest, TmcAfterOnlineTakesTheOnlineMessagesOutInOneFullNotification) {
  ManagerFixture f;
  TestSource* online = f.Make(kOnline.id, kOnline.mask);
  TestSource* tmc = f.Make(kTmc.id, kTmc.mask);
  auto a = MakeDetailMessage(0);
  auto b = MakePlainMessage(0);
  f.Deliver(online, {a.get(), b.get()});
  online->lastUpdate = DateTime(2026, 12, 12, 8, 0, 0);
  ASSERT_EQ(f.hub.store.messages.GetCount(), 2);
  // Drops the deliveries made during set-up, so the count below belongs to AddSource(tmc) alone.
  f.snapshot.deliveries.clear();

  f.clock.now = "20261212_101500";
  f.manager.AddSource(tmc);
  ASSERT_EQ(f.snapshot.deliveries.size(), 1u);
  const auto& d = f.snapshot.deliveries[0];
  EXPECT_EQ(d.removedCount, 2);
  EXPECT_EQ(d.messageCount, 0);
  EXPECT_EQ(d.changed, 1);
  EXPECT_EQ(d.timeUpdated, 1);
  EXPECT_EQ(TimeText(f.hub.store.lastUpdate), "20261212_101500");
  EXPECT_EQ(online->clears, 1);
  EXPECT_EQ(online->active, 0);
  EXPECT_EQ(TimeText(online->lastUpdate), "19700101_000000");
  EXPECT_EQ(tmc->activations, 1);
  EXPECT_EQ(f.RegisteredIds(), (std::vector<std::int32_t>{32}));
}

// A repeated or null source has to be turned away before any displacement, activation or
// notification happens.
TEST(TrafficSourceManagerTest, AddingARegisteredSourceAgainChangesNothing) {
  ManagerFixture f;
  TestSource* tmc = f.Make(kTmc.id, kTmc.mask);
  TestSource* segment = f.Make(kSegment.id, kSegment.mask);
  f.manager.AddSource(tmc);
  f.manager.AddSource(segment);
  f.snapshot.deliveries.clear();
  f.manager.AddSource(tmc);
  f.manager.AddSource(nullptr);
  EXPECT_EQ(tmc->activations, 1);
  EXPECT_EQ(tmc->deactivations, 0);
  EXPECT_EQ(tmc->clears, 0);
  EXPECT_EQ(f.manager.GetSourceCount(), 2);
  EXPECT_TRUE(f.snapshot.deliveries.empty());
}

// A source that was never added gets no deactivation call, and listeners get no delivery; null is
// accepted the same way.
TEST(TrafficSourceManagerTest, RemovingAnUnregisteredSourceDoesNothing) {
  ManagerFixture f;
  TestSource* tmc = f.Make(kTmc.id, kTmc.mask);
  f.manager.RemoveSource(tmc);
  f.manager.RemoveSource(nullptr);
  EXPECT_EQ(tmc->deactivations, 0);
  EXPECT_TRUE(f.snapshot.deliveries.empty());
}

TEST(TrafficSourceManagerTest, MessageIdsWrapAndNeverGiveZero) {
  const struct {
    std::int32_t last;
    // The id after 2147483647 is the smallest 32-bit value, and -1 is followed by 1 because 0 is
    // skipped. The wrap may not rely on signed overflow, which is undefined in C++. The smallest
    // value is written as a subtraction because 2147483648 does not fit an int.
    std::int32_t next;
  } cases[] = {{0, 1}, {1, 2}, {2147483646, 2147483647}, {2147483647, -2147483647 - 1}, {-2, -1}, {-1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    ManagerFixture f;
    TestSource* tmc = f.Make(kTmc.id, kTmc.mask);
    f.manager.AddSource(tmc);
    f.manager.lastId = c.last;
    auto m = MakePlainMessage(0);
    f.manager.Lock();
    EXPECT_TRUE(f.manager.AddMessage(m.get(), tmc));
    f.manager.Unlock();
    // AddMessage writes the id and source into the message itself, and the store finds it under
    // the new id.
    EXPECT_EQ(m->id, c.next);
    EXPECT_EQ(m->source, tmc);
    EXPECT_EQ(f.manager.lastId, c.next);
    EXPECT_EQ(f.hub.store.FindMessage(c.next), m.get());
  }
}

// The argument of Notify selects a full notification. A partial one delivers only if something
// changed since BeginChanges and leaves the time alone; a full one delivers even without changes
// and updates the time.
TEST(TrafficSourceManagerTest, NotifyDeliversChangesAndAlwaysAFullUpdate) {
  ManagerFixture f;
  const DateTime before(2026, 1, 2, 3, 4, 5);
  f.hub.store.lastUpdate = before;

  // Nothing changed: a partial notification delivers nothing.
  f.manager.BeginChanges();
  f.manager.Notify(false);
  EXPECT_TRUE(f.snapshot.deliveries.empty());
  EXPECT_EQ(TimeText(f.hub.store.lastUpdate), "20260102_030405");

  // A change is delivered without touching the time.
  TestSource* tmc = f.Make(kTmc.id, kTmc.mask);
  f.manager.AddSource(tmc);
  f.snapshot.deliveries.clear();
  auto m = MakePlainMessage(0);
  f.manager.Lock();
  f.manager.BeginChanges();
  f.manager.AddMessage(m.get(), tmc);
  f.manager.Notify(false);
  f.manager.Unlock();
  ASSERT_EQ(f.snapshot.deliveries.size(), 1u);
  EXPECT_EQ(f.snapshot.deliveries[0].ids, std::vector<std::int32_t>{m->id});
  EXPECT_EQ(f.snapshot.deliveries[0].timeUpdated, 0);
  EXPECT_EQ(TimeText(f.hub.store.lastUpdate), "20260102_030405");

  // A full notification always delivers and stamps the storage's time.
  f.manager.BeginChanges();
  f.manager.Notify(true);
  ASSERT_EQ(f.snapshot.deliveries.size(), 2u);
  EXPECT_EQ(f.snapshot.deliveries[1].changed, 0);
  EXPECT_EQ(f.snapshot.deliveries[1].timeUpdated, 1);
  EXPECT_EQ(TimeText(f.hub.store.lastUpdate), "20261212_093015");
}

TEST(TrafficSourceManagerTest, ATimeTextThatDoesNotParseLeavesTheLastUpdate) {
  // One text lacks the separator, one has month 13, and the last has the right length and
  // separator but no digits, so checking the shape alone is not enough.
  for (const char* text : {"", "2026121209301", "20261312_093015", "garbage_garbage"}) {
    SCOPED_TRACE(text);
    ManagerFixture f;
    const DateTime before(2026, 1, 2, 3, 4, 5);
    f.hub.store.lastUpdate = before;
    f.clock.now = text;
    f.manager.BeginChanges();
    f.manager.Notify(true);
    EXPECT_EQ(TimeText(f.hub.store.lastUpdate), "20260102_030405");
    ASSERT_EQ(f.snapshot.deliveries.size(), 1u) << "a full notification still delivers";
    // The delivery itself says that no new time was taken, so listeners need not compare times.
    EXPECT_EQ(f.snapshot.deliveries[0].timeUpdated, 0);
  }
  // Without a clock the time stays as well.
  TrafficInfoHub hub;
  TrafficSourceManager manager(&hub, nullptr);
  hub.store.lastUpdate = DateTime(2026, 1, 2, 3, 4, 5);
  manager.Notify(true);
  EXPECT_EQ(TimeText(hub.store.lastUpdate), "20260102_030405");
}

// A refused message must stay untouched: it keeps id 17 and its former source, no number is used
// up, and the partial notification finds nothing to deliver.
TEST(TrafficSourceManagerTest, AMessageOfANullOrUnregisteredSourceStaysOutOfTheStore) {
  ManagerFixture f;
  TestSource* online = f.Make(kOnline.id, kOnline.mask);
  TestSource* other = f.Make(kTmc.id, kTmc.mask);
  f.manager.AddSource(online);
  auto m = MakePlainMessage(17);
  m->source = other;
  f.manager.Lock();
  f.manager.BeginChanges();
  EXPECT_FALSE(f.manager.AddMessage(m.get(), other));
  EXPECT_FALSE(f.manager.AddMessage(m.get(), nullptr));
  EXPECT_FALSE(f.manager.AddMessage(nullptr, online));
  f.manager.Notify(false);
  f.manager.Unlock();
  EXPECT_EQ(m->id, 17);
  EXPECT_EQ(m->source, other);
  EXPECT_EQ(f.manager.lastId, 0);
  EXPECT_EQ(f.hub.store.messages.GetCount(), 0);
  EXPECT_TRUE(f.snapshot.deliveries.empty());
}

TEST(TrafficSourceManagerTest, RemovalsValidityAndHandBacksReachOnlyRegisteredSources) {
  ManagerFixture f;
  TestSource* tmc = f.Make(kTmc.id, kTmc.mask);
  TestSource* online = f.Make(kOnline.id, kOnline.mask);
  auto m = MakePlainMessage(0);
  m->startTime = DateTime(2026, 12, 12, 9, 0, 0);
  m->endTime = DateTime(2026, 12, 12, 12, 0, 0);
  f.Deliver(tmc, {m.get()});
  const std::int32_t id = m->id;

  f.manager.Lock();
  f.manager.BeginChanges();
  f.manager.UpdateMessageValidity(online, id, 600);  // not registered: nothing
  EXPECT_EQ(TimeText(m->endTime), "20261212_120000");
  // The new end is counted from the message's start: 09:00:00 plus 600 seconds gives 09:10:00,
  // replacing the former 12:00:00.
  f.manager.UpdateMessageValidity(tmc, id, 600);
  EXPECT_EQ(TimeText(m->endTime), "20261212_091000");
  // The id exists, but the caller is not registered, so the message stays in the store.
  f.manager.RemoveMessage(id, online);
  EXPECT_EQ(f.hub.store.FindMessage(id), m.get());
  f.manager.RemoveMessageBySourceKey(id, tmc);
  EXPECT_EQ(f.hub.store.FindMessage(id), nullptr);
  f.manager.Unlock();

  // The message has already left the store, yet its number still reaches the registered source:
  // handing back works on the id alone. It runs after Unlock, which the toldUnderLock check below
  // depends on.
  f.manager.ForwardToSource(id, tmc);
  f.manager.ForwardToSource(id, online);
  f.manager.ForwardToSource(id, nullptr);
  EXPECT_EQ(tmc->handedBack, std::vector<std::int32_t>{id});
  EXPECT_TRUE(online->handedBack.empty());
  EXPECT_EQ(tmc->toldUnderLock, 0);

  // Unlike displacement by AddSource, which deactivates each source it drops once, this only
  // empties the registration.
  f.manager.RemoveAllSources();
  EXPECT_EQ(f.manager.GetSourceCount(), 0);
  EXPECT_EQ(tmc->deactivations, 0) << "forgetting every source touches none";
}

}  // namespace
