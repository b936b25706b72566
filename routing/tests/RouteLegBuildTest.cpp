// A guided route leg on a fixture map (drawn in support/LegHarness.h): the calculated trace becomes
// a Route in chunks, guidance gets it early, shapes, link information, names and road numbers are
// filled, the end is flagged and the queued manoeuvres land in the segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "support/ForwardingLegAccess.h"
#include "support/LegHarness.h"

namespace {

class LegBuildTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h.Start(labels)); }

  // Starts the guided leg and runs its first calculation.
  void Calculate() {
    ASSERT_TRUE(h.leg->StartCalculation(true, true, &h.controller));
    ASSERT_TRUE(h.Calculate());
    ASSERT_EQ(h.leg->GetState(), RouteLeg::kCalculated) << ::testing::PrintToString(h.events.Events());
  }

  int SegmentCount() {
    Route* r = h.leg->GetRoute();
    if (r == nullptr) return 0;
    Shared hold(r);
    return r->GetSegmentCount();
  }

  std::vector<std::vector<std::string>> labels;
  LegHarness h;
};

TEST_F(LegBuildTest, GuidedLegBuildsInChunksAndHandsOverEarly) {
  Calculate();
  // Each step builds one chunk; the controller works between them.
  std::vector<int> counts = {0};
  int handedAt = -1;
  bool completeAtHandOver = true;
  for (int step = 0; step < 100 && !h.leg->IsComplete(); ++step) {
    h.leg->Step();
    h.RunController();
    const int count = SegmentCount();
    if (count != counts.back()) counts.push_back(count);
    if (handedAt < 0 && h.controller.GetRoute() != nullptr) {
      handedAt = count;
      completeAtHandOver = h.leg->IsComplete();
    }
  }
  ASSERT_TRUE(h.leg->IsComplete());
  const int links = LegHarness::kMainLinks + 2;
  ASSERT_EQ(counts.back(), links) << "one segment per link of the trace";
  // The first chunk ends once the trace's times reach the hand-over threshold (three entries at
  // least); every later chunk holds at most 45 entries.
  EXPECT_EQ(counts[1], 3);
  for (std::size_t i = 2; i < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], RouteLeg::kChunkEntries);
  EXPECT_GT(counts.size(), 3u) << "a route of " << links << " links takes several chunks";
  EXPECT_EQ(handedAt, 3) << "guidance gets the route as soon as the first chunk is there";
  EXPECT_FALSE(completeAtHandOver);
  EXPECT_TRUE(h.leg->IsHandedOver());
  EXPECT_EQ(h.controller.GetRoute(), h.leg->GetRoute());
  EXPECT_FALSE(h.events.calledUnderLock);
}

TEST_F(LegBuildTest, SegmentsCarryShapesValuesFlagsAndTheEnd) {
  Calculate();
  for (int step = 0; step < 100 && !h.leg->IsComplete(); ++step) {
    h.leg->Step();
    h.RunController();
  }
  ASSERT_TRUE(h.leg->IsComplete());
  Route* route = h.leg->GetRoute();
  ASSERT_NE(route, nullptr);
  Shared hold(route);
  const int n = route->GetSegmentCount();
  ASSERT_EQ(n, LegHarness::kMainLinks + 2);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const RouteSegment* s = route->GetSegmentAt(i);
    const std::uint32_t expected = i < LegHarness::kMainLinks ? h.Link(h.main[static_cast<std::size_t>(i)])
                                   : i == LegHarness::kMainLinks ? h.Link(h.north1)
                                                                 : h.Link(h.north2);
    EXPECT_EQ(s->linkId, expected);
    EXPECT_TRUE(s->HasGeometry());
    ASSERT_EQ(s->GetShapeCount(), 2);
    EXPECT_EQ(s->GetPartCount(), 1);
    EXPECT_EQ(s->flags.IsFlag1(), i == n - 1) << "only the destination segment ends the route";
    EXPECT_FALSE(s->flags.IsFlag10()) << "two-way roads are drivable";
    if (i + 1 < n) {
      EXPECT_GE(s->remainingTime, route->GetSegmentAt(i + 1)->remainingTime) << "time falls towards the end";
      EXPECT_GT(s->remainingDistance, route->GetSegmentAt(i + 1)->remainingDistance);
      EXPECT_GT(s->linkCost, 0);
    }
  }
  // Shapes run in driving order: east along Main Street, then north.
  EXPECT_EQ(route->GetSegmentAt(0)->ShapeAt(0), MapPoint(0, 0));
  EXPECT_EQ(route->GetSegmentAt(0)->ShapeAt(1), MapPoint(LegHarness::kSpacing, 0));
  EXPECT_EQ(route->GetSegmentAt(n - 1)->ShapeAt(1), MapPoint(LegHarness::kMainLinks * LegHarness::kSpacing, 2 * LegHarness::kSpacing));
  EXPECT_EQ(route->bounds.left, 0);
  EXPECT_EQ(route->bounds.right, LegHarness::kMainLinks * LegHarness::kSpacing);
  EXPECT_EQ(route->bounds.bottom, 0);
  EXPECT_EQ(route->bounds.top, 2 * LegHarness::kSpacing);
  // One section per map block (cells of 2 km): its first and last segment join up, its key is
  // the block.
  ASSERT_GE(route->GetSectionCount(), 5);
  int expectedFirst = 0;
  for (int k = 0; k < route->GetSectionCount(); ++k) {
    SCOPED_TRACE(k);
    const RouteSection* section = route->GetSectionAt(static_cast<std::int16_t>(k));
    EXPECT_EQ(section->firstSegment, expectedFirst);
    EXPECT_GE(section->lastSegment, section->firstSegment);
    const std::uint32_t block = (route->GetSegmentAt(section->firstSegment)->linkId >> 8) & 0xE7FFFF;
    EXPECT_EQ(static_cast<std::uint32_t>(section->key), block);
    EXPECT_NE(section->speedUnit, 0) << "the class of the section's map value";
    expectedFirst = section->lastSegment + 1;
  }
  EXPECT_EQ(expectedFirst, n);
  EXPECT_EQ(route->complete, 1) << "fully built";
  EXPECT_EQ(route->shapesDone, 1);
  EXPECT_EQ(route->endFlag, 1);
  EXPECT_EQ(route->targetPoint, h.destination);
}

// With the real guidance on the fixture map: the leg waits for the controller, and once the
// controller has worked along the whole route every segment before the last has its manoeuvre
// (or none) written, and the route is ready.
TEST_F(LegBuildTest, RealGuidanceLeavesNoSegmentUnapplied) {
  Calculate();
  for (int step = 0; step < 200; ++step) {
    h.leg->Step();
    h.RunController();
    if (h.leg->IsComplete() && h.leg->GetSubState() == 0) break;
  }
  ASSERT_TRUE(h.leg->IsComplete());
  Route* route = h.leg->GetRoute();
  h.leg->OnPositionAdvanced(route);
  h.RunController();
  h.leg->ContinueAhead(route);
  Shared hold(route);
  EXPECT_EQ(route->calculated, 1) << "the route became ready with its manoeuvres";
  for (int i = 0; i < route->GetSegmentCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(route->GetSegmentAt(i)->flags.IsFlag4000());
  }
  EXPECT_FALSE(h.events.calledUnderLock);
}

// The controller's queue filled by hand (the controller has no worker): what the leg writes into
// which segment, and when it waits.
TEST_F(LegBuildTest, QueuedManoeuvresAreWrittenIntoTheSegments) {
  GuidanceController quiet;
  ASSERT_TRUE(h.leg->StartCalculation(true, true, &quiet));
  ASSERT_TRUE(h.Calculate());
  h.leg->Step();
  ASSERT_TRUE(h.leg->IsHandedOver());
  EXPECT_EQ(h.leg->GetSubState(), 4) << "nothing queued yet: the leg waits on the queue";
  Route* route = h.leg->GetRoute();
  auto add = [&](int index, bool counted, int exit, int arms) {
    auto m = std::make_unique<Manoeuvre>();
    m->routeIndex = index;
    m->counted = counted ? 1 : 0;
    m->junction.exitSector = static_cast<std::uint16_t>(exit);
    m->junction.armMask = static_cast<std::uint16_t>(arms);
    m->junction.junctionType = 1;
    quiet.GetQueue()->Append(std::move(m));
  };
  add(1, true, 4, 0x111);
  add(2, false, 8, 0x3);  // a placeholder: both sides flagged
  add(5, true, 12, 0x1101);
  EXPECT_EQ(h.leg->GetSubState(), 5) << "the queue woke the leg";
  h.leg->Step();  // applies to the three segments there are, then builds the next chunk
  h.leg->ContinueAhead(route);  // the follower saw the route grow
  {
    Shared hold(route);
    EXPECT_EQ(route->calculated, 1);
    struct Expected {
      int index;
      bool applied;
      std::uint32_t set;
      int exit;
      int right;
      int left;
    };
    const Expected cases[] = {{0, true, 0, 0, 0, 0},  {1, true, 1, 4, 0, 0},  {2, true, 0, 0, 1, 1},
                              {3, true, 0, 0, 0, 0},  {4, true, 0, 0, 0, 0},  {5, true, 1, 12, 0, 0},
                              {6, false, 0, 0, 0, 0}};
    for (const Expected& c : cases) {
      SCOPED_TRACE(c.index);
      const RouteSegment* s = route->GetSegmentAt(c.index);
      EXPECT_EQ(s->flags.IsFlag4000(), c.applied);
      EXPECT_EQ(s->manoeuvre.isSet, c.set);
      if (c.set != 0) {
        EXPECT_EQ(s->manoeuvre.junction.exitSector, c.exit);
      }
      EXPECT_EQ(s->manoeuvre.tagA, c.right);
      EXPECT_EQ(s->manoeuvre.tagB, c.left);
    }
  }
  // Once the queue is finished, the rest of the route gets no manoeuvre.
  for (int step = 0; step < 100 && !h.leg->IsComplete(); ++step) h.leg->Step();
  ASSERT_TRUE(h.leg->IsComplete());
  quiet.GetQueue()->SetFinished(true);
  h.leg->ContinueAhead(route);
  Shared hold(route);
  for (int i = 6; i < route->GetSegmentCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(route->GetSegmentAt(i)->flags.IsFlag4000());
    EXPECT_EQ(route->GetSegmentAt(i)->manoeuvre.isSet, 0u);
  }
  h.leg->DetachGuidance();
}

// The leg is stepped for each position sample, and the follower takes ready routes after that
// step of the same sample; the controller's worker fills the manoeuvre queue meanwhile. Whether
// its manoeuvres are there when the route is handed over, or its queue wakes the leg before the
// leg steps again for the same sample (the listeners run again on the follower's wakes), depends
// on that worker: the route becomes ready during the next sample either way.
TEST(LegHandOverTest, AHandedOverRouteBecomesReadyDuringTheNextPositionSample) {
  struct Case {
    const char* name;
    bool queuedBeforeHandOver;
  };
  for (const Case& c : {Case{"manoeuvres there at once", true}, Case{"the queue wakes the leg", false}}) {
    SCOPED_TRACE(c.name);
    LegHarness h;
    ASSERT_TRUE(h.Start({}));
    GuidanceController quiet;  // no worker: the test fills its queue
    auto queue = [&] {
      for (int index : {1, 5}) {
        auto m = std::make_unique<Manoeuvre>();
        m->routeIndex = index;
        m->counted = 1;
        m->junction.exitSector = 4;
        m->junction.junctionType = 1;
        quiet.GetQueue()->Append(std::move(m));
      }
    };
    auto ready = [&] {
      Route* route = h.leg->GetRoute();
      if (route == nullptr) return false;
      Shared hold(route);
      return route->calculated != 0;
    };
    h.owner.NextSample();
    ASSERT_TRUE(h.leg->StartCalculation(true, true, &quiet));
    ASSERT_TRUE(h.Calculate());
    if (c.queuedBeforeHandOver) queue();
    h.leg->Step();
    ASSERT_TRUE(h.leg->IsHandedOver());
    if (!c.queuedBeforeHandOver) queue();
    EXPECT_EQ(h.leg->GetSubState(), 5);
    EXPECT_FALSE(ready()) << "ready during the sample that handed it over";
    h.leg->Step();
    EXPECT_FALSE(ready()) << "ready when the listeners ran again for the same sample";
    h.owner.NextSample();
    h.leg->Step();
    EXPECT_TRUE(ready());
    h.leg->DetachGuidance();
  }
}

class LegNamesTest : public LegBuildTest {
 protected:
  LegNamesTest() {
    // Road numbers of Main Street: B12 on every link, B99 on link 3 only.
    labels.assign(LegHarness::kMainLinks, {"B12"});
    labels[3].push_back("B99");
  }
};

TEST_F(LegNamesTest, NamesComeOnDemandAndRoadNumbersAreMergedOverTheRoad) {
  Calculate();
  for (int step = 0; step < 100 && !h.leg->IsComplete(); ++step) {
    h.leg->Step();
    h.RunController();
  }
  Route* route = h.leg->GetRoute();
  ASSERT_NE(route, nullptr);
  const int n = LegHarness::kMainLinks + 2;
  // A reader holding the route's lock asks; the names are written by the leg's next step.
  {
    Shared hold(route);
    // (The road the vehicle is on was asked for with the route; one further on was not.)
    EXPECT_EQ(route->GetNamedSegment(7), nullptr) << "not written under a reader's hold";
  }
  for (int i = 0; i < n; ++i) route->RequestSegmentNames(i);
  h.leg->Step();
  Shared hold(route);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const RouteSegment* s = route->GetSegmentAt(i);
    ASSERT_TRUE(s->flags.IsFlag8000());
    ASSERT_NE(s->nameData.GetFirstSign(), nullptr);
    EXPECT_STREQ(s->nameData.GetFirstSign(), i < LegHarness::kMainLinks ? "Main Street" : "North Road");
  }
  // The run of Main Street ends where North Road begins: B12 is confirmed by every segment of
  // the run, B99 by one only.
  auto usable = [&](int i, const char* text) {
    for (const auto& e : route->GetSegmentAt(i)->nameData.GetEntries()) {
      if (e->text == text) return e->IsUsable();
    }
    return false;
  };
  const struct {
    int segment;
    const char* text;
    bool shown;
  } cases[] = {{0, "B12", true}, {3, "B12", true}, {3, "B99", false}, {LegHarness::kMainLinks - 1, "B12", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.segment) + " " + c.text);
    EXPECT_EQ(usable(c.segment, c.text), c.shown);
  }
  EXPECT_TRUE(route->GetSegmentAt(0)->nameData.preferText2 != 0) << "the kind flag of a road number";
  EXPECT_GE(route->nameLimit, LegHarness::kMainLinks - 1);
}

// A manoeuvre is announced as soon as it is the next one, the first of a route at the first
// reading: the names of the road it leads onto are in the route once the manoeuvre is, without a
// reader asking for them.
TEST(LegManoeuvreNamesTest, TheRoadOfAManoeuvreIsNamedWhenTheManoeuvreIsWritten) {
  LegHarness h;
  ASSERT_TRUE(h.Start({}));
  GuidanceController quiet;  // no worker: the test fills its queue
  h.owner.NextSample();
  ASSERT_TRUE(h.leg->StartCalculation(true, true, &quiet));
  ASSERT_TRUE(h.Calculate());
  auto turn = std::make_unique<Manoeuvre>();
  turn->routeIndex = 1;
  turn->counted = 1;
  turn->junction.exitSector = 4;
  turn->junction.junctionType = 1;
  quiet.GetQueue()->Append(std::move(turn));
  h.leg->Step();
  ASSERT_TRUE(h.leg->IsHandedOver());
  h.owner.NextSample();
  h.leg->Step();
  Route* route = h.leg->GetRoute();
  ASSERT_NE(route, nullptr);
  Shared hold(route);
  ASSERT_TRUE(route->GetSegmentAt(1)->manoeuvre.IsSet());
  const RouteSegment* onto = route->GetSegmentAt(2);
  ASSERT_NE(onto, nullptr);
  ASSERT_TRUE(onto->flags.IsFlag8000()) << "the road after the manoeuvre has no names yet";
  ASSERT_NE(onto->nameData.GetFirstSign(), nullptr);
  EXPECT_STREQ(onto->nameData.GetFirstSign(), "Main Street");
  h.leg->DetachGuidance();
}

}  // namespace

namespace {

// The map as the leg sees it, with some links shown in three sections of equal length.
class SectionedAccess : public ForwardingLegAccess {
 public:
  using ForwardingLegAccess::ForwardingLegAccess;
  int SubmitSegmentShape(std::uint32_t link, std::uint8_t section, int* failed, MapPointList** points,
                         std::uint32_t* sectionCount, NavJobCallback* callback, int* id, std::uintptr_t tag,
                         std::uintptr_t value) override {
    if (std::find(split.begin(), split.end(), link & 0xE7FFFFFFu) == split.end()) {
      return map_->SubmitSegmentShape(link, section, failed, points, sectionCount, callback, id, tag, value);
    }
    MapPointList* whole = nullptr;
    std::uint32_t ignored = 0;
    EXPECT_EQ(map_->SubmitSegmentShape(link, 0, failed, &whole, &ignored, callback, id, tag, value), 0);
    if (*failed != 0 || whole == nullptr || whole->size() != 2) return 0;
    const MapPoint a = (*whole)[0];
    const MapPoint b = (*whole)[1];
    map_->FreeShape(whole);
    auto at = [&](int k) { return MapPoint(a.x + (b.x - a.x) * k / 3, a.y + (b.y - a.y) * k / 3); };
    *points = new MapPointList{at(section), at(section + 1)};
    *sectionCount = 3;
    return 0;
  }
  int SubmitLinkInfo(std::uint32_t link, std::uint8_t section, int* failed, RouteLinkInfo* info,
                     NavJobCallback* callback, int* id, std::uintptr_t tag, std::uintptr_t value) override {
    infoSections.emplace_back(link, section);
    return map_->SubmitLinkInfo(link, 0, failed, info, callback, id, tag, value);
  }

  std::vector<std::uint32_t> split;
  std::vector<std::pair<std::uint32_t, int>> infoSections;
};


// Main Street's link 10 and the destination link come in three sections each. The destination
// lies in the middle section of its link: the route ends there.
TEST_F(LegBuildTest, LinkInThreeSectionsGivesThreeSegmentsAndTheEndIsCutToTheNearestOne) {
  SectionedAccess sectioned(h.access.get());
  // The leg keeps its map access until it goes: it goes first.
  struct LegFirst {
    LegHarness& h;
    ~LegFirst() { h.leg.reset(); }
  } legFirst{h};
  sectioned.split = {h.Link(h.main[10]), h.Link(h.north2)};
  h.owner.access = &sectioned;
  Calculate();
  ASSERT_TRUE(h.BuildAll());
  Route* route = h.leg->GetRoute();
  Shared hold(route);
  const int n = route->GetSegmentCount();
  ASSERT_EQ(n, LegHarness::kMainLinks + 2 + 2 + 1) << "three for link 10, two of three at the end";
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const RouteSegment* s = route->GetSegmentAt(10 + k);
    EXPECT_EQ(s->linkId, h.Link(h.main[10]));
    EXPECT_EQ(s->GetPartCount(), 3);
    EXPECT_EQ(s->GetPartIndex(), k);
    EXPECT_FALSE(s->flags.IsFlag1());
  }
  EXPECT_EQ(route->GetSegmentAt(13)->linkId, h.Link(h.main[11]));
  // The end: sections 0 and 1 of the destination link remain; the middle one is the end.
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const RouteSegment* s = route->GetSegmentAt(n - 2 + k);
    EXPECT_EQ(s->linkId, h.Link(h.north2));
    EXPECT_EQ(s->GetPartIndex(), k);
    EXPECT_EQ(s->GetPartCount(), 2) << "the span count of the remaining sections";
    EXPECT_EQ(s->flags.IsFlag1(), k == 1);
  }
  // Link information is asked for section by section (the link is travelled in its own direction).
  std::vector<int> sections;
  for (const auto& [link, section] : sectioned.infoSections) {
    if (link == h.Link(h.main[10])) sections.push_back(section);
  }
  EXPECT_EQ(sections, (std::vector<int>{0, 1, 2}));
}

}  // namespace

namespace {

// The map as the leg sees it, with shapes and names answered later: each request is kept and
// answered (results filled from the real map, then the callback) when the test says.
class DeferredAccess : public ForwardingLegAccess {
 public:
  using ForwardingLegAccess::ForwardingLegAccess;
  void CancelAll() override {
    map_->CancelAll();
    pending_.clear();
  }
  int SubmitSegmentShape(std::uint32_t link, std::uint8_t section, int* failed, MapPointList** points,
                         std::uint32_t* sectionCount, NavJobCallback* callback, int* id, std::uintptr_t tag,
                         std::uintptr_t value) override {
    return Defer(callback, id, tag, value, [=, this] {
      int ignored = 0;
      EXPECT_EQ(map_->SubmitSegmentShape(link, section, failed, points, sectionCount, &silent_, &ignored, 0, 0), 0);
    });
  }
  int SubmitSegmentName(std::uint32_t link, int* failed, MapNameRecordCopy* record, NavJobCallback* callback,
                        int* id, std::uintptr_t tag, std::uintptr_t value) override {
    return Defer(callback, id, tag, value, [=, this] {
      int ignored = 0;
      EXPECT_EQ(map_->SubmitSegmentName(link, failed, record, &silent_, &ignored, 0, 0), 0);
    });
  }
  void FinishRequest(int id) override {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; }),
                   pending_.end());
  }

  // Answers the oldest request; false when none is out.
  bool AnswerOne() {
    if (pending_.empty()) return false;
    Pending p = pending_.front();
    pending_.erase(pending_.begin());
    p.fill();
    p.callback->OnDataReady(static_cast<std::uintptr_t>(p.id), p.tag, p.value);
    return true;
  }
  std::size_t Outstanding() const { return pending_.size(); }

 private:
  struct Pending {
    NavJobCallback* callback;
    int id;
    std::uintptr_t tag;
    std::uintptr_t value;
    std::function<void()> fill;
  };
  int Defer(NavJobCallback* callback, int* id, std::uintptr_t tag, std::uintptr_t value, std::function<void()> fill) {
    *id = ++lastId_;
    pending_.push_back({callback, *id, tag, value, std::move(fill)});
    return 1;
  }

  struct Silent : NavJobCallback {
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
  } silent_;
  int lastId_ = 1000;
  std::vector<Pending> pending_;
};

TEST_F(LegBuildTest, ShapesAndNamesThatComeLaterKeepTheChunkOpenAndAreWrittenOnArrival) {
  DeferredAccess deferred(h.access.get());
  struct LegFirst {
    LegHarness& h;
    ~LegFirst() { h.leg.reset(); }
  } legFirst{h};
  h.owner.access = &deferred;
  Calculate();
  h.leg->Step();
  ASSERT_EQ(SegmentCount(), 1) << "the chunk waits for the first shape";
  EXPECT_EQ(deferred.Outstanding(), 2u) << "the first shape, and the names of the road the vehicle is on";
  int answers = 0;
  int largestGrowth = 0;
  for (int round = 0; round < 400 && !h.leg->IsComplete(); ++round) {
    const int before = SegmentCount();
    if (deferred.AnswerOne()) ++answers;
    h.leg->Step();
    h.RunController();
    largestGrowth = std::max(largestGrowth, SegmentCount() - before);
  }
  ASSERT_TRUE(h.leg->IsComplete()) << "complete once the last shape is in";
  EXPECT_EQ(answers, LegHarness::kMainLinks + 2 + 1) << "every shape, and the names of the vehicle's road";
  EXPECT_EQ(largestGrowth, 1) << "one segment per answered shape";
  Route* route = h.leg->GetRoute();
  {
    Shared hold(route);
    for (int i = 0; i < route->GetSegmentCount(); ++i) EXPECT_TRUE(route->GetSegmentAt(i)->HasGeometry()) << i;
    EXPECT_TRUE(route->GetSegmentAt(route->GetSegmentCount() - 1)->flags.IsFlag1());
  }
  // A name asked for comes later and is written as it arrives.
  route->RequestSegmentNames(7);
  ASSERT_EQ(deferred.Outstanding(), 1u);
  route->RequestSegmentNames(7);
  EXPECT_EQ(deferred.Outstanding(), 1u) << "asked once while it is out";
  ASSERT_TRUE(deferred.AnswerOne());
  Shared hold(route);
  EXPECT_TRUE(route->GetSegmentAt(7)->flags.IsFlag8000());
  EXPECT_STREQ(route->GetSegmentAt(7)->nameData.GetFirstSign(), "Main Street");
}

}  // namespace

namespace {

// The vehicle stands on the link beyond the junction, facing the dead end E: the route goes to
// the end of the link and back along it, which is one U-turn.
TEST_F(LegBuildTest, RouteBackAlongItsFirstLinkFlagsAUTurn) {
  h.owner.SetVehicle(MapPoint(LegHarness::kMainLinks * LegHarness::kSpacing + 100, 0), 90, 0, h.Link(h.beyond));
  Calculate();
  ASSERT_TRUE(h.BuildAll());
  Route* route = h.leg->GetRoute();
  Shared hold(route);
  ASSERT_GE(route->GetSegmentCount(), 3);
  const RouteSegment* out = route->GetSegmentAt(0);
  const RouteSegment* back = route->GetSegmentAt(1);
  ASSERT_EQ(out->linkId, h.Link(h.beyond));
  ASSERT_EQ(back->linkId, h.Link(h.beyond) ^ 0x08000000u);
  EXPECT_TRUE(out->flags.IsFlag200());
  EXPECT_TRUE(out->flags.IsFlag4000()) << "its manoeuvre is written already";
  EXPECT_EQ(out->manoeuvre.isSet, 1u);
  EXPECT_EQ(out->manoeuvre.junction.exitSector, 0) << "turning back";
  EXPECT_EQ(out->manoeuvre.junction.armMask, 1);
  EXPECT_EQ(out->manoeuvre.junction.junctionType, 1);
  EXPECT_FALSE(back->flags.IsFlag200());
}

// A leg without guidance (a later leg of a tour) builds from its start link in one go; its
// complete route is ready at once and no departure check runs.
TEST_F(LegBuildTest, LegWithoutGuidanceBuildsFromItsStartLink) {
  RouteLeg later(&h.owner, MapPoint(5 * LegHarness::kSpacing + 30, 0), h.Link(h.main[5]), h.destination,
                 std::vector<TraceRoutePoint>{}, RouteOptions(), 0);
  later.SetCalculationService(&h.forward);
  later.SetDestinationLink(h.Link(h.north2));
  h.forward.SetDeparture(10, MapPoint(0, 0));
  ASSERT_TRUE(later.StartCalculation(true, false, nullptr));
  ASSERT_TRUE(h.Calculate());
  for (int step = 0; step < 20 && !later.IsComplete(); ++step) later.Step();
  ASSERT_TRUE(later.IsComplete());
  Route* route = later.GetRoute();
  {
    Shared hold(route);
    EXPECT_EQ(route->GetSegmentAt(0)->linkId, h.Link(h.main[5]));
    EXPECT_EQ(route->GetSegmentCount(), LegHarness::kMainLinks - 5 + 2);
    EXPECT_EQ(route->calculated, 1);
    EXPECT_TRUE(route->GetSegmentAt(route->GetSegmentCount() - 1)->flags.IsFlag1());
  }
  for (int i = 0; i < 5; ++i) later.Step();
  for (const auto& c : h.forward.Calls()) EXPECT_FALSE(c.recalculation) << "no departure check without guidance";
}

}  // namespace
