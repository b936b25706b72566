// The route follower's lists of roads per leg: entries per sign and country, border entries, runs
// of unsigned segments, the active list pruned behind the vehicle, names arriving over several
// updates, one list per leg, and the lists taken back from the guidance snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/MapFileList.h"
#include "guidance/GuidanceInfo.h"
#include "routing/follow/RouteFollower.h"
#include "support/FollowRoute.h"

namespace {

// Only the host's sleep is used by the follower.
class SleepCounter : public MapFileList {
 public:
  std::uint32_t GetCount() override { return 0; }
  int Open(std::uint32_t) override { return kFailed; }
  int Close(std::uint32_t) override { return kBadIndex; }
  int Read(std::uint32_t, void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*, std::uint32_t) override {
    return kFailed;
  }
  int Write(std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*,
            std::uint32_t) override {
    return kFailed;
  }
  int GetSize(std::uint32_t, std::uint64_t&) override { return kFailed; }
  int CancelRead(std::uint32_t) override { return 0; }
  void Sleep(std::uint32_t ms) override { sleeps.push_back(ms); }
  std::vector<std::uint32_t> sleeps;
};

// One entry as the test expects it.
struct Entry {
  std::string text;
  int start;
  int country;
};

std::vector<Entry> Entries(const RouteSegmentNameList* list) {
  std::vector<Entry> out;
  if (list == nullptr) return out;
  for (const auto& e : list->entries) out.push_back({e->text, e->startIndex, e->country});
  return out;
}

bool operator==(const Entry& a, const Entry& b) {
  return a.text == b.text && a.start == b.start && a.country == b.country;
}

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.text << " @" << e.start << " country " << e.country << "}";
}

// Segments of 100 m along x, each given sign, own name and country.
std::vector<Seg> Road(std::vector<Seg> parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int x = static_cast<int>(i) * 100;
    parts[i].shape = {Pt(x, 0), Pt(x + 100, 0)};
    parts[i].remaining = static_cast<std::uint32_t>(parts.size() - i);
    parts[i].value = static_cast<std::int32_t>(100 + i);
  }
  return parts;
}

Seg Signed(const char* sign, std::uint16_t country = 49, int nameType = 3) {
  Seg s;
  s.sign = sign;
  s.country = country;
  s.nameType = nameType;
  return s;
}

// The segments' distances to the leg end, in units of 100 m, one per segment.
std::vector<Seg> Remaining(std::vector<Seg> road, std::vector<std::uint32_t> units) {
  for (std::size_t i = 0; i < road.size() && i < units.size(); ++i) road[i].remaining = units[i];
  return road;
}

Seg Street(const char* name, std::uint16_t country = 49) {
  Seg s;
  s.ownName = name;
  s.country = country;
  return s;
}

class RouteListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    follower.Init(&factory);
    job.jobNumber = 1;
    access.job = &job;
    follower.AttachRoutingManager(&manager);
    follower.SetGuidanceActive(true);
    follower.SetMapFileList(&sleeper);
  }
  Route* AddLeg(const std::vector<Seg>& segs) {
    const MapPoint end = segs.back().shape.back();
    routes.push_back(MakeFollowRoute(&leg, segs, end, static_cast<std::int32_t>(routes.size() + 1)));
    job.routes.push_back(routes.back().get());
    job.legEnds.push_back(end);
    return routes.back().get();
  }
  std::vector<Entry> ListOf(Route* route) {
    follower.UpdateLegItem(route);
    return Entries(follower.GetLegItem(route));
  }

  CountingLockFactory factory;
  FakeLeg leg;
  FakeJob job;
  FakeJobAccess access;
  FakeManager manager{&access};
  SleepCounter sleeper;
  std::vector<std::unique_ptr<Route>> routes;
  RouteFollower follower;
};

TEST_F(RouteListTest, EntriesPerSignAndCountry) {
  struct Case {
    const char* what;
    std::vector<Seg> road;
    std::vector<Entry> expect;
  } cases[] = {
      {"a sign with a suffix after a backslash is the same road",
       Road({Signed("A7"), Signed("A7\\Hamburg"), Signed("A7")}),
       {{"A7", 0, 49}}},
      {"a suffixed sign starts its entry cut at the backslash",
       Road({Signed("B96\\Berlin"), Signed("A7")}),
       {{"B96", 0, 49}, {"A7", 1, 49}}},
      {"a border between segments of one sign",
       Road({Signed("A7", 49), Signed("A7", 49), Signed("A7", 43)}),
       {{"A7", 0, 49}, {"***", 2, 43}, {"A7", 2, 43}}},
      {"unsigned segments before a signed one start its entry",
       Road({Signed("A7"), Street("Ring"), Seg{}, Signed("B96"), Signed("B96")}),
       {{"A7", 0, 49}, {"B96", 1, 49}}},
      {"no sign at all: no entry", Road({Street("Ring"), Seg{}}), {}},
      // The map names a few metres of a road by its number alone, or gives a junction's link
      // the name of the road crossed: the list showed "0.0 km" rows between rows of one road.
      {"a road left for less than 100 m under another sign stays one entry",
       Remaining(Road({Signed("DEMMINER STRASSE"), Signed("L35"), Signed("DEMMINER STRASSE"), Signed("L35"),
                       Signed("DEMMINER STRASSE"), Signed("B104")}),
                 {9, 7, 7, 5, 5, 2}),
       {{"DEMMINER STRASSE", 0, 49}, {"B104", 5, 49}}},
      {"a run of 100 m or more under another sign is an entry of its own",
       Remaining(Road({Signed("EINSTEINSTRASSE"), Signed("RING"), Signed("EINSTEINSTRASSE")}), {5, 4, 3}),
       {{"EINSTEINSTRASSE", 0, 49}, {"RING", 1, 49}, {"EINSTEINSTRASSE", 2, 49}}},
      // Between two other roads (a link of the junction onto a ring named after the road crossed)
      // the list read "1.1 km DEMMINER STRASSE, 0.0 km B104, 2.7 km B96".
      {"a run too short to measure between two other roads joins the road after it",
       Remaining(Road({Signed("DEMMINER STRASSE"), Signed("B104"), Signed("B96"), Signed("KIEFERNWEG")}),
                 {38, 27, 27, 1}),
       {{"DEMMINER STRASSE", 0, 49}, {"B96", 1, 49}, {"KIEFERNWEG", 3, 49}}},
      {"so does a run too short to measure that the list begins with",
       Remaining(Road({Signed("B104"), Seg{}, Signed("B96"), Signed("A20")}), {27, 27, 27, 5}),
       {{"B96", 0, 49}, {"A20", 3, 49}}},
      {"a run too short to measure after a border joins the road after it",
       Remaining(Road({Signed("A7", 49), Signed("B96", 43), Signed("A7", 43)}), {5, 3, 3}),
       {{"A7", 0, 49}, {"***", 1, 43}, {"A7", 1, 43}}},
      {"a run too short to measure before the destination's street joins that street",
       Remaining(Road({Signed("B96"), Signed("BERGSTRASSE"), Signed("KIEFERNWEG")}), {9, 0, 0}),
       {{"B96", 0, 49}, {"KIEFERNWEG", 1, 49}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    routes.clear();
    job.routes.clear();
    job.legEnds.clear();
    follower.ClearGuidanceLists();
    Route* route = AddLeg(c.road);
    EXPECT_EQ(ListOf(route), c.expect) << *follower.GetLegItem(route);
  }
}

TEST_F(RouteListTest, EntryFields) {
  std::vector<Seg> road = Road({Signed("A7", 49, 5), Signed("A7\\Hamburg", 49, 2), Street("Ring"), Seg{},
                                Signed("B96", 49, 4)});
  road[1].nameValue = 9;
  road[0].entry = "Ring";  // a direction text equal to the own name that follows: dropped
  road[3].entry = "Neustadt";
  Route* route = AddLeg(road);
  follower.UpdateLegItem(route);
  const RouteSegmentNameList* list = follower.GetLegItem(route);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2) << *list;
  const RouteSegmentName& a7 = *list->GetAt(0);
  EXPECT_EQ(a7.distance, 500);
  EXPECT_EQ(a7.value, 100);
  EXPECT_EQ(a7.nameType, 2);  // the smallest of its segments
  EXPECT_EQ(a7.signValue, 9);
  ASSERT_TRUE(a7.ownName.has_value()) << a7;
  EXPECT_EQ(*a7.ownName, "Ring");  // the street that follows it
  EXPECT_EQ(a7.directionText, "");
  const RouteSegmentName& b96 = *list->GetAt(1);
  EXPECT_EQ(b96.startIndex, 2);
  EXPECT_EQ(b96.distance, 300);
  EXPECT_EQ(b96.value, 102);
  EXPECT_EQ(b96.directionText, "Neustadt");  // the latest direction text of the run before it
  EXPECT_EQ(b96.nameType, 4);
  EXPECT_FALSE(b96.ownName.has_value());
}

// Entries at segments 0, 10 and 20; with the vehicle on segment 15 the first entry goes.
TEST_F(RouteListTest, TheActiveListIsPrunedBehindTheVehicle) {
  std::vector<Seg> parts;
  for (int i = 0; i < 30; ++i) parts.push_back(Signed(i < 10 ? "A1" : i < 20 ? "A2" : "A3"));
  Route* route = AddLeg(Road(parts));
  EXPECT_EQ(ListOf(route), (std::vector<Entry>{{"A1", 0, 49}, {"A2", 10, 49}, {"A3", 20, 49}}));
  EXPECT_EQ(follower.routeListComplete, 1);
  EXPECT_EQ(follower.TakeNewRouteFlag(), 1);
  route->position.currentSegment = 15;
  EXPECT_EQ(ListOf(route), (std::vector<Entry>{{"A2", 10, 49}, {"A3", 20, 49}}));
  EXPECT_EQ(follower.TakeNewRouteFlag(), 1);
  route->position.currentSegment = 16;
  EXPECT_EQ(ListOf(route), (std::vector<Entry>{{"A2", 10, 49}, {"A3", 20, 49}}));
  EXPECT_EQ(follower.TakeNewRouteFlag(), 0);
  EXPECT_TRUE(leg.nameRequests.empty());
}

TEST_F(RouteListTest, NamesArriveOverSeveralUpdates) {
  // Leg 1 (not the active one) with names up to segment 2 and an unfinished route.
  AddLeg(Road({Signed("A1")}));
  std::vector<Seg> parts(6, Signed("A2"));
  parts[4] = Signed("A3");
  Route* route = AddLeg(Road(parts));
  route->complete = 0;
  for (int i = 3; i < 6; ++i) route->GetSegmentAt(i)->flags.SetFlag8000(false);

  follower.UpdateLegItem(route);
  RouteSegmentNameList* list = follower.GetLegItem(route);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(follower.legItems.size(), 1u);
  RouteListLegItem& item = *follower.legItems[0];
  EXPECT_EQ(item.legIndex, 1);
  EXPECT_EQ(item.lastIndex, 2);
  EXPECT_EQ(item.done, 0);
  EXPECT_EQ(list->openEnd, 300) << "the list stops where segment 3 starts";
  EXPECT_EQ(leg.nameRequests, (std::vector<int>{3, 4, 5}));  // the first, then every later one

  // The names of 3 and 4 arrive: the list grows from where it stopped.
  route->GetSegmentAt(3)->flags.SetFlag8000(true);
  route->GetSegmentAt(4)->flags.SetFlag8000(true);
  leg.Clear();
  follower.UpdateLegItem(route);
  EXPECT_EQ(follower.GetLegItem(route), list);
  EXPECT_EQ(item.lastIndex, 4);
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{"A2", 0, 49}, {"A3", 4, 49}}));
  EXPECT_EQ(leg.nameRequests, std::vector<int>{5});

  // All names, but the route is not complete yet: the walk reaches the end without being done.
  route->GetSegmentAt(5)->flags.SetFlag8000(true);
  follower.UpdateLegItem(route);
  EXPECT_EQ(item.lastIndex, 5);
  EXPECT_EQ(item.done, 0);
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{"A2", 0, 49}, {"A3", 4, 49}, {"A2", 5, 49}}));
  EXPECT_EQ(list->openEnd, 100) << "the route still grows after its last segment";
  route->complete = 1;
  follower.UpdateLegItem(route);
  EXPECT_EQ(item.done, 1);
  EXPECT_EQ(list->openEnd, 0);
  EXPECT_EQ(list->GetCount(), 3);
  leg.Clear();
  follower.UpdateLegItem(route);  // done: nothing more is asked
  EXPECT_TRUE(leg.nameRequests.empty());

  // Another route for the same leg: its list is built anew.
  routes.push_back(MakeFollowRoute(&leg, Road({Signed("B1")}), Pt(100, 0), 99));
  job.routes[1] = routes.back().get();
  EXPECT_EQ(ListOf(routes.back().get()), (std::vector<Entry>{{"B1", 0, 49}}));
  EXPECT_EQ(follower.legItems.size(), 1u);
  EXPECT_EQ(item.routeRef, 99);
  EXPECT_EQ(follower.GetLegItem(routes.back().get()), list);  // where the snapshot may point
}

// A list built over several updates must equal the one built at once, wherever the walk had to
// stop: at a segment whose names are still missing, or at the end of a route still being
// calculated. A run of unsigned segments right before the stop stays pending, so that the entry it
// leads into starts at the run's first segment with the run's own name and direction text.
TEST_F(RouteListTest, AListBuiltOverTwoUpdatesEqualsOneBuiltAtOnce) {
  std::vector<Seg> parts = {Signed("A1"), Seg{}, Street("Ring"), Signed("B96"), Signed("B96"), Seg{}, Signed("A20")};
  parts[1].entry = "Neustadt";
  const std::vector<Seg> road = Road(parts);
  const int count = static_cast<int>(road.size());
  auto printed = [](const RouteSegmentNameList* list) {
    std::ostringstream text;
    if (list != nullptr) text << *list;
    return text.str();
  };
  // Leg 1, so that its list is extended rather than rebuilt.
  auto legOf = [&](const std::vector<Seg>& segs) {
    routes.clear();
    job.routes.clear();
    job.legEnds.clear();
    follower.ClearGuidanceLists();
    AddLeg(Road({Signed("X1")}));
    return AddLeg(segs);
  };
  Route* whole = legOf(road);
  follower.UpdateLegItem(whole);
  const std::string expected = printed(follower.GetLegItem(whole));
  ASSERT_NE(expected.find("\"B96\" start=1"), std::string::npos) << expected;

  for (int cut = 1; cut < count; ++cut) {
    SCOPED_TRACE("names from segment " + std::to_string(cut) + " arrive later");
    Route* route = legOf(road);
    for (int i = cut; i < count; ++i) route->GetSegmentAt(i)->flags.SetFlag8000(false);
    follower.UpdateLegItem(route);
    for (int i = cut; i < count; ++i) route->GetSegmentAt(i)->flags.SetFlag8000(true);
    follower.UpdateLegItem(route);
    EXPECT_EQ(printed(follower.GetLegItem(route)), expected);
  }
  for (int cut = 1; cut < count; ++cut) {
    SCOPED_TRACE("segments from " + std::to_string(cut) + " on are calculated later");
    Route* route = legOf(road);
    std::vector<std::unique_ptr<RouteSegment>> later;
    for (int i = cut; i < count; ++i) later.push_back(std::move(route->segments[static_cast<std::size_t>(i)]));
    route->segments.resize(static_cast<std::size_t>(cut));
    route->sections[0]->lastSegment = cut - 1;
    route->complete = 0;
    follower.UpdateLegItem(route);
    for (auto& segment : later) route->segments.push_back(std::move(segment));
    route->sections[0]->lastSegment = count - 1;
    route->complete = 1;
    follower.UpdateLegItem(route);
    EXPECT_EQ(printed(follower.GetLegItem(route)), expected);
  }
}

TEST_F(RouteListTest, LongWalksForNamesYieldEveryThousandSegments) {
  std::vector<Seg> parts(2500, Signed("A9"));
  Route* route = AddLeg(Road(parts));
  for (int i = 1; i < 2500; ++i) route->GetSegmentAt(i)->flags.SetFlag8000(false);
  follower.UpdateLegItem(route);
  EXPECT_EQ(leg.nameRequests.size(), 2499u);
  EXPECT_EQ(sleeper.sleeps, (std::vector<std::uint32_t>{1, 1}));
  EXPECT_EQ(Entries(follower.GetLegItem(route)), (std::vector<Entry>{{"A9", 0, 49}}));
  EXPECT_EQ(follower.routeListComplete, 0);
}

TEST_F(RouteListTest, ListsPerLegAndHandOver) {
  Route* first = AddLeg(Road({Signed("A1"), Signed("A2")}));
  Route* second = AddLeg(Road({Signed("B1"), Signed("B2"), Signed("B3")}));
  EXPECT_EQ(ListOf(first).size(), 2u);
  EXPECT_EQ(ListOf(second).size(), 3u);
  EXPECT_NE(follower.GetLegItem(first), follower.GetLegItem(second));
  EXPECT_EQ(follower.GetLegItem(first), follower.activeRouteList.get());

  RouteSegmentNameList* activeList = follower.GetLegItem(first);
  follower.OnLegFinished(false);
  job.currentLeg = 1;
  follower.Update(S(0, 0, 90));  // takes the second leg's route
  // The second leg is now the active one: its list is the active list.
  EXPECT_EQ(ListOf(second), (std::vector<Entry>{{"B1", 0, 49}, {"B2", 1, 49}, {"B3", 2, 49}}));
  EXPECT_EQ(follower.GetLegItem(second), activeList);  // rebuilt where the snapshot may point

  // Without guidance there are no lists.
  follower.SetGuidanceActive(false);
  EXPECT_EQ(follower.activeRouteList, nullptr);
  EXPECT_TRUE(follower.legItems.empty());
  EXPECT_EQ(follower.GetLegItem(second), nullptr);
}

TEST_F(RouteListTest, ListsAreTakenBackFromTheSnapshot) {
  CountingLock guidanceLock;  // outlives the snapshot, whose destruction takes it
  GuidanceInfo guidance;
  guidance.lock = &guidanceLock;
  follower.SetGuidanceInfo(&guidance);
  Route* first = AddLeg(Road({Signed("A1")}));
  Route* second = AddLeg(Road({Signed("B1")}));
  follower.UpdateLegItem(first);
  follower.UpdateLegItem(second);
  guidance.currentLegRecord = follower.GetLegItem(first);
  guidance.SetLegItemAt(1, new GuidanceLegItem);
  guidance.GetLegItemAt(1)->record = follower.GetLegItem(second);

  // The route job ends: the lists go at the next update.
  follower.OnRouteEnded(1, 1);
  follower.Update(S(0, 0, 90));
  EXPECT_EQ(guidance.currentLegRecord, nullptr);
  EXPECT_EQ(guidance.GetLegItemAt(1)->record, nullptr);
  EXPECT_EQ(follower.activeRouteList, nullptr);
  EXPECT_TRUE(follower.legItems.empty());
  EXPECT_EQ(guidance.GetUpdateDepth(), 0);
  EXPECT_EQ(guidanceLock.held, 0);
  follower.SetGuidanceInfo(nullptr);
}

}  // namespace
