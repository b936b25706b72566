// The message book: what an arriving record does to the pending records, what a merged batch does
// to the active records and the manager (add, replace with a new id, withdraw, the premium rule),
// the state a replacement inherits, hand-backs of a record of both directions, CollectIds and Clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/LockFactory.h"
#include "support/TrafficSourceTestSupport.h"
#include "support/TrafficTestSupport.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

// A message that tells, when it is deleted, whether it had been superseded.
class WatchedMessage : public TrafficMessage {
 public:
  // The log is borrowed and has to outlive the message, because the destructor still writes to it.
  // A null log turns the reporting off.
  explicit WatchedMessage(std::vector<std::string>* log) : log_(log) {}
  // The superseded flag is read at the moment of deletion, so the entry tells whether the message
  // had been replaced by then. One entry per deleted message also lets a test count deletions, as
  // the check for four entries after Clear does.
  ~WatchedMessage() override {
    if (log_ != nullptr) log_->push_back(std::string(name) + (superseded ? " superseded" : " dropped"));
  }

 private:
  std::vector<std::string>* log_;
};

// Hands the book a fresh test lock per request. Read-write locks are answered with null, so code
// run by these tests must get by without one.
class RecordLocks : public LockFactory {
 public:
  Lockable* CreateLock() override { return new TrafficTestLock; }
  RwLock* CreateRwLock() override { return nullptr; }
};

// Wires a book to a working hub, manager and source, with one lock shared by the snapshot
// listener, the source and the store. The manager gives out the message ids, which the tests
// predict as 1, 2, 3 in merge order because each fixture starts afresh.
struct BookFixture {
  BookFixture() : snapshot(&lock), manager(&hub, &clock), source(32, 96, &manager, &lock), book(&locks) {
    hub.Attach(&snapshot);
    hub.store.SetLockable(&lock);
  }

  // A record of key loc with a located message whose events have the given codes.
  std::unique_ptr<TmcMessageRecord> Record(std::uint16_t loc, std::vector<int> codes, int level = 1,
                                           const char* name = "m") {
    // The codes go in twice: into the record's own list, which the pending merge unites, and into
    // the message's events. All message events get category 10, so a replacement built here counts
    // as neither worse nor milder than the message it replaces.
    auto r = std::make_unique<TmcMessageRecord>();
    r->loc = loc;
    r->serviceLevel = level;
    for (int c : codes) r->events.Add(TmcEventEntry{c, 0, 0, -1, 0});
    // A watched message reports its end to the fixture's log, which is how the tests see who was
    // deleted and in what state.
    r->message = std::make_unique<WatchedMessage>(&log);
    r->message->SetName(name);
    r->message->detail = std::make_unique<TrafficMessageDetail>();
    for (int c : codes) r->message->events.Add(TrafficEvent{0, 10, c});
    return r;
  }
  // A withdrawal made here has neither events nor a message, so deleting it leaves no entry in the
  // log.
  std::unique_ptr<TmcMessageRecord> Withdrawal(std::uint16_t loc) {
    auto r = std::make_unique<TmcMessageRecord>();
    r->loc = loc;
    r->withdrawn = 1;
    return r;
  }
  // Runs a batch of the given records through Merge and deletes what the book left in the list.
  void MergeBatch(std::vector<std::unique_ptr<TmcMessageRecord>> records) {
    // Merge works on raw pointers and changes the list it is given. Ownership is released first,
    // and whatever is still listed afterwards is deleted here, so a record the book keeps must no
    // longer be reachable through the list, or it would be deleted under the book.
    std::vector<TmcMessageRecord*> list;
    for (auto& r : records) list.push_back(r.release());
    book.Merge(list, &source);
    for (TmcMessageRecord* r : list) delete r;
  }
  // Walks the store's map until the position becomes null. The ids are sorted so that expectations
  // do not depend on the order in which the map yields its entries.
  std::vector<std::int32_t> StoreIds() {
    std::vector<std::int32_t> ids;
    MapPosition p = hub.store.messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      hub.store.messages.GetNextAssoc(p, id, m);
      ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The result of Lookup is ignored, so the pointer starts as null to give a defined answer for an
  // id that is not stored.
  TrafficMessage* StoreMessage(std::int32_t id) {
    TrafficMessage* m = nullptr;
    hub.store.messages.Lookup(id, m);
    return m;
  }

  // Members are destroyed in reverse order of declaration. The log stands first and so outlives
  // the book, whose remaining records still write to it when their messages die; the book stands
  // last because it uses the lock factory above it.
  std::vector<std::string> log;
  TrafficTestLock lock;
  TrafficInfoHub hub;
  RecordingListener snapshot;
  ClockStorage clock;
  TrafficSourceManager manager;
  TestSource source;
  RecordLocks locks;
  TmcMessageBook book;
};

// Keeps the order of the event list, so a comparison checks the order of joined events as well as
// their content.
std::vector<int> EventCodes(const TmcMessageRecord& r) {
  std::vector<int> codes;
  for (int i = 0; i < r.events.GetSize(); ++i) codes.push_back(r.events[i].ec);
  return codes;
}

TEST(MessageBookTest, ArrivingRecordsJoinOrReplaceThePendingRecordOfTheirKey) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::vector<int>, bool>> arrivals;  // events, withdrawn; all of key 5
    std::vector<int> events;
    bool withdrawn;
  };
  // In the first case 102 arrives twice and is kept once. The other cases show that withdrawn
  // sticks: a withdrawal throws away the events collected before it, while events coming later are
  // added to it without clearing the flag.
  const Case cases[] = {
      {"union of the events", {{{101, 102}, false}, {{102, 103}, false}}, {101, 102, 103}, false},
      {"a withdrawal replaces the pending record", {{{101}, false}, {{}, true}}, {}, true},
      {"a pending withdrawal that receives events stays one", {{{}, true}, {{101}, false}}, {101}, true},
      {"a record after a withdrawal joins it", {{{101}, false}, {{}, true}, {{102}, false}}, {102}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BookFixture f;
    // Withdrawals in this test are made by Record with no codes, so unlike those of Withdrawal
    // they carry a message.
    for (const auto& [codes, withdrawn] : c.arrivals) {
      auto r = f.Record(5, codes);
      r->withdrawn = withdrawn ? 1 : 0;
      f.book.AddRecord(std::move(r));
    }
    // A null record is ignored; the pending count of one checked next would show it otherwise.
    f.book.AddRecord(nullptr);
    std::vector<TmcMessageRecord*> pending = f.book.TakePending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(EventCodes(*pending[0]), c.events);
    EXPECT_EQ(pending[0]->withdrawn, c.withdrawn ? 1 : 0);
    EXPECT_EQ(f.book.GetPendingCount(), 0);
    // TakePending empties the book and passes ownership to the caller, so the test has to delete
    // what it took.
    delete pending[0];
  }
}

// The numbers fit a bucket of key / 16 modulo 73: 16 and 17 both give 1, and 32 gives 2. Within a
// bucket the latest arrival comes first, so adding 32, 16, 17 yields 17, 16, 32.
TEST(MessageBookTest, TakePendingFollowsTheBucketOrder) {
  BookFixture f;
  // Keys 16 and 32 fall in buckets 1 and 2 of 73; 17 shares bucket 1 with 16 and comes first.
  for (std::uint16_t key : {32, 16, 17}) f.book.AddRecord(f.Record(key, {101}));
  std::vector<TmcMessageRecord*> pending = f.book.TakePending();
  std::vector<std::uint32_t> keys;
  for (TmcMessageRecord* r : pending) keys.push_back(r->GetKey());
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{17, 16, 32}));
  for (TmcMessageRecord* r : pending) delete r;
}

TEST(MessageBookTest, KeysChosenForOneBucketAreFoundWithoutWalkingTheirChain) {
  BookFixture f;
  // Location codes 1168 apart (with any low four bits) all fall into bucket 0 of the 73 pending
  // buckets: without an index every arriving record compares the keys of all before it.
  std::vector<std::uint16_t> keys;
  // This makes 640 keys. The largest is 1168 * 39 + 15 = 45567, which still fits 16 bits, so the
  // cast loses nothing and no two keys coincide. Since 1168 is 16 * 73, dividing by 16 gives a
  // multiple of 73 for all of them.
  for (int k = 0; k < 40; ++k) {
    for (int low = 0; low < 16; ++low) keys.push_back(static_cast<std::uint16_t>(1168 * k + low));
  }
  for (std::uint16_t key : keys) f.book.AddRecord(f.Record(key, {101}));
  // A plain walk along one bucket would need up to 639 comparisons for the last key, so a bound of
  // 32 fails clearly if lookups go back to following the chain.
  EXPECT_LT(f.book.GetWorstLookup(), 32);
  // A further record of one of the keys still finds its pending record and joins it.
  f.book.AddRecord(f.Record(keys[5], {102}));
  std::vector<TmcMessageRecord*> pending = f.book.TakePending();
  // The batch keeps the bucket's order: the latest key first.
  std::vector<std::uint32_t> taken;
  for (TmcMessageRecord* r : pending) taken.push_back(r->GetKey());
  EXPECT_EQ(taken, std::vector<std::uint32_t>(keys.rbegin(), keys.rend()));
  ASSERT_EQ(pending.size(), keys.size());
  // The batch is in reverse order of arrival, so the key added at index 5 sits at 640 - 1 - 5 =
  // 634.
  EXPECT_EQ(EventCodes(*pending[keys.size() - 1 - 5]), (std::vector<int>{101, 102}));
  f.book.Merge(pending, &f.source);
  for (TmcMessageRecord* r : pending) delete r;
  EXPECT_EQ(f.book.GetActiveCount(), static_cast<int>(keys.size()));
  // The same bound is checked again after the merge, when all 640 records have become active.
  EXPECT_LT(f.book.GetWorstLookup(), 32);
}

TEST(MessageBookTest, MergeAddsReplacesAndWithdraws) {
  BookFixture f;
  // The batch is built in a lambda because a braced initializer list copies its elements, and
  // unique pointers can only be moved.
  f.MergeBatch([&] {
    std::vector<std::unique_ptr<TmcMessageRecord>> v;
    v.push_back(f.Record(5, {101}, 1, "first"));
    v.push_back(f.Record(6, {101}, 4, "premium"));
    v.push_back(f.Record(7, {101}, 1, "withdrawn later"));
    return v;
  }());
  // Merging alone made the source known to the manager; the test never registers it.
  EXPECT_TRUE(f.manager.HasSource(&f.source));
  EXPECT_EQ(f.StoreIds(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(f.book.GetActiveRecords().size(), 3u);

  // A replacement (new id, old one superseded), a lower service for the premium key (nothing
  // changes), a withdrawal (the message leaves), a record without events (passed over).
  f.MergeBatch([&] {
    std::vector<std::unique_ptr<TmcMessageRecord>> v;
    v.push_back(f.Record(5, {102}, 1, "second"));
    v.push_back(f.Record(6, {102}, 1, "not premium"));
    v.push_back(f.Withdrawal(7));
    v.push_back(f.Record(8, {}, 1, "no events"));
    return v;
  }());
  std::vector<std::int32_t> ids = f.StoreIds();
  ASSERT_EQ(ids.size(), 2u);
  std::vector<std::string> names;
  for (std::int32_t id : ids) names.push_back(f.StoreMessage(id)->name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"premium", "second"}));
  EXPECT_EQ(ids.back(), 4);  // the replacement got the next id
  // The order of deletion is not part of what is tested, so the log is sorted. Four messages
  // ended: the replaced one, the two that never became active and the withdrawn one. Just the
  // replaced one carries the superseded flag.
  std::sort(f.log.begin(), f.log.end());
  EXPECT_EQ(f.log, (std::vector<std::string>{"first superseded", "no events dropped", "not premium dropped",
                                             "withdrawn later dropped"}));
  EXPECT_EQ(f.book.GetActiveCount(), 2);
  EXPECT_EQ(f.book.FindById(4)->loc, 5);
  // The id of the replaced message no longer leads to a record, although key 5 is still active
  // under id 4.
  EXPECT_EQ(f.book.FindById(1), nullptr);
}

TEST(MessageBookTest, AReplacementInheritsTheStateOfTheOldMessage) {
  struct Case {
    const char* what;
    bool oldRelevant, oldRerouted, newRelevant;
    int oldCategory, newCategory;
    unsigned oldLength, newLength;
    // Expected on the new message.
    int rerouteRequested, changedSinceReroute, shown;
  };
  // A lower category number is the worse one: going from 5 to 3 clears shown, going from 5 to 7
  // keeps it. The reroute flags pass on when both messages are relevant and the old one was
  // rerouted; then a change of category or length, in either direction, sets changedSinceReroute.
  // The shown flag follows its own rule, so it is cleared for a worse category even when no
  // reroute had taken place.
  const Case cases[] = {
      {"same situation", true, true, true, 5, 5, 100, 100, 1, 0, 1},
      {"worse category", true, true, true, 5, 3, 100, 100, 1, 1, 0},
      {"milder category", true, true, true, 5, 7, 100, 100, 1, 1, 1},
      {"longer", true, true, true, 5, 5, 100, 200, 1, 1, 0},
      {"shorter", true, true, true, 5, 5, 200, 100, 1, 1, 1},
      {"old not rerouted", true, false, true, 5, 3, 100, 100, 0, 0, 0},
      {"old not relevant", false, true, true, 5, 5, 100, 100, 0, 0, 1},
      {"new not relevant", true, true, false, 5, 5, 100, 100, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrafficMessage from;
    TrafficMessage to;
    from.detail = std::make_unique<TrafficMessageDetail>();
    to.detail = std::make_unique<TrafficMessageDetail>();
    // Class value 30 is what makes a message relevant in these cases; without it the class list
    // stays empty.
    if (c.oldRelevant) from.detail->classValues.Add(30);
    if (c.newRelevant) to.detail->classValues.Add(30);
    from.detail->rerouteRequested = c.oldRerouted ? 1 : 0;
    from.detail->avoid = 1;
    from.events.Add(TrafficEvent{0, static_cast<std::uint8_t>(c.oldCategory), 1});
    to.events.Add(TrafficEvent{0, static_cast<std::uint8_t>(c.newCategory), 1});
    from.detail->maxLength = c.oldLength;
    to.detail->maxLength = c.newLength;
    from.shown = 1;
    from.announced = 1;
    // Cleared beforehand so that a 1 found afterwards must come from the carry-over.
    to.detail->changedSinceReroute = 0;
    CarryOverMessageState(from, to);
    EXPECT_EQ(to.detail->rerouteRequested, c.rerouteRequested);
    EXPECT_EQ(to.detail->changedSinceReroute, c.changedSinceReroute);
    EXPECT_EQ(to.detail->avoid, 1);
    EXPECT_EQ(to.shown, c.shown);
    EXPECT_EQ(to.announced, c.shown);
  }
}

TEST(MessageBookTest, AMergeCarriesTheShownFlagIntoTheReplacement) {
  BookFixture f;
  std::vector<std::unique_ptr<TmcMessageRecord>> first;
  first.push_back(f.Record(5, {101}));
  f.MergeBatch(std::move(first));
  // Set straight on the stored message, as if it had been displayed. The second record has the
  // same event and category, so the replacement, stored under id 2, is no worse and may keep the
  // flag.
  f.StoreMessage(1)->shown = 1;
  std::vector<std::unique_ptr<TmcMessageRecord>> second;
  second.push_back(f.Record(5, {101}));
  f.MergeBatch(std::move(second));
  ASSERT_NE(f.StoreMessage(2), nullptr);
  EXPECT_EQ(f.StoreMessage(2)->shown, 1);
}

TEST(MessageBookTest, ARecordOfBothDirectionsStaysUntilBothMessagesAreHandedBack) {
  BookFixture f;
  // One record with two messages takes two ids in a row, here 1 and 2, and both lead back to it.
  auto r = f.Record(5, {101}, 1, "there");
  r->bothDirections = 1;
  r->secondMessage = std::make_unique<WatchedMessage>(&f.log);
  r->secondMessage->SetName("back");
  r->secondMessage->events.Add(TrafficEvent{0, 10, 101});
  std::vector<std::unique_ptr<TmcMessageRecord>> batch;
  batch.push_back(std::move(r));
  f.MergeBatch(std::move(batch));
  EXPECT_EQ(f.StoreIds(), (std::vector<std::int32_t>{1, 2}));
  std::vector<std::int32_t> collected;
  f.book.CollectIds(1, collected);
  EXPECT_EQ(collected, (std::vector<std::int32_t>{1, 2}));

  // The expiry removed the first message from the store and handed it back.
  f.manager.Lock();
  // Removal from the store needs the manager's lock and an opened set of changes. It does not
  // delete the message: the book's record still owns it, which the empty log further down
  // confirms.
  f.manager.BeginChanges();
  f.manager.RemoveMessage(1, &f.source);
  f.manager.Unlock();
  f.book.HandBack(1);
  // An empty batch gives the book a merge in which to deal with the id handed back. The record
  // survives it, because message 2 is still in the store.
  f.MergeBatch({});
  EXPECT_EQ(f.book.GetActiveCount(), 1);
  EXPECT_EQ(f.book.FindById(2)->loc, 5);
  EXPECT_TRUE(f.log.empty());

  f.manager.Lock();
  f.manager.BeginChanges();
  f.manager.RemoveMessage(2, &f.source);
  f.manager.Unlock();
  f.book.HandBack(2);
  f.book.HandBack(77);  // unknown: ignored
  f.MergeBatch({});
  EXPECT_EQ(f.book.GetActiveCount(), 0);
  std::sort(f.log.begin(), f.log.end());
  EXPECT_EQ(f.log, (std::vector<std::string>{"back dropped", "there dropped"}));
}

TEST(MessageBookTest, CollectIdsSelectsByServiceMaskAndClearEmptiesEverything) {
  BookFixture f;
  std::vector<std::unique_ptr<TmcMessageRecord>> batch;
  batch.push_back(f.Record(5, {101}, 1));
  batch.push_back(f.Record(6, {101}, 2));
  batch.push_back(f.Record(7, {101}, 4));
  f.MergeBatch(std::move(batch));
  struct Case {
    std::int32_t mask;
    std::vector<std::uint16_t> locs;
  };
  // The mask is tested bit by bit against the service level: 6 is 2 + 4 and picks locations 6 and
  // 7, while 8 and 0 match none of the levels used.
  const Case cases[] = {{1, {5}}, {2, {6}}, {4, {7}}, {6, {6, 7}}, {8, {}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    std::vector<std::int32_t> ids;
    f.book.CollectIds(c.mask, ids);
    std::vector<std::uint16_t> locs;
    for (std::int32_t id : ids) locs.push_back(f.book.FindById(id)->loc);
    std::sort(locs.begin(), locs.end());
    EXPECT_EQ(locs, c.locs);
  }
  // Leaves one record pending, so that Clear meets pending and active records at once.
  f.book.AddRecord(f.Record(9, {101}));
  // The expiry took message 1 out of the store and handed it back.
  f.manager.Lock();
  f.manager.BeginChanges();
  f.manager.RemoveMessage(1, &f.source);
  f.manager.Unlock();
  // Clear now meets an id that was handed back with no merge in between, and whose message has
  // already left the store.
  f.book.HandBack(1);
  f.book.Clear(&f.source);
  EXPECT_TRUE(f.StoreIds().empty());
  EXPECT_EQ(f.book.GetActiveCount(), 0);
  EXPECT_EQ(f.book.GetPendingCount(), 0);
  // Three active messages and one pending one: four entries mean that none was leaked and none
  // deleted twice.
  EXPECT_EQ(f.log.size(), 4u);
}

TEST(MessageBookTest, ABatchReturnedBeforeNewerRecordsKeepsTheirOrder) {
  BookFixture f;
  std::vector<TmcMessageRecord*> old{f.Record(5, {101}).release(), f.Record(6, {101}).release(),
                                     f.Record(7, {101}).release()};
  // Arrived meanwhile: further events for 5, a withdrawal of 6.
  f.book.AddRecord(f.Record(5, {101, 102}));
  f.book.AddRecord(f.Withdrawal(6));
  // The returned batch counts as older than what is already pending. So 5 ends with the union 101,
  // 102, the withdrawal of 6 wins over its old record, and 7, which has no newer record, comes
  // back unchanged. The book takes the records over; the test does not touch the old list again.
  f.book.ReturnPending(old);
  std::vector<TmcMessageRecord*> pending = f.book.TakePending();
  ASSERT_EQ(pending.size(), 3u);
  for (TmcMessageRecord* r : pending) {
    if (r->loc == 5) {
      EXPECT_EQ(EventCodes(*r), (std::vector<int>{101, 102}));
    } else if (r->loc == 6) {
      EXPECT_EQ(r->withdrawn, 1);
    } else {
      EXPECT_EQ(EventCodes(*r), (std::vector<int>{101}));
    }
    delete r;
  }
}

}  // namespace
