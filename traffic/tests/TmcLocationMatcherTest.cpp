// The location matcher on a map the map compiler makes of a drawn extract (with its derived TMC
// table), read through the real map file set, block cache and object index: point locations,
// extents, both directions, the walk's end, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "traffic/model/TrafficMessage.h"
#include "traffic/tests/support/TmcMatcherMap.h"
#include "traffic/tmc/TmcLocationMatcher.h"
#include "traffic/tmc/TmcMessageRecord.h"
#include "tools/mapwriter/TmcTableWriter.h"

namespace {

class OneRecord : public TmcLocationRequest {
 public:
  TmcMessageRecord* CurrentRecord() override { return record; }
  TmcMessageRecord* record = nullptr;
};

class Wakes : public DataReadyListener {
 public:
  void OnDataReady() override { ++count; }
  int count = 0;
};

class TmcLocationMatcherTest : public ::testing::Test {
 protected:
  TmcLocationMatcherTest() : TmcLocationMatcherTest(std::make_unique<TmcMatcherMap>()) {}
  explicit TmcLocationMatcherTest(std::unique_ptr<TmcMatcherMap> drawn)
      : owned(std::move(drawn)), map(*owned), matcher(map.stack->Info(), &map.stack->cache) {
    matcher.Start(&lock);
    matcher.SetListener(&wakes);
  }

  std::unique_ptr<TmcMessageRecord> Record(std::uint16_t code, std::uint8_t extent, std::uint8_t direction) {
    return MatcherRecord(code, extent, direction);
  }

  // Steps until the record is done or a status is stored; later: every read waits until the test
  // completes it.
  int Run(TmcMessageRecord* record, bool later = false) {
    request.record = record;
    map.stack->files.SetDeferred(later);
    int answer = 0;
    for (int i = 0; i < 10000; ++i) {
      answer = matcher.Step(&request);
      if (answer == TmcLocationMatcher::kWaiting) {
        if (!map.stack->files.CompleteOne()) ADD_FAILURE() << "waiting without a read";
        continue;
      }
      if (answer >= TmcLocationMatcher::kRecordDone) break;
    }
    map.stack->files.SetDeferred(false);
    return answer;
  }

  // The ids of a derived d-list in the order the matcher adds them (the location's end first).
  static std::vector<std::uint32_t> Reversed(const std::vector<std::uint32_t>& links) {
    return {links.rbegin(), links.rend()};
  }
  static std::vector<std::uint32_t> Links(const TrafficMessageDetail& d) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < d.links.GetSize(); ++i) out.push_back(d.links[i]);
    return out;
  }
  MapPoint NodePoint(const TmcDerivedLocation& l, int d) const {
    return map.compilation->network.nodes[l.nodes[d].front()];
  }

  std::unique_ptr<TmcMatcherMap> owned;
  TmcMatcherMap& map;
  memorymap::RecursiveLock lock;
  Wakes wakes;
  OneRecord request;
  TmcLocationMatcher matcher;
};

TEST_F(TmcLocationMatcherTest, AnExtentOfOneStepInEitherDirection) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  for (const bool later : {true, false}) {  // later first: nothing is cached yet
    for (const int d : {0, 1}) {
      SCOPED_TRACE(std::string(later ? "reads later" : "reads at once") + ", direction " + std::to_string(d));
      const TmcDerivedLocation* upstream = map.ByCode(l2->neighbour[d]);
      ASSERT_NE(upstream, nullptr);
      auto record = Record(l2->code, 1, static_cast<std::uint8_t>(d));
      const int wakesBefore = wakes.count;
      ASSERT_EQ(Run(record.get(), later), TmcLocationMatcher::kRecordDone) << "status " << request.status;
      if (later && d == 0) {
        EXPECT_GT(wakes.count, wakesBefore) << "a wait ended by a read wakes the worker";
      }
      const TrafficMessageDetail& detail = *record->message->detail;
      EXPECT_EQ(Links(detail), Reversed(l2->links[d]));
      EXPECT_EQ(detail.lastLink, l2->links[d].back());
      EXPECT_EQ(detail.firstLink, l2->links[d].front());
      EXPECT_STREQ(detail.endLocation, l2->name.c_str());
      EXPECT_STREQ(detail.startLocation, upstream->name.c_str());
      EXPECT_STREQ(detail.endRoad, (d == 1 ? l2->secondText : l2->firstText).c_str());
      EXPECT_STREQ(detail.startRoad, (d == 1 ? upstream->firstText : upstream->secondText).c_str());
      EXPECT_STREQ(detail.roadNumber, "B1");
      EXPECT_EQ(detail.roadNumberPreferred, 1);
      ASSERT_NE(detail.position, nullptr);
      EXPECT_EQ(*detail.position, NodePoint(*upstream, d));
      ASSERT_NE(detail.secondPosition, nullptr);
      EXPECT_EQ(*detail.secondPosition, NodePoint(*l2, d));
      EXPECT_EQ(record->message->group, 49);
      EXPECT_GT(detail.length, 0u);
      EXPECT_GT(detail.freeFlowSpeed, 0u);
      EXPECT_NEAR(detail.expectedSpeed, 30u, 1u) << "every class capped at 30";
      EXPECT_EQ(record->secondMessage, nullptr);
    }
  }
}

TEST_F(TmcLocationMatcherTest, APointLocation) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  auto record = Record(l2->code, 0, 1);
  ASSERT_EQ(Run(record.get()), TmcLocationMatcher::kRecordDone) << "status " << request.status;
  const TrafficMessageDetail& detail = *record->message->detail;
  // No flagged link: the d-list's entry 0, the link arriving at the junction.
  ASSERT_EQ(detail.links.GetSize(), 1);
  EXPECT_EQ(detail.links[0], l2->links[1].back());
  EXPECT_EQ(detail.firstLink, l2->links[1].back());
  EXPECT_STREQ(detail.startLocation, "");
  EXPECT_STREQ(detail.endLocation, l2->name.c_str());
}

TEST_F(TmcLocationMatcherTest, BothDirections) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  const TmcDerivedLocation* upstream = map.ByCode(l2->neighbour[1]);
  ASSERT_NE(upstream, nullptr);
  auto record = Record(l2->code, 1, 1);
  record->bothDirections = 1;
  ASSERT_EQ(Run(record.get()), TmcLocationMatcher::kRecordDone) << "status " << request.status;
  ASSERT_NE(record->secondMessage, nullptr);
  const TrafficMessageDetail& second = *record->secondMessage->detail;
  // The other direction starts where the first extent ended and walks back to the primary.
  EXPECT_EQ(Links(second), Reversed(upstream->links[0]));
  EXPECT_STREQ(second.endLocation, upstream->name.c_str());
  EXPECT_STREQ(second.startLocation, l2->name.c_str());
  EXPECT_EQ(second.lastLinkSet, 0);
  EXPECT_EQ(second.secondPosition, nullptr);
  ASSERT_NE(second.position, nullptr);
  EXPECT_EQ(second.firstLinkSet, 1);
}

TEST_F(TmcLocationMatcherTest, AnExtentLongerThanTheRoad) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  auto record = Record(l2->code, 9, 1);
  ASSERT_EQ(Run(record.get()), TmcLocationMatcher::kRecordDone) << "status " << request.status;
  // The walk goes to the road's start; every location's links on the way are added.
  std::vector<std::uint32_t> expected;
  const TmcDerivedLocation* at = l2;
  const TmcDerivedLocation* previous = nullptr;
  while (at != nullptr) {
    const std::vector<std::uint32_t> own = Reversed(at->links[1]);
    expected.insert(expected.end(), own.begin(), own.end());
    previous = at;
    at = at->neighbour[1] != 0 ? map.ByCode(at->neighbour[1]) : nullptr;
  }
  EXPECT_EQ(Links(*record->message->detail), expected);
  EXPECT_STREQ(record->message->detail->startLocation, previous->name.c_str());
}

// A road with a name and no number gives its primary name as the road number, not preferred; a
// message that does not matter for routing is located without length, speeds or delay.
TEST_F(TmcLocationMatcherTest, ANamedRoadAndAMessageWithoutClassValues) {
  const std::vector<const TmcDerivedLocation*> ring = map.Road("RINGSTRASSE");  // names are kept in capitals
  ASSERT_EQ(ring.size(), 3u);
  auto named = Record(ring[1]->code, 1, 1);
  ASSERT_EQ(Run(named.get()), TmcLocationMatcher::kRecordDone) << "status " << request.status;
  EXPECT_STREQ(named->message->detail->roadNumber, "Ringstrasse") << "title-cased";
  EXPECT_EQ(named->message->detail->roadNumberPreferred, 0);
  EXPECT_GT(named->message->detail->length, 0u);

  auto plain = Record(ring[1]->code, 1, 1);
  plain->message->detail->classValues.RemoveAll();
  ASSERT_EQ(Run(plain.get()), TmcLocationMatcher::kRecordDone) << "status " << request.status;
  const TrafficMessageDetail& detail = *plain->message->detail;
  EXPECT_EQ(Links(detail), Links(*named->message->detail));
  EXPECT_EQ(detail.length, 0u);
  EXPECT_EQ(detail.freeFlowSpeed, 0u);
  EXPECT_EQ(detail.expectedSpeed, 0u);
  EXPECT_EQ(detail.delay, 0u);
}

TEST_F(TmcLocationMatcherTest, FailuresCostTheRecordOnly) {
  struct Case {
    const char* what;
    std::uint8_t ltn;
    std::uint16_t code;
    int status;
  };
  const Case cases[] = {{"an unknown table", 5, 1, 1}, {"an unknown code", 63, 999, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = Record(c.code, 1, 1);
    record->ltn = c.ltn;
    request.status = 0;
    EXPECT_EQ(Run(record.get()), TmcLocationMatcher::kStatusStored);
    EXPECT_EQ(request.status, c.status);
    // The next record locates.
    request.status = 0;
    auto next = Record(map.Find("B1", "L2")->code, 1, 1);
    EXPECT_EQ(Run(next.get()), TmcLocationMatcher::kRecordDone);
  }
  request.status = 0;
  EXPECT_EQ(Run(nullptr), TmcLocationMatcher::kStatusStored);
  EXPECT_EQ(request.status, 6);
  EXPECT_EQ(matcher.Step(&request), TmcLocationMatcher::kStatusStored) << "6 aborts the request";
}

}  // namespace

namespace {

// A cancel at each wait of a record: what was held is given back, the withdrawn read's completion
// reaches nobody, and the next record locates (the sanitizer build sees any block left held).
TEST_F(TmcLocationMatcherTest, CancelAtEveryWait) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  const std::vector<std::uint8_t> bytes = map.compilation->writer.Build();
  int cancels = 0;
  for (int waitToCancel = 1; waitToCancel < 40; ++waitToCancel) {
    SCOPED_TRACE(waitToCancel);
    MatcherOnOwnStack own(memorymap::OneFile(bytes), &lock);
    auto record = Record(l2->code, 1, 1);
    request.record = record.get();
    request.status = 0;
    own.stack.files.SetDeferred(true);
    int waits = 0;
    int answer = 0;
    for (int i = 0; i < 10000; ++i) {
      answer = own.matcher.Step(&request);
      if (answer != TmcLocationMatcher::kWaiting) {
        if (answer >= TmcLocationMatcher::kRecordDone) break;
        continue;
      }
      if (++waits == waitToCancel) break;
      own.stack.files.CompleteOne();
    }
    const bool cancelled = answer == TmcLocationMatcher::kWaiting;
    if (cancelled) {
      ++cancels;
      own.matcher.Cancel();
      EXPECT_EQ(own.matcher.GetState(), 0);
      EXPECT_FALSE(own.matcher.IsWaiting());
      own.stack.files.CompleteAll();
    }
    own.stack.files.SetDeferred(false);
    auto next = Record(l2->code, 1, 1);
    request.record = next.get();
    request.status = 0;
    answer = 0;
    for (int i = 0; i < 10000 && answer < TmcLocationMatcher::kRecordDone; ++i) answer = own.matcher.Step(&request);
    ASSERT_EQ(answer, TmcLocationMatcher::kRecordDone) << "status " << request.status;
    EXPECT_EQ(Links(*next->message->detail), Reversed(l2->links[1]));
    EXPECT_EQ(HeldBlocks(own.stack), 0u) << "every block given back";
    if (!cancelled) break;  // the record had fewer waits
  }
  EXPECT_GT(cancels, 5) << "waits for index nodes, location blocks, object pages and parts";
}

// The matcher's lock that tells when another thread has to wait for it.
class ContendedLock : public Lockable {
 public:
  int Lock() override {
    if (!mutex_.try_lock()) {
      std::unique_lock<std::mutex> hold(stateMutex_);
      contended_ = true;
      contention_.notify_all();
      contention_.wait(hold, [this] { return holdBack_ == 0; });
      hold.unlock();
      mutex_.lock();
    }
    ++depth_;
    return 1;
  }
  int Unlock() override {
    if (--depth_ == 0) {
      std::lock_guard<std::mutex> hold(stateMutex_);
      if (holdBack_ > 0) --holdBack_;
      contention_.notify_all();
    }
    mutex_.unlock();
    return 1;
  }
  // A thread that finds the lock held (after telling AwaitContention) takes it only once its
  // holders have let it go that many times more: a later holder may come first.
  void HoldBackContenders(int releases) {
    std::lock_guard<std::mutex> hold(stateMutex_);
    holdBack_ = releases;
  }
  // Lets AwaitContention return without contention.
  void WakeWaiter() {
    {
      std::lock_guard<std::mutex> hold(stateMutex_);
      woken_ = true;
    }
    contention_.notify_all();
  }
  // True when another thread had to wait.
  bool AwaitContention() {
    std::unique_lock<std::mutex> hold(stateMutex_);
    contention_.wait(hold, [this] { return contended_ || woken_; });
    return contended_;
  }

 private:
  std::recursive_mutex mutex_;
  std::mutex stateMutex_;
  std::condition_variable contention_;
  bool contended_ = false;
  bool woken_ = false;
  int holdBack_ = 0;
  int depth_ = 0;  // the holder's holds
};

// The block cache's call for a wait has begun on the reading thread and waits for the matcher's
// lock while a cancel withdraws that wait and the next record begins a wait of its own: the late
// call is not that wait's answer (it used to be, and the record ended as one whose location has
// no name), and its block goes back.
TEST_F(TmcLocationMatcherTest, ACallForACancelledWaitDoesNotAnswerTheNextWait) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  ContendedLock matcherLock;
  MatcherOnOwnStack own(memorymap::OneFile(map.compilation->writer.Build()), &matcherLock);
  own.stack.files.SetDeferred(true);
  auto first = Record(l2->code, 1, 1);
  request.record = first.get();
  int answer = 0;
  for (int i = 0; i < 100 && answer != TmcLocationMatcher::kWaiting; ++i) answer = own.matcher.Step(&request);
  ASSERT_EQ(answer, TmcLocationMatcher::kWaiting);
  ASSERT_EQ(own.matcher.GetState(), 19) << "the first wait is one for a block of the cache";

  matcherLock.Lock();
  std::thread reader([&] { own.stack.files.CompleteOne(); });
  matcherLock.AwaitContention();  // the cache's call has begun and waits for the matcher
  own.matcher.Cancel();
  auto next = Record(l2->code, 1, 1);
  request.record = next.get();
  request.status = 0;
  answer = 0;
  for (int i = 0; i < 100 && answer != TmcLocationMatcher::kWaiting; ++i) answer = own.matcher.Step(&request);
  ASSERT_EQ(answer, TmcLocationMatcher::kWaiting);
  matcherLock.Unlock();
  reader.join();

  for (int i = 0; i < 10000; ++i) {
    answer = own.matcher.Step(&request);
    if (answer == TmcLocationMatcher::kWaiting) {
      ASSERT_TRUE(own.stack.files.CompleteOne()) << "waiting without a read";
      if (request.status != 0) answer = TmcLocationMatcher::kStatusStored;
    }
    if (answer >= TmcLocationMatcher::kRecordDone) break;
  }
  EXPECT_EQ(answer, TmcLocationMatcher::kRecordDone) << "status " << request.status;
  EXPECT_EQ(Links(*next->message->detail), Reversed(l2->links[1]));
  own.matcher.Stop();
  own.stack.files.CompleteAll();
  EXPECT_EQ(HeldBlocks(own.stack), 0u) << "every block given back";
}

// The matcher stops and goes, as the resolver ends it (stop, let go of the lock, delete the lock,
// delete the matcher), while it waits for a block or for an object index page: before the read has
// ended, or when the read's call has begun on the reading thread and waits for the matcher's lock
// (the stop takes the lock first). No call reaches the matcher or its lock after they have gone,
// and every block goes back. (A stop used to leave a block read's waiter with the cache, which
// called the deleted matcher when the read ended, and returned while a begun call still had to
// take the lock: uses after free the sanitizer build and ThreadSanitizer report.)
TEST_F(TmcLocationMatcherTest, AMatcherEndedDuringAReadIsNotCalledAfter) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  const std::vector<std::uint8_t> bytes = map.compilation->writer.Build();
  struct Case {
    const char* what;
    int state;  // of the wait
    bool callBegun;
  };
  const Case cases[] = {
      {"a block read waits", 19, false},
      {"a block read's call has begun", 19, true},
      {"an object index page read waits", 18, false},
      {"an object index page's call has begun", 18, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memorymap::MapStack stack(memorymap::OneFile(bytes));
    auto matcherLock = std::make_unique<ContendedLock>();
    auto ending = std::make_unique<TmcLocationMatcher>(stack.Info(), &stack.cache);
    ending->Start(matcherLock.get());
    stack.files.SetDeferred(true);
    auto record = Record(l2->code, 1, 1);
    request.record = record.get();
    request.status = 0;
    for (int i = 0; i < 10000 && !(ending->IsWaiting() && ending->GetState() == c.state); ++i) {
      if (ending->Step(&request) == TmcLocationMatcher::kWaiting && ending->GetState() != c.state) {
        ASSERT_TRUE(stack.files.CompleteOne()) << "waiting without a read";
      }
    }
    ASSERT_TRUE(ending->IsWaiting());
    ASSERT_EQ(ending->GetState(), c.state);

    std::thread reader;
    if (c.callBegun) {
      // The reading thread's call waits for the lock until the stop has let it go.
      matcherLock->HoldBackContenders(2);
      matcherLock->Lock();
      reader = std::thread([&] { stack.files.CompleteOne(); });
      matcherLock->AwaitContention();  // the call waits for the matcher
      matcherLock->Unlock();
    }
    ending->Stop();
    ending->Start(nullptr);
    matcherLock.reset();
    ending.reset();
    if (reader.joinable()) reader.join();
    stack.files.CompleteAll();
    stack.files.SetDeferred(false);
    EXPECT_EQ(HeldBlocks(stack), 0u) << "every block given back";
  }
}

// A code index of two levels (more codes than a leaf holds): the call for the root node has begun
// on the reading thread when the record is cancelled and the next one begins its own lookup with the
// same loader, or when the matcher stops. The late call writes nothing of the next lookup's and
// gives its node back; a stop frees the loader only once that call is over. (Such a call used to
// go on down the tree beside the next lookup, and a stop freed the loader its next node read would
// call: a use after free the sanitizer build reports.)
TEST(TmcLocationMatcherCodeIndexTest, ALookupCutOffWhileItsNodeIsReadTouchesNothingAfter) {
  const TmcMatcherMap map(700);
  ASSERT_GT(map.Table().locations.size(), std::size_t{TmcCodeIndexLoader::kMaxLeafEntries}) << "two index levels";
  const TmcDerivedLocation* first = &map.Table().locations.front();
  const std::vector<std::uint8_t> bytes = map.compilation->writer.Build();
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "cancelled");
    ContendedLock matcherLock;
    MatcherOnOwnStack own(memorymap::OneFile(bytes), &matcherLock);
    own.stack.files.SetDeferred(true);
    OneRecord request;
    auto record = MatcherRecord(first->code, 0, 1);
    request.record = record.get();
    int answer = 0;
    for (int i = 0; i < 10000 && own.matcher.GetState() != 17; ++i) {
      answer = own.matcher.Step(&request);
      if (answer == TmcLocationMatcher::kWaiting && own.matcher.GetState() != 17) own.stack.files.CompleteOne();
    }
    ASSERT_EQ(own.matcher.GetState(), 17) << "waiting for the root node";
    ASSERT_TRUE(own.matcher.IsWaiting());

    matcherLock.Lock();
    std::thread reader([&] {
      own.stack.files.CompleteOne();
      matcherLock.WakeWaiter();  // the call did not wait for the matcher
    });
    EXPECT_TRUE(matcherLock.AwaitContention()) << "the node's call waits for the matcher";
    if (stop) {
      // The late call and the stop may take the lock in either order: both end the same.
      matcherLock.Unlock();
      own.matcher.Stop();
      reader.join();
      own.stack.files.CompleteAll();
      EXPECT_EQ(HeldBlocks(own.stack), 0u) << "every block given back";
      continue;
    }
    own.matcher.Cancel();
    auto next = MatcherRecord(first->code, 0, 1);
    request.record = next.get();
    request.status = 0;
    answer = 0;
    for (int i = 0; i < 100 && answer != TmcLocationMatcher::kWaiting; ++i) answer = own.matcher.Step(&request);
    ASSERT_EQ(answer, TmcLocationMatcher::kWaiting);
    EXPECT_EQ(own.matcher.GetState(), 17) << "the next lookup waits for its leaf";
    matcherLock.Unlock();
    reader.join();
    for (int i = 0; i < 10000; ++i) {
      answer = own.matcher.Step(&request);
      if (answer == TmcLocationMatcher::kWaiting) {
        ASSERT_TRUE(own.stack.files.CompleteOne()) << "waiting without a read";
        if (request.status != 0) answer = TmcLocationMatcher::kStatusStored;
      }
      if (answer >= TmcLocationMatcher::kRecordDone) break;
    }
    EXPECT_EQ(answer, TmcLocationMatcher::kRecordDone) << "status " << request.status;
    EXPECT_STREQ(next->message->detail->endLocation, first->name.c_str());
    own.matcher.Stop();
    own.stack.files.CompleteAll();
    EXPECT_EQ(HeldBlocks(own.stack), 0u) << "every block given back";
  }
}

// A read that fails at any wait of a record ends that record with a status that costs the record
// alone (1 to 5), with every block given back. The file set gives up a file whose read failed, so
// the next record ends with a status too, holding nothing either. Each case on a map of its own.
TEST_F(TmcLocationMatcherTest, AFailedReadAtEveryWaitCostsTheRecordOnly) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  const std::vector<std::uint8_t> bytes = map.compilation->writer.Build();
  int failures = 0;
  for (int waitToFail = 1; waitToFail < 40; ++waitToFail) {
    SCOPED_TRACE(waitToFail);
    MatcherOnOwnStack own(memorymap::OneFile(bytes), &lock);
    memorymap::MapStack& stack = own.stack;
    TmcLocationMatcher& fresh = own.matcher;
    auto record = Record(l2->code, 1, 1);
    request.record = record.get();
    request.status = 0;
    stack.files.SetDeferred(true);
    int waits = 0;
    int answer = 0;
    for (int i = 0; i < 10000; ++i) {
      answer = fresh.Step(&request);
      if (answer == TmcLocationMatcher::kWaiting) {
        ASSERT_TRUE(stack.files.CompleteOne(++waits == waitToFail));
        // The failure the read's completion stored waits in the request, as the resolver finds it.
        if (request.status != 0) answer = TmcLocationMatcher::kStatusStored;
      }
      if (answer >= TmcLocationMatcher::kRecordDone) break;
    }
    stack.files.SetDeferred(false);
    if (waits < waitToFail) break;  // the record had fewer waits
    ++failures;
    EXPECT_EQ(answer, TmcLocationMatcher::kStatusStored);
    EXPECT_GE(request.status, 1);
    EXPECT_LE(request.status, 5);
    EXPECT_EQ(fresh.GetState(), 0);
    EXPECT_FALSE(fresh.IsWaiting());
    auto next = Record(l2->code, 1, 1);
    request.record = next.get();
    request.status = 0;
    for (int i = 0; i < 10000; ++i) {
      answer = fresh.Step(&request);
      if (answer >= TmcLocationMatcher::kRecordDone) break;
    }
    EXPECT_LT(request.status, 6) << "the request goes on";
    EXPECT_EQ(HeldBlocks(stack), 0u) << "every block given back";
  }
  EXPECT_GT(failures, 5) << "failed reads of index nodes, location blocks, object pages and parts";
}

}  // namespace

namespace {

// Metres of each road link of a compilation by its link id (direction bit cleared).
std::map<std::uint32_t, std::uint32_t> LinkLengths(const MapCompilation& c) {
  std::map<std::uint32_t, std::uint32_t> out;
  for (const RoadBlockPlan& plan : c.roadBlocks) {
    for (std::size_t e = 0; e < plan.links.size(); ++e) out[plan.id << 8 | static_cast<std::uint32_t>(e)] = c.links[plan.links[e]].length;
  }
  return out;
}
constexpr std::uint32_t kDirectionBit = 1u << 27;

// The links of an extent: the d-lists of the locations from the primary back to the one before
// the secondary, each read from its end, as the matcher adds them.
std::vector<std::uint32_t> ExtentLinks(const std::vector<const TmcDerivedLocation*>& order, std::size_t primary,
                                       std::size_t extent, int d) {
  std::vector<std::uint32_t> out;
  for (std::size_t k = 0; k < extent; ++k) {
    const std::vector<std::uint32_t>& own = order[primary - k]->links[d];
    out.insert(out.end(), own.rbegin(), own.rend());
  }
  return out;
}

class TmcLongRoadTest : public TmcLocationMatcherTest {
 protected:
  TmcLongRoadTest() : TmcLocationMatcherTest(std::make_unique<TmcMatcherMap>(300)) {}
};

// Extents of three steps from every location of a road of more locations than one location block
// holds, in both directions: the walk crosses location blocks (a reference entry costs a code
// lookup) and map blocks; links, end links, names and length are those of the locations passed.
TEST_F(TmcLongRoadTest, ExtentsAcrossLocationAndMapBlockBorders) {
  const std::vector<const TmcDerivedLocation*> road = map.Road("B9");
  ASSERT_GT(road.size(), std::size_t{128}) << "more locations than one location block holds";
  const std::map<std::uint32_t, std::uint32_t> lengths = LinkLengths(*map.compilation);
  constexpr std::size_t kExtent = 3;
  int crossings = 0;
  for (const int d : {1, 0}) {
    // Direction 1 travels the road in its order, so a location's upstream neighbour is the one before.
    std::vector<const TmcDerivedLocation*> order = road;
    if (d == 0) order.assign(road.rbegin(), road.rend());
    for (std::size_t i = kExtent; i < order.size(); ++i) {
      SCOPED_TRACE("direction " + std::to_string(d) + ", location " + order[i]->name);
      ASSERT_EQ(order[i]->neighbour[d], order[i - 1]->code);
      auto record = Record(order[i]->code, kExtent, static_cast<std::uint8_t>(d));
      ASSERT_EQ(Run(record.get(), i % 16 == 0), TmcLocationMatcher::kRecordDone) << "status " << request.status;
      const TrafficMessageDetail& detail = *record->message->detail;
      const std::vector<std::uint32_t> expected = ExtentLinks(order, i, kExtent, d);
      EXPECT_EQ(Links(detail), expected);
      EXPECT_EQ(detail.lastLink, order[i]->links[d].back());
      EXPECT_EQ(detail.firstLink, order[i - kExtent + 1]->links[d].front());
      EXPECT_STREQ(detail.endLocation, order[i]->name.c_str());
      EXPECT_STREQ(detail.startLocation, order[i - kExtent]->name.c_str());
      std::uint32_t metres = 0;
      std::set<std::uint32_t> blocks;
      for (const std::uint32_t link : expected) {
        metres += lengths.at(link & ~kDirectionBit);
        blocks.insert(link >> 8 & 0xE7FFFF);
      }
      EXPECT_NEAR(detail.length, metres, metres / 100 + 2);
      if (blocks.size() > 1) ++crossings;
    }
  }
  EXPECT_GT(crossings, 0) << "some extents cross a map block border";

  // An extent longer than the chain of neighbours: the walk ends at the road's first end.
  const std::size_t primary = 200;
  auto record = Record(road[primary]->code, 255, 1);
  ASSERT_EQ(Run(record.get(), true), TmcLocationMatcher::kRecordDone) << "status " << request.status;
  EXPECT_EQ(Links(*record->message->detail), ExtentLinks(road, primary, primary + 1, 1));
  EXPECT_EQ(record->message->detail->firstLink, road[1]->links[1].front()) << "from the location before the last";
  EXPECT_STREQ(record->message->detail->startLocation, road.front()->name.c_str());
}

// One location stored in two map files, the west piece of B 9 in the first and the east piece in
// the second, under a table both files list. The location at the border is found in the first
// file; its also-in-other-files flag makes the matcher look it up in the second too, and the
// records of both are joined before links are taken. A code only the second file has is found
// there after the first file's index said no. Every block is given back after each record.
TEST(TmcLocationInTwoFilesTest, RecordsOfBothFilesAreJoined) {
  TmcMatcherMap west(4, 100, 0);
  TmcMatcherMap east(4, 5000, 10);
  const std::vector<const TmcDerivedLocation*> w = west.Road("B9");
  const std::vector<const TmcDerivedLocation*> e = east.Road("B9");
  ASSERT_GE(w.size(), 3u);
  ASSERT_GE(e.size(), 3u);
  const std::uint16_t border = w.back()->code;
  constexpr std::uint16_t kEastCodes = 500;  // the east piece's own codes move up by this
  auto eastCode = [&](std::uint16_t code) -> std::uint16_t {
    if (code == 0) return 0;
    return code == e.front()->code ? border : static_cast<std::uint16_t>(code + kEastCodes);
  };
  auto spec = [](const std::vector<const TmcDerivedLocation*>& locations, auto&& codeOf, std::uint16_t shared) {
    TmcTableSpec table;
    table.tableNumber = 64;
    for (const TmcDerivedLocation* l : locations) {
      TmcLocationSpec s;
      s.code = codeOf(l->code);
      for (const int d : {0, 1}) {
        for (std::size_t k = 0; k < l->links[d].size(); ++k) {
          const std::uint32_t id = l->links[d][k];
          s.links[d].push_back({id >> 8 & 0xE7FFFF, static_cast<std::uint8_t>(id & 0xFF), (id & kDirectionBit) == 0,
                                static_cast<bool>(l->pointLinks[d][k])});
        }
        s.primary[d] = static_cast<std::uint8_t>(s.links[d].size());
        s.neighbour[d] = codeOf(l->neighbour[d]);
      }
      s.name = l->name;
      s.inOtherFiles = s.code == shared;
      table.locations.push_back(s);
    }
    return table;
  };
  auto same = [](std::uint16_t code) { return code; };
  for (TmcMatcherMap* piece : {&west, &east}) {
    const TmcTableSpec table = piece == &west ? spec(w, same, border) : spec(e, eastCode, border);
    ASSERT_TRUE(piece->compilation->writer.AddTmcTable(piece->Table().country, piece->Table().tmcCountry, table))
        << piece->compilation->writer.Error();
  }
  const std::vector<std::uint8_t> westBytes = west.compilation->writer.Build();
  const std::vector<std::uint8_t> eastBytes = east.compilation->writer.Build();
  memorymap::RecursiveLock lock;
  OneRecord request;
  // Each case on a stack of its own: nothing is cached, and at its end nothing may be held.
  auto run = [&](TmcMessageRecord* record, bool later, MatcherOnOwnStack& own) {
    request.record = record;
    request.status = 0;
    own.stack.files.SetDeferred(later);
    int answer = 0;
    for (int i = 0; i < 10000; ++i) {
      answer = own.matcher.Step(&request);
      if (answer == TmcLocationMatcher::kWaiting) {
        if (!own.stack.files.CompleteOne()) ADD_FAILURE() << "waiting without a read";
        continue;
      }
      if (answer >= TmcLocationMatcher::kRecordDone) break;
    }
    own.stack.files.SetDeferred(false);
    return answer;
  };
  auto reversed = [](const std::vector<std::uint32_t>& links) { return std::vector<std::uint32_t>(links.rbegin(), links.rend()); };
  auto cat = [](std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::uint16_t code;
    std::uint8_t extent;
    std::uint8_t direction;
    std::vector<std::uint32_t> links;
  };
  const TmcDerivedLocation& wb = *w.back();
  const TmcDerivedLocation& ef = *e.front();
  const Case cases[] = {
      // The first file's record leads (it was found first), the second file's follows; the walk
      // goes on from the first file's record to its upstream neighbour.
      {"the border location, two steps west", border, 2, 1,
       cat(cat(reversed(wb.links[1]), reversed(ef.links[1])), reversed(w[w.size() - 2]->links[1]))},
      {"the border location, eastwards traffic", border, 1, 0, cat(reversed(wb.links[0]), reversed(ef.links[0]))},
      {"a location of the second file only", eastCode(e[2]->code), 1, 1, reversed(e[2]->links[1])},
  };
  for (const bool later : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (later ? ", reads later" : ", reads at once"));
      MatcherOnOwnStack own({westBytes, eastBytes}, &lock);
      ASSERT_TRUE(own.stack.Usable());
      auto record = MatcherRecord(c.code, c.extent, c.direction);
      record->ltn = 64;
      ASSERT_EQ(run(record.get(), later, own), TmcLocationMatcher::kRecordDone) << "status " << request.status;
      const TrafficMessageDetail& detail = *record->message->detail;
      std::vector<std::uint32_t> links;
      for (int i = 0; i < detail.links.GetSize(); ++i) links.push_back(detail.links[i]);
      EXPECT_EQ(links, c.links);
      EXPECT_EQ(HeldBlocks(own.stack), 0u) << "every block given back";
    }
  }
}

}  // namespace
