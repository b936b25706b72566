#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "search/CrossingTask.h"
#include "search/names/NameEditDistance.h"
#include "support/MapServerFixture.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

constexpr std::uint32_t kBase = 300;
constexpr std::uint32_t Link(std::uint32_t element) { return (kBase << 8) | element; }

//               (1000,1000)                        MARKT leaves the street at its second node,
//                   | MARKT                         BAHNHOFSTRASSE at its fourth, AM ENDE at the end
//   (0,0) -e0- (1000,0) -e1- (2000,0) -e2- (3000,0) -e3- (4000,0) -e4- (4020,0) -- (4020,500) AM ENDE
//                                             | BAHNHOFSTRASSE
//                                         (3000,-1000) -- (4000,-1000) FELDWEG (meets no street link)
std::vector<std::uint8_t> CrossingMap() {
  MapBlockWriter w;
  int n[6];
  for (int i = 0; i < 5; ++i) n[i] = w.AddNode(1000 * i, 0);
  n[5] = w.AddNode(4020, 0);
  const int markt = w.AddNode(1000, 1000), bahnhof = w.AddNode(3000, -1000), feld = w.AddNode(4000, -1000),
            ende = w.AddNode(4020, 500);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.AddRoad(n[i], n[i + 1], {.name = "GREIFSTRASSE"}), i);
  EXPECT_EQ(w.AddRoad(n[1], markt, {.name = "MARKT"}), 5);
  EXPECT_EQ(w.AddRoad(n[3], bahnhof, {.name = "BAHNHOFSTRASSE"}), 6);
  EXPECT_EQ(w.AddRoad(bahnhof, feld, {.name = "FELDWEG"}), 7);
  EXPECT_EQ(w.AddRoad(n[5], ende, {.name = "AM ENDE"}), 8);
  MapBlockParts parts;
  EXPECT_TRUE(w.Build(parts)) << w.Error();
  MapFileWriter file;
  file.SetRegion(3, 0);
  file.AddCountry(49);
  file.SetLevelCount(3);
  file.SetBlockIdBase(kBase);
  EXPECT_EQ(file.AddMapBlock(0, parts), kBase);
  return file.Build();
}

struct Crossing {
  std::string street;
  std::string sideStreet;
  MapPoint at;
};

std::vector<Crossing> Cross(const char* sideStreet, std::vector<std::uint32_t> links = {Link(0)}) {
  ServerHarness harness({CrossingMap()});
  std::vector<RoutePoint*> results;
  results.push_back(new RoutePoint);
  results.back()->SetStreet("GREIFSTRASSE");
  results.back()->SetCity("NEUBRANDENBURG");
  results.push_back(new RoutePoint);  // the template
  results.back()->SetStreet("Greifstrasse");
  results.back()->SetSideStreet(sideStreet);
  results.back()->SetCity("Neubrandenburg");
  ObjectReference street;
  street.elements = std::move(links);
  CrossingTask task;
  task.Start(&results, street, &harness.server);
  EXPECT_TRUE(harness.DriveUntil([&] {
    task.Step();
    return task.IsDone();
  }));
  std::vector<Crossing> out;
  EXPECT_FALSE(results.empty());
  // The first point stays; the template went; each crossing follows.
  for (std::size_t i = 1; i < results.size(); ++i) {
    Crossing c{results[i]->GetStreet(), results[i]->GetSideStreet(), {}};
    c.at.SetFromGeoCoord(GeoCoord(results[i]->latitude, results[i]->longitude));
    EXPECT_STREQ(results[i]->GetCity(), "Neubrandenburg");
    out.push_back(c);
  }
  for (RoutePoint* p : results) delete p;
  return out;
}

TEST(CrossingTaskTest, CrossingsOfTheSideStreetAre10UnitsFromTheEndTheyMeet) {
  const struct {
    const char* sideStreet;
    std::vector<std::uint32_t> links;
    std::vector<std::string> streets;
    std::vector<MapPoint> at;
  } cases[] = {
      // Met at the end of e0.
      {"MARKT", {Link(0)}, {"GREIFSTRASSE/MARKT"}, {{990, 0}}},
      // Met at the start of e1 when the walk comes from there.
      {"MARKT", {Link(3)}, {"GREIFSTRASSE/MARKT"}, {{1010, 0}}},
      {"BAHNHOFSTR", {Link(0)}, {"GREIFSTRASSE/BAHNHOFSTRASSE"}, {{2990, 0}}},
      // Two characters match within 127: the first letters of MARKT.
      {"MA", {Link(0)}, {"GREIFSTRASSE/MARKT"}, {{990, 0}}},
      // A street link of 20 units or less has its crossing in the middle.
      {"AM ENDE", {Link(0)}, {"GREIFSTRASSE/AM ENDE"}, {{4010, 0}}},
      // A crossing's name must lie below the threshold of the side street's length: 200 for four
      // characters, 300 for five or more (the distance to the nearest name in the comment).
      {"MM -", {Link(0)}, {"GREIFSTRASSE/AM ENDE"}, {{4010, 0}}},  // 199
      {"MN H", {Link(0)}, {}, {}},                                  // 200
      {"MMTRA", {Link(0)}, {"GREIFSTRASSE/BAHNHOFSTRASSE"}, {{2990, 0}}},  // 299
      {"M-MAD", {Link(0)}, {}, {}},                                        // 300
      // A road that meets no link of the street is no crossing.
      {"FELDWEG", {Link(0)}, {}, {}},
      {"LINDENALLEE", {Link(0)}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sideStreet);
    const std::vector<Crossing> found = Cross(c.sideStreet, c.links);
    ASSERT_EQ(found.size(), c.streets.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].street, c.streets[i]);
      EXPECT_NEAR(found[i].at.x, c.at[i].x, 2);
      EXPECT_NEAR(found[i].at.y, c.at[i].y, 2);
    }
  }
}

TEST(CrossingTaskTest, AnEmptySideStreetTakesEveryNamedCrossing) {
  std::vector<std::string> streets;
  for (const Crossing& c : Cross("")) {
    streets.push_back(c.street);
    EXPECT_EQ(c.street, "GREIFSTRASSE/" + c.sideStreet);
  }
  std::sort(streets.begin(), streets.end());
  EXPECT_EQ(streets, (std::vector<std::string>{"GREIFSTRASSE/AM ENDE", "GREIFSTRASSE/BAHNHOFSTRASSE",
                                               "GREIFSTRASSE/MARKT"}));
}

TEST(CrossingTaskTest, Thresholds) {
  EXPECT_EQ(CrossingTask::Threshold(0), 10000u);
  EXPECT_EQ(CrossingTask::Threshold(1), 100u);
  EXPECT_EQ(CrossingTask::Threshold(2), 128u);
  EXPECT_EQ(CrossingTask::Threshold(4), 200u);
  EXPECT_EQ(CrossingTask::Threshold(5), 300u);
  // The side streets of the crossing table that lie next to a threshold, and their distances.
  std::vector<std::uint16_t> cells(kNameDistanceSize * kNameDistanceSize);
  FillNameDistanceBorders(cells.data());
  const struct {
    const char* sideStreet;
    const char* name;
    unsigned distance;
  } near[] = {{"MM -", "AM ENDE", 199}, {"MN H", "BAHNHOFSTRASSE", 200}, {"MMTRA", "BAHNHOFSTRASSE", 299},
              {"M-MAD", "AM ENDE", 300}};
  for (const auto& n : near) EXPECT_EQ(NameEditDistance(cells.data(), n.sideStreet, n.name), n.distance) << n.sideStreet;
}

}  // namespace
