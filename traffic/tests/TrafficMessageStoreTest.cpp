/*
 * Exercises the store that indexes traffic messages by id without owning them. Each test adds
 * messages held by the fixture, and the store notes additions, removals, touched rectangles and
 * route changes in a shared change set that is reset before the step under test. Beside the map,
 * the store keeps a count of messages with detail and two pointers, to the next message on the
 * route and the next relevant one. UpdateRouteMessages chooses these pointers, and removing or
 * replacing a message must clear them. Route distances are what remains to the destination, so a
 * larger value lies nearer to the vehicle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/TrafficTestSupport.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessageStore.h"
#include "traffic/model/TrafficRemovalListener.h"

namespace {

// Counts the calls made when a removed message had asked for a reroute. The test sets the count
// back to zero before each case.
class CountingRemovalListener : public TrafficRemovalListener {
 public:
  void SetReroutePending() override { ++pending; }
  int pending = 0;
};

// A store after the hub's clearing, with messages that the fixture owns (as sources do).
class TrafficMessageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store.Clear(); }

  // The returned pointer stays good when the vector grows, since only the unique_ptr moves and not
  // the message. Nothing is freed before the fixture ends, so a test may still read a message it
  // has removed from the store or replaced.
  TrafficMessage* Own(std::unique_ptr<TrafficMessage> message) {
    owned.push_back(std::move(message));
    return owned.back().get();
  }
  // Everything added here is recorded in the fixture's change set. A test that checks the records
  // of a later step must call Reset first, or it will see the additions too.
  TrafficMessage* Add(std::unique_ptr<TrafficMessage> message) {
    TrafficMessage* m = Own(std::move(message));
    store.AddMessage(m, changes);
    return m;
  }
  // Sorted because the lists come from a hash map, whose order is not the order of insertion.
  static std::vector<std::int32_t> Ids(const TrafficMessageList& list) {
    std::vector<std::int32_t> ids;
    for (const TrafficMessage* m : list) ids.push_back(m->id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  TrafficMessageStore store;
  TrafficChangeSet changes;
  // Declared after the store and therefore destroyed before it, so the store's destructor must not
  // read the messages it still lists.
  std::vector<std::unique_ptr<TrafficMessage>> owned;
};

TEST_F(TrafficMessageStoreTest, ClearGivesSixHundredOneBuckets) {
  EXPECT_EQ(store.messages.GetHashTableSize(), 601u);
  Add(MakePlainMessage(1));
  Add(MakePlainMessage(17));
  // Starts at a value that neither lookup should give, so an output left unwritten fails the
  // check. The expected buckets fit a hash that drops the low four bits: 1 >> 4 is 0 and 17 >> 4
  // is 1. Taking the ids modulo 601 directly would give 1 and 17.
  std::uint32_t bucket = 99;
  ASSERT_NE(store.messages.GetAssocAt(1, &bucket), nullptr);
  EXPECT_EQ(bucket, 0u);
  ASSERT_NE(store.messages.GetAssocAt(17, &bucket), nullptr);
  EXPECT_EQ(bucket, 1u);

  // Removing every message keeps the bucket count for the next insertion.
  store.RemoveMessage(1, changes);
  store.RemoveMessage(17, changes);
  Add(MakePlainMessage(2));
  EXPECT_EQ(store.messages.GetHashTableSize(), 601u);

  TrafficMessageStore fresh;
  EXPECT_EQ(fresh.messages.GetHashTableSize(), 17u);
}

TEST_F(TrafficMessageStoreTest, AddingRecordsIdsFlagsAndRectangles) {
  TrafficMessage* plain = Add(MakePlainMessage(5));
  auto located = MakeDetailMessage(6);
  // The rectangles have to be in place before the message is added, because adding is what merges
  // them into the change set.
  AddRect(*located, IntRect(0, 100, 100, 0));
  AddRect(*located, IntRect(50, 300, 200, 200));
  Add(std::move(located));

  EXPECT_EQ(store.FindMessage(5), plain);
  EXPECT_EQ(store.messages.GetCount(), 2);
  EXPECT_EQ(store.detailCount, 1);
  EXPECT_EQ(changes.changed, 1);
  EXPECT_EQ(changes.plainMessages, 1);
  EXPECT_EQ(changes.detailMessages, 1);
  ASSERT_EQ(changes.ids.GetSize(), 2);
  EXPECT_EQ(changes.ids[0], 5u);
  EXPECT_EQ(changes.ids[1], 6u);
  EXPECT_EQ(changes.rectValid, 1);
  // The union of both rectangles: left is the smaller of 0 and 50, top the larger of 100 and 300,
  // right the larger of 100 and 200, bottom the smaller of 0 and 200.
  EXPECT_EQ(changes.dirtyRect, IntRect(0, 300, 200, 0));
  EXPECT_EQ(changes.removedCount, 0);
}

TEST_F(TrafficMessageStoreTest, RemovingRecordsCountFlagsAndRectangles) {
  auto located = MakeDetailMessage(6);
  AddRect(*located, IntRect(10, 20, 30, 10));
  Add(std::move(located));
  Add(MakePlainMessage(7));
  changes.Reset();
  EXPECT_EQ(changes.rectValid, 0);
  EXPECT_EQ(changes.ids.GetSize(), 0);

  // An unknown id returns false and leaves the change set as it was, so a batch that finds nothing
  // does not report a change.
  EXPECT_FALSE(store.RemoveMessage(99, changes));
  EXPECT_EQ(changes.changed, 0);

  EXPECT_TRUE(store.RemoveMessage(6, changes));
  EXPECT_EQ(store.FindMessage(6), nullptr);
  EXPECT_EQ(store.detailCount, 0);
  EXPECT_EQ(changes.changed, 1);
  EXPECT_EQ(changes.removedCount, 1);
  // The flags describe the kind of message removed, not what is left: the plain message 7 is still
  // stored, yet its flag stays 0.
  EXPECT_EQ(changes.detailMessages, 1);
  EXPECT_EQ(changes.plainMessages, 0);
  EXPECT_EQ(changes.dirtyRect, IntRect(10, 20, 30, 10));
  EXPECT_FALSE(store.RemoveMessage(6, changes)) << "a second removal finds nothing";
}

TEST_F(TrafficMessageStoreTest, RemovingMessagesOfOneSource) {
  // Made-up addresses that serve purely as tags to compare. No object lies behind them, so removal
  // by source must not dereference the pointer.
  auto* sourceA = reinterpret_cast<TrafficSource*>(0x100);
  auto* sourceB = reinterpret_cast<TrafficSource*>(0x200);
  for (std::int32_t id = 1; id <= 40; ++id) {
    // Of 40 messages, 13 are plain and 27 have detail. The even ids go to sourceA: 20 messages, 6
    // of them plain (6, 12 up to 36) and 14 with detail, so the detail count falls from 27 to 13.
    auto m = id % 3 == 0 ? MakePlainMessage(id) : MakeDetailMessage(id);
    m->source = id % 2 == 0 ? sourceA : sourceB;
    Add(std::move(m));
  }
  const int detailBefore = store.detailCount;
  changes.Reset();
  EXPECT_TRUE(store.RemoveMessagesOfSource(sourceA, changes));
  EXPECT_EQ(changes.removedCount, 20);
  EXPECT_EQ(changes.changed, 1);
  EXPECT_EQ(store.messages.GetCount(), 20);
  for (std::int32_t id = 1; id <= 40; ++id) {
    EXPECT_EQ(store.FindMessage(id) != nullptr, id % 2 != 0) << id;
  }
  int detailA = 0;
  for (std::int32_t id = 2; id <= 40; id += 2) detailA += id % 3 != 0;
  EXPECT_EQ(store.detailCount, detailBefore - detailA);

  changes.Reset();
  // Unlike RemoveMessage, this returns true even when nothing matched. The changed flag is what
  // tells whether anything was removed.
  EXPECT_TRUE(store.RemoveMessagesOfSource(sourceA, changes));
  EXPECT_EQ(changes.changed, 0) << "nothing left of that source";
  EXPECT_TRUE(store.RemoveMessagesOfSource(sourceB, changes));
  EXPECT_EQ(store.messages.GetCount(), 0);
  EXPECT_EQ(store.detailCount, 0);
}

TEST_F(TrafficMessageStoreTest, ReplacingAnEntryOfTheSameIdKeepsCountsAndNextPointers) {
  TrafficMessage* first = Add(MakeDetailMessage(3, true));
  SetRouteMarks(*first, 5000, 4000);
  store.UpdateRouteMessages(changes);
  ASSERT_EQ(store.nextRelevant, first);
  changes.Reset();

  // The new message takes the place of the old one under id 3: the detail count goes down by one
  // and up by one. The new message has no route marks, and both next pointers are cleared because
  // they referred to the message that left.
  Add(MakeDetailMessage(3));
  EXPECT_EQ(store.detailCount, 1);
  EXPECT_EQ(store.messages.GetCount(), 1);
  EXPECT_EQ(store.nextRelevant, nullptr);
  EXPECT_EQ(store.nextOnRoute, nullptr);
  EXPECT_EQ(changes.nextRelevantRemoved, 1);

  // The same message added twice stays counted once.
  TrafficMessage* same = store.FindMessage(3);
  // Adding the stored message again must take it out of the count before counting it, or the
  // detail count would reach 2.
  store.AddMessage(same, changes);
  EXPECT_EQ(store.detailCount, 1);
}

TEST_F(TrafficMessageStoreTest, FindInRectTestsSecondPositionPositionThenRectangles) {
  auto bySecond = MakeDetailMessage(1);
  bySecond->detail->secondPosition = std::make_unique<MapPoint>(100, 100);
  Add(std::move(bySecond));
  auto byPosition = MakeDetailMessage(2);
  byPosition->detail->position = std::make_unique<MapPoint>(0, 0);  // on the corner
  Add(std::move(byPosition));
  auto byTouchingRect = MakeDetailMessage(3);
  AddRect(*byTouchingRect, IntRect(100, 300, 200, 100));  // shares one corner
  Add(std::move(byTouchingRect));
  auto outside = MakeDetailMessage(4);
  // One unit to the right of the searched rectangle, whose right edge is 100. Since points and
  // rectangles on the edge itself do match, this is the closest miss.
  outside->detail->position = std::make_unique<MapPoint>(101, 50);
  AddRect(*outside, IntRect(101, 50, 200, -50));
  Add(std::move(outside));
  auto plain = MakePlainMessage(5);  // no detail: never found
  Add(std::move(plain));
  auto nullRect = MakeDetailMessage(6);
  // A null entry in the rectangle list is passed over. The message has no position either, so it
  // is not found.
  nullRect->detail->rects.push_back(nullptr);
  Add(std::move(nullRect));

  TrafficMessageList list;
  EXPECT_TRUE(store.FindInRect(IntRect(0, 100, 100, 0), list));
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{1, 2, 3}));

  struct Degenerate {
    const char* what;
    IntRect rect;
  };
  const Degenerate degenerate[] = {
      {"all zero", IntRect(0, 0, 0, 0)},
      {"right left of left", IntRect(50, 100, 40, 0)},
      {"top below bottom", IntRect(0, 0, 100, 10)},
  };
  for (const Degenerate& d : degenerate) {
    SCOPED_TRACE(d.what);
    // Filled beforehand so that the check can tell a list that was emptied from one that was never
    // touched. A degenerate rectangle returns false and still clears the caller's list.
    list.assign(3, nullptr);
    EXPECT_FALSE(TrafficMessageStoreBase::FindInRect(d.rect, list, store.messages));
    EXPECT_TRUE(list.empty());
  }
}

TEST_F(TrafficMessageStoreTest, RouteListsAndDetailLists) {
  TrafficMessage* onRoute = Add(MakeDetailMessage(1));
  SetRouteMarks(*onRoute, 1000, 500);
  Add(MakeDetailMessage(2));  // located, not on the route
  Add(MakePlainMessage(3));
  store.UpdateRouteMessages(changes);

  TrafficMessageList route;
  TrafficMessageList other;
  // Either list may be left out, but asking for neither is refused.
  EXPECT_FALSE(store.GetRouteLists(nullptr, nullptr));
  EXPECT_TRUE(store.GetRouteLists(&route, &other));
  EXPECT_EQ(Ids(route), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(Ids(other), (std::vector<std::int32_t>{2, 3}));
  // Emptied so that the size checked below comes from the call with a null route list alone.
  other.clear();
  EXPECT_TRUE(store.GetRouteLists(&route, nullptr));
  EXPECT_TRUE(store.GetRouteLists(nullptr, &other));
  EXPECT_EQ(other.size(), 2u);

  TrafficMessageList with;
  TrafficMessageList without;
  EXPECT_TRUE(store.GetMessagesWithDetail(with));
  EXPECT_EQ(Ids(with), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(store.GetMessagesWithoutDetail(without));
  EXPECT_EQ(Ids(without), (std::vector<std::int32_t>{3}));

  TrafficMessageStore empty;
  // The list still holds two messages from the call above. An empty store returns false but clears
  // it, so a caller is not left with old results.
  EXPECT_FALSE(empty.GetMessagesWithDetail(with));
  EXPECT_TRUE(with.empty());
  EXPECT_FALSE(empty.GetRouteLists(&route, &other));
}

TEST_F(TrafficMessageStoreTest, UpdateRouteMessagesChoosesLargestRouteStart) {
  TrafficMessage* near = Add(MakeDetailMessage(1));         // on route, nearest ahead, not relevant
  SetRouteMarks(*near, 9000, 8000);
  TrafficMessage* relevant = Add(MakeDetailMessage(2, true));
  SetRouteMarks(*relevant, 7000, 6000);
  TrafficMessage* farRelevant = Add(MakeDetailMessage(3, true));
  SetRouteMarks(*farRelevant, 2000, 1000);
  TrafficMessage* unset = Add(MakeDetailMessage(4, true));  // on route without distances
  SetRouteMarks(*unset, -1, -1);
  Add(MakeDetailMessage(5, true));                          // relevant but not on the route
  changes.Reset();

  store.UpdateRouteMessages(changes);
  // Message 1 has the largest start, 9000, and so comes first on the route. It is not relevant, so
  // the relevant choice falls to message 2 at 7000, ahead of message 3 at 2000.
  EXPECT_EQ(store.nextOnRoute, near);
  EXPECT_EQ(store.nextRelevant, relevant);
  // Message 4 counts as on the route even though its distances are -1 and it can't be chosen.
  // Message 5 has no route marks and is not counted.
  EXPECT_EQ(store.onRouteCount, 4);
  EXPECT_EQ(changes.nextOnRouteChanged, 1);
  EXPECT_EQ(changes.nextRelevantChanged, 1);

  changes.Reset();
  store.UpdateRouteMessages(changes);
  EXPECT_EQ(changes.nextOnRouteChanged, 0) << "same choice";
  EXPECT_EQ(changes.nextRelevantChanged, 0);

  // The vehicle passed the first two: only the far one is left on the route.
  near->detail->onRoute = 0;
  // Just the flag is cleared and the distances 9000 and 7000 stay, which shows that the flag
  // decides. The store keeps its earlier choice until UpdateRouteMessages runs again.
  relevant->detail->onRoute = 0;
  changes.Reset();
  store.UpdateRouteMessages(changes);
  EXPECT_EQ(store.nextOnRoute, farRelevant);
  EXPECT_EQ(store.nextRelevant, farRelevant);
  EXPECT_EQ(changes.nextOnRouteChanged, 1);
  EXPECT_EQ(changes.nextRelevantChanged, 1);

  // Nothing on the route with a distance: nothing chosen.
  farRelevant->detail->onRoute = 0;
  // Message 4 is still flagged as on the route here, but a start of -1 does not make it a
  // candidate, so both pointers end up null.
  store.UpdateRouteMessages(changes);
  EXPECT_EQ(store.nextOnRoute, nullptr);
  EXPECT_EQ(store.nextRelevant, nullptr);
}

TEST_F(TrafficMessageStoreTest, RemovingTheNextMessagesClearsThem) {
  TrafficMessage* next = Add(MakeDetailMessage(1, true));
  SetRouteMarks(*next, 3000, 2000);
  store.UpdateRouteMessages(changes);
  ASSERT_EQ(store.nextOnRoute, next);
  ASSERT_EQ(store.nextRelevant, next);
  changes.Reset();

  // The pointers have to go together with the message, because its owner may free it afterwards.
  EXPECT_TRUE(store.RemoveMessage(1, changes));
  EXPECT_EQ(store.nextOnRoute, nullptr);
  EXPECT_EQ(store.nextRelevant, nullptr);
  EXPECT_EQ(changes.nextOnRouteRemoved, 1);
  EXPECT_EQ(changes.nextRelevantRemoved, 1);
  // 2500 lies past the end at 2000 and within the window of 3000 + 50000, so this would be true if
  // the message were still the next one.
  EXPECT_FALSE(store.IsNextMessageWithin(2500));
}

TEST_F(TrafficMessageStoreTest, IsNextMessageWithinTable) {
  EXPECT_FALSE(store.IsNextMessageWithin(100000)) << "no next relevant message";
  TrafficMessage* next = Add(MakeDetailMessage(1, true));
  SetRouteMarks(*next, 60000, 55000);
  store.UpdateRouteMessages(changes);
  ASSERT_EQ(store.nextRelevant, next);

  struct Case {
    std::uint32_t remaining;
    bool expected;
    const char* why;
  };
  // The argument is the distance left to the destination. The answer is true when it is greater
  // than the message's end, 55000, and at most its start plus the look-ahead, 60000 + 50000 =
  // 110000. The upper limit is included and the lower one is not.
  const Case cases[] = {
      {100000, true, "100000 <= 60000 + 50000"},
      {110000, true, "exactly at the window's edge"},
      {110001, false, "beyond the window"},
      {120000, false, "beyond the window"},
      {55001, true, "end just ahead"},
      {55000, false, "end not ahead"},
      {50000, false, "end not ahead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(store.IsNextMessageWithin(c.remaining), c.expected) << c.remaining;
  }
  store.lookAhead = 10000;
  EXPECT_FALSE(store.IsNextMessageWithin(100000));
  // The shorter look-ahead moves the upper limit to 60000 + 10000 = 70000, which is still
  // included.
  EXPECT_TRUE(store.IsNextMessageWithin(70000));
}

TEST_F(TrafficMessageStoreTest, MarkHandledAndResetRouteMarks) {
  TrafficMessage* relevant = Add(MakeDetailMessage(1, true));
  TrafficMessage* located = Add(MakeDetailMessage(2));
  TrafficMessage* plain = Add(MakePlainMessage(3));
  // Marking sets the avoid flag in the detail, so a message without detail cannot be marked and
  // the call returns false.
  EXPECT_TRUE(store.MarkHandled(1));
  EXPECT_EQ(relevant->detail->avoid, 1);
  EXPECT_TRUE(store.MarkHandled(2));
  EXPECT_FALSE(store.MarkHandled(3)) << "no detail";
  EXPECT_FALSE(store.MarkHandled(4)) << "unknown id";
  EXPECT_FALSE(store.MarkHandled(0));

  for (TrafficMessage* m : {relevant, located, plain}) {
    m->shown = 1;
    m->announced = 1;
    if (m->detail != nullptr) {
      m->detail->rerouteRequested = 1;
      m->detail->changedSinceReroute = 1;
      m->detail->onRoute = 1;
    }
  }
  // The reset works in two steps: avoid, shown and announced are cleared for messages with detail,
  // and the two reroute flags just for those that are also route-relevant.
  store.ResetRouteMarks();
  for (TrafficMessage* m : {relevant, located}) {
    SCOPED_TRACE(m->id);
    EXPECT_EQ(m->detail->avoid, 0);
    EXPECT_EQ(m->shown, 0);
    EXPECT_EQ(m->announced, 0);
    EXPECT_EQ(m->detail->onRoute, 1) << "route following owns the on-route flag";
  }
  EXPECT_EQ(relevant->detail->rerouteRequested, 0);
  EXPECT_EQ(relevant->detail->changedSinceReroute, 0);
  EXPECT_EQ(located->detail->rerouteRequested, 1) << "not route-relevant";
  EXPECT_EQ(located->detail->changedSinceReroute, 1);
  EXPECT_EQ(plain->shown, 1) << "messages without detail are untouched";
  EXPECT_EQ(plain->announced, 1);
}

TEST_F(TrafficMessageStoreTest, UpdateValidityOnlyShortens) {
  TrafficMessage* m = Add(MakePlainMessage(1));
  m->startTime = DateTime(2026, 3, 1, 12, 0, 0);
  m->endTime = DateTime(2026, 3, 1, 14, 0, 0);
  struct Case {
    std::uint32_t seconds;
    DateTime expectedEnd;
    bool changed;
    const char* what;
  };
  // The candidate end is the start plus the seconds, and it is taken if it is earlier than the
  // current end. From 12:00, three hours gives 15:00, which is later than 14:00 and ignored, while
  // 3600 seconds gives 13:00. The cases build on each other: the last one shortens the 13:00 left
  // by the one before.
  const Case cases[] = {
      {3 * 3600, DateTime(2026, 3, 1, 14, 0, 0), false, "later: never extends"},
      {2 * 3600, DateTime(2026, 3, 1, 14, 0, 0), false, "equal: no change"},
      {3600, DateTime(2026, 3, 1, 13, 0, 0), true, "earlier: shortened"},
      {1800, DateTime(2026, 3, 1, 12, 30, 0), true, "earlier again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    changes.Reset();
    store.UpdateValidity(1, c.seconds, changes);
    EXPECT_TRUE(m->endTime.Equals(c.expectedEnd)) << m->endTime;
    EXPECT_EQ(changes.changed, c.changed ? 1 : 0);
  }

  TrafficMessage* unset = Add(MakePlainMessage(2));
  // The start of 1970 stands for a time that was not set. Without that exception, 60 seconds after
  // it would be earlier than the end and would cut the validity to a moment in 1970.
  unset->startTime = DateTime(1970, 1, 1, 0, 0, 0);
  unset->endTime = DateTime(2026, 3, 1, 14, 0, 0);
  changes.Reset();
  store.UpdateValidity(2, 60, changes);
  EXPECT_TRUE(unset->endTime.Equals(DateTime(2026, 3, 1, 14, 0, 0)));
  EXPECT_EQ(changes.changed, 0);
  store.UpdateValidity(77, 60, changes);
  EXPECT_EQ(changes.changed, 0);
}

TEST_F(TrafficMessageStoreTest, RemovalOfAMessageWithARequestedRerouteTellsTheOnRouteCheck) {
  CountingRemovalListener check;
  store.onRouteCheck = &check;
  struct Case {
    bool relevant;
    bool rerouteRequested;
    bool superseded;
    int expected;
    const char* what;
  };
  // The listener is told when a relevant message with a requested reroute leaves for good. A
  // superseded message is being replaced by its own update, so its removal is not reported.
  const Case cases[] = {
      {true, true, false, 1, "relevant, requested"},
      {true, true, true, 0, "superseded by its own update"},
      {true, false, false, 0, "no reroute requested"},
      {false, true, false, 0, "not route-relevant"},
  };
  std::int32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    check.pending = 0;
    TrafficMessage* m = Add(MakeDetailMessage(id, c.relevant));
    m->detail->rerouteRequested = c.rerouteRequested ? 1 : 0;
    m->superseded = c.superseded ? 1 : 0;
    EXPECT_TRUE(store.RemoveMessage(id, changes));
    EXPECT_EQ(check.pending, c.expected);
    ++id;
  }
  // The same holds for removal by source.
  check.pending = 0;
  TrafficMessage* m = Add(MakeDetailMessage(id, true));
  m->detail->rerouteRequested = 1;
  // This message was given no source, so a null source matches it and removes it.
  store.RemoveMessagesOfSource(nullptr, changes);
  EXPECT_EQ(check.pending, 1);
}

}  // namespace
