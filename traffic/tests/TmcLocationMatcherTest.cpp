// The location matcher on a map the map compiler makes of a drawn extract (with its derived TMC
// table), read through the real map file set, block cache and object index: point locations,
// extents, both directions, the walk's end, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "traffic/model/TrafficMessage.h"
#include "traffic/tests/support/TmcMatcherMap.h"
#include "traffic/tmc/TmcLocationMatcher.h"
#include "traffic/tmc/TmcMessageRecord.h"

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
  TmcLocationMatcherTest() : matcher(map.stack->Info(), &map.stack->cache) {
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

  TmcMatcherMap map;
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
  int cancels = 0;
  for (int waitToCancel = 1; waitToCancel < 40; ++waitToCancel) {
    SCOPED_TRACE(waitToCancel);
    map.stack->budget.Clear();  // nothing parked: every read waits
    auto record = Record(l2->code, 1, 1);
    request.record = record.get();
    request.status = 0;
    map.stack->files.SetDeferred(true);
    int waits = 0;
    int answer = 0;
    for (int i = 0; i < 10000; ++i) {
      answer = matcher.Step(&request);
      if (answer != TmcLocationMatcher::kWaiting) {
        if (answer >= TmcLocationMatcher::kRecordDone) break;
        continue;
      }
      if (++waits == waitToCancel) break;
      map.stack->files.CompleteOne();
    }
    const bool cancelled = answer == TmcLocationMatcher::kWaiting;
    if (cancelled) {
      ++cancels;
      matcher.Cancel();
      EXPECT_EQ(matcher.GetState(), 0);
      EXPECT_FALSE(matcher.IsWaiting());
      map.stack->files.CompleteAll();
    }
    map.stack->files.SetDeferred(false);
    auto next = Record(l2->code, 1, 1);
    request.status = 0;
    ASSERT_EQ(Run(next.get()), TmcLocationMatcher::kRecordDone) << "status " << request.status;
    EXPECT_EQ(Links(*next->message->detail), Reversed(l2->links[1]));
    if (!cancelled) break;  // the record had fewer waits
  }
  EXPECT_GT(cancels, 5) << "waits for index nodes, location blocks, object pages and parts";
}

}  // namespace
