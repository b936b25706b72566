// The expiry over the real snapshot, hub, store and source manager under one recursive lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/DateTime.h"
#include "navengine/TrafficMessageExpiry.h"
#include "guidance/GuidanceInfo.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tests/support/TrafficSourceTestSupport.h"
#include "traffic/tests/support/TrafficTestSupport.h"

namespace {

// Checks which stored traffic messages an expiry pass removes, how a shift alters their times, and
// who is told. The fixture joins one store to two paths: messages enter through the source manager
// and its hub, while the expiry is given the manager and the guidance snapshot that points at the
// same store. A test adds messages, calls RemoveExpired with a chosen "now" and shift, then reads
// the store, the messages' times, the ids handed back to the source and the deliveries recorded by
// the listener. One lock serves the snapshot, the store, the listener and the source.
struct ExpiryFixture {
  ExpiryFixture() : snapshot(&lock), manager(&hub, &clock), source(32, 96, &manager, &lock), expiry(&manager, &guidance) {
    guidance.lock = &lock;
    hub.Attach(&snapshot);
    hub.store.SetLockable(&lock);
    guidance.trafficStore = &hub.store;
    manager.AddSource(&source);
    // Drops whatever the setup itself delivered, so that the tests can compare absolute delivery
    // counts.
    snapshot.deliveries.clear();
  }

  // The message is made with id 0, so callers take the id from the returned message after the add.
  // The fixture keeps ownership, which lets a test still read the times of a message that has left
  // the store.
  TrafficMessage* Add(const DateTime& start, const DateTime& end, TestSource* from = nullptr) {
    messages.push_back(MakePlainMessage(0));
    TrafficMessage* m = messages.back().get();
    m->startTime = start;
    m->endTime = end;
    manager.Lock();
    manager.BeginChanges();
    manager.AddMessage(m, from != nullptr ? from : &source);
    manager.Unlock();
    return m;
  }

  // Declared first, so it is built before and destroyed after the members that hold its address;
  // manager, source and expiry likewise follow what they are given.
  TrafficTestLock lock;
  GuidanceInfo guidance;
  TrafficInfoHub hub;
  RecordingListener snapshot;
  ClockStorage clock;
  TrafficSourceManager manager;
  TestSource source;
  TrafficMessageExpiry expiry;
  std::vector<std::unique_ptr<TrafficMessage>> messages;
};

// An unset time in a message: it neither expires nor moves with a shift. A default DateTime is
// different, since as an end time it expires at once.
const DateTime kNotSet(1970, 1, 1, 0, 0, 0);

TEST(TrafficMessageExpiryTest, EndTimesAtOrBeforeNowExpireAndAShiftMovesTimesBack) {
  struct Case {
    const char* what;
    DateTime start;
    DateTime end;
    DateTime now;
    std::int32_t shift;
    bool removed;
    const char* startAfter;
    const char* endAfter;
  };
  const DateTime noon(2026, 12, 12, 12, 0, 0);
  const DateTime nine(2026, 12, 12, 9, 0, 0);
  // The shift is in seconds and is taken off before the comparison: with 3600, an end of 12:30
  // becomes 11:30, which is not after noon, so the message goes, while 14:00 becomes 13:00 and
  // stays.
  const Case cases[] = {
      {"valid after now", nine, DateTime(2026, 12, 12, 12, 0, 1), noon, 0, false, "20261212_090000",
       "20261212_120001"},
      {"end equal to now", nine, noon, noon, 0, true, "20261212_090000", "20261212_120000"},
      {"end before now", nine, DateTime(2026, 12, 12, 11, 59, 59), noon, 0, true, "20261212_090000",
       "20261212_115959"},
      {"1970 never expires", nine, kNotSet, noon, 0, false, "20261212_090000", "19700101_000000"},
      {"no times at all expire at once", DateTime(), DateTime(), noon, 0, true, "00000000_000000",
       "00000000_000000"},
      {"shift 3600 moves 12:30 to 11:30", nine, DateTime(2026, 12, 12, 12, 30, 0), noon, 3600, true,
       "20261212_080000", "20261212_113000"},
      {"shift keeps an unset start", kNotSet, DateTime(2026, 12, 12, 14, 0, 0), noon, 3600, false,
       "19700101_000000", "20261212_130000"},
      {"shift keeps an unset end", nine, kNotSet, noon, 3600, false, "20261212_080000", "19700101_000000"},
      {"a negative shift moves nothing", nine, DateTime(2026, 12, 12, 12, 30, 0), noon, -3600, false,
       "20261212_090000", "20261212_123000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpiryFixture f;
    TrafficMessage* m = f.Add(c.start, c.end);
    const std::int32_t id = m->id;
    f.expiry.RemoveExpired(c.now, c.shift);
    EXPECT_EQ(f.hub.store.FindMessage(id) == nullptr, c.removed);
    EXPECT_EQ(TimeText(m->startTime), c.startAfter);
    EXPECT_EQ(TimeText(m->endTime), c.endAfter);
    // The source hears of a removal after the lock was left; listeners hear of removals only.
    EXPECT_EQ(f.source.handedBack, c.removed ? std::vector<std::int32_t>{id} : std::vector<std::int32_t>{});
    EXPECT_EQ(f.source.toldUnderLock, 0);
    // Has to be an ASSERT, because the element read below exists only if the count is right.
    ASSERT_EQ(f.snapshot.deliveries.size(), c.removed ? 1u : 0u);
    if (c.removed) {
      EXPECT_EQ(f.snapshot.deliveries[0].removedCount, 1);
    }
  }
}

TEST(TrafficMessageExpiryTest, NothingHappensWithoutAStoreOrForAnUnregisteredSource) {
  const DateTime noon(2026, 12, 12, 12, 0, 0);
  const DateTime past(2026, 12, 12, 8, 0, 0);
  {
    SCOPED_TRACE("no store in the snapshot");
    ExpiryFixture f;
    TrafficMessage* m = f.Add(past, past);
    // The message stays in the hub's store; only the snapshot's pointer to it is cut. The non-zero
    // shift shows that times are left alone too: the end is still 08:00 afterwards.
    f.guidance.trafficStore = nullptr;
    f.expiry.RemoveExpired(noon, 3600);
    EXPECT_EQ(f.hub.store.FindMessage(m->id), m);
    EXPECT_EQ(TimeText(m->endTime), "20261212_080000");
    EXPECT_TRUE(f.source.handedBack.empty());
    EXPECT_TRUE(f.snapshot.deliveries.empty());
  }
  {
    SCOPED_TRACE("a source no longer registered");
    ExpiryFixture f;
    TestSource online(1, 69, &f.manager, &f.lock);
    f.manager.AddSource(&online);  // displaces the TMC source, whose messages go with it
    TrafficMessage* stale = f.Add(past, past, &online);
    f.manager.RemoveAllSources();  // forgotten without being switched off: the message stays stored
    f.snapshot.deliveries.clear();
    f.expiry.RemoveExpired(noon, 0);
    EXPECT_EQ(f.hub.store.FindMessage(stale->id), stale);
    EXPECT_TRUE(online.handedBack.empty());
    EXPECT_TRUE(f.snapshot.deliveries.empty());
  }
  {
    SCOPED_TRACE("no snapshot or manager");
    TrafficMessageExpiry bare(nullptr, nullptr);
    // Passes by returning without a crash; there is no state to compare.
    bare.RemoveExpired(noon, 0);
  }
}

TEST(TrafficMessageExpiryTest, SeveralExpiredMessagesLeaveInOneNotification) {
  ExpiryFixture f;
  const DateTime noon(2026, 12, 12, 12, 0, 0);
  const DateTime past(2026, 12, 12, 8, 0, 0);
  const DateTime later(2026, 12, 12, 18, 0, 0);
  const std::int32_t a = f.Add(past, past)->id;
  const std::int32_t b = f.Add(past, later)->id;
  // Ends exactly at now, so it leaves together with the first message, and only the one ending at
  // 18:00 remains: two removed, one left.
  const std::int32_t c = f.Add(past, noon)->id;
  f.expiry.RemoveExpired(noon, 0);
  ASSERT_EQ(f.snapshot.deliveries.size(), 1u);
  EXPECT_EQ(f.snapshot.deliveries[0].removedCount, 2);
  EXPECT_EQ(f.snapshot.deliveries[0].messageCount, 1);
  EXPECT_NE(f.hub.store.FindMessage(b), nullptr);
  std::vector<std::int32_t> handed = f.source.handedBack;
  // Sorted because the order of handing back is not part of the check; the expected list relies on
  // ids growing in order of adding.
  std::sort(handed.begin(), handed.end());
  EXPECT_EQ(handed, (std::vector<std::int32_t>{a, c}));
}

}  // namespace
