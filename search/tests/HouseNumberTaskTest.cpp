#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "search/HouseNumberTask.h"
#include "support/MapServerFixture.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

constexpr std::uint32_t kHouseNumberTaskBase = 300;
constexpr std::uint32_t HouseNumberTaskLink(std::uint32_t element) { return (kHouseNumberTaskBase << 8) | element; }

// A street of four chained links drawn west to east, the side street MARKT leaving its second
// node and a street of its own further east:
//
//   (1000,1000) MARKT
//        |
//   (0,0) -e0- (1000,0) -e1- (2000,0) -e2- (3000,0) -e3- (4000,0)      GREIFSTRASSE
//                                                                       (6000,0) -e5- (7000,0)  HOLZWEG
// The runs given lie on e3, the last link; HOLZWEG has none.
// With labelledMiddle the middle links e1 and e2 are a numbered road that shows the street's
// name only as a label.
std::vector<std::uint8_t> StreetMap(const std::vector<MapHouseNumberRun>& runs, bool labelledMiddle = false) {
  MapBlockWriter w;
  int n[5];
  for (int i = 0; i < 5; ++i) n[i] = w.AddNode(1000 * i, 0);
  const int m = w.AddNode(1000, 1000);
  const int h0 = w.AddNode(6000, 0), h1 = w.AddNode(7000, 0);
  for (int i = 0; i < 4; ++i) {
    RoadSpec road{.name = "GREIFSTRASSE"};
    if (labelledMiddle && (i == 1 || i == 2)) {
      road.name = "B 96";
      road.labelNames = {"Greifstrasse"};
    }
    if (i == 3) road.houseNumbers = runs;
    EXPECT_EQ(w.AddRoad(n[i], n[i + 1], road), i);
  }
  EXPECT_EQ(w.AddRoad(n[1], m, {.name = "MARKT", .houseNumbers = {{.first = 1, .last = 99}}}), 4);
  EXPECT_EQ(w.AddRoad(h0, h1, {.name = "HOLZWEG"}), 5);
  MapBlockParts parts;
  EXPECT_TRUE(w.Build(parts)) << w.Error();
  MapFileWriter file;
  file.SetRegion(3, 0);
  file.AddCountry(49);
  file.SetLevelCount(3);
  file.SetBlockIdBase(kHouseNumberTaskBase);
  EXPECT_EQ(file.AddMapBlock(0, parts), kHouseNumberTaskBase);
  return file.Build();
}

struct Placed {
  bool found = false;
  bool numbers = false;
  MapPoint at;
  double latitude = 0;
  double longitude = 0;
  std::int32_t rank = 0;
  std::string houseNumber;
};

Placed Locate(const std::vector<MapHouseNumberRun>& runs, std::uint32_t number, const char* street = "Greifstrasse",
              std::vector<std::uint32_t> links = {HouseNumberTaskLink(0)}, bool labelledMiddle = false) {
  ServerHarness harness({StreetMap(runs, labelledMiddle)});
  RoutePoint point;
  point.SetStreet(street);
  point.SetHouseNumber("12a");
  point.latitude = 1.0;
  point.longitude = 2.0;
  ObjectReference reference;
  reference.elements = std::move(links);
  HouseNumberTask task;
  task.Start(number, reference, &point, &harness.server);
  EXPECT_TRUE(harness.DriveUntil([&] {
    task.Step();
    return task.IsDone();
  }));
  Placed out;
  out.found = task.IsFound();
  out.numbers = task.HasNumbers();
  out.at.SetFromGeoCoord(GeoCoord(point.latitude, point.longitude));
  out.latitude = point.latitude;
  out.longitude = point.longitude;
  out.rank = point.rank;
  out.houseNumber = point.GetHouseNumber();
  return out;
}

TEST(HouseNumberTaskTest, TheNumberIsPlacedAtItsShareOfTheLinkThatHoldsIt) {
  const struct {
    const char* what;
    std::vector<MapHouseNumberRun> runs;
    std::uint32_t number;
    std::int32_t x;  // on e3, which runs from x 3000 to 4000
  } cases[] = {
      // 1 of the odd range 1-9 at 9/10 of the link with the direction bit, at 1/10 without.
      {"1 of 1-9, direction", {{.first = 1, .last = 9, .direction = true}}, 1, 3900},
      {"9 of 1-9, direction", {{.first = 1, .last = 9, .direction = true}}, 9, 3100},
      {"1 of 1-9", {{.first = 1, .last = 9}}, 1, 3100},
      {"9 of 1-9", {{.first = 1, .last = 9}}, 9, 3900},
      {"4 of mixed 1-9", {{.first = 1, .last = 9, .mixed = true}}, 4, 3400},
      // The other side's numbers set its own share.
      {"10 of 2-20 beside 1-9",
       {{.first = 1, .last = 9, .side = 0}, {.first = 2, .last = 20, .side = 1}},
       10,
       3450},
      // The long form.
      {"1100 of 1000-1200", {{.first = 1000, .last = 1200}}, 1100, 3500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Placed p = Locate(c.runs, c.number);
    EXPECT_TRUE(p.found);
    EXPECT_TRUE(p.numbers);
    EXPECT_NEAR(p.at.x, c.x, 2);
    EXPECT_NEAR(p.at.y, 0, 2);
    EXPECT_EQ(p.rank, 0);
    EXPECT_EQ(p.houseNumber, "12a");
  }
}

TEST(HouseNumberTaskTest, ANumberNoRunHoldsKeepsTheMiddleWithoutTheNumber) {
  const struct {
    const char* what;
    std::vector<MapHouseNumberRun> runs;
    std::uint32_t number;
    const char* street;
    std::vector<std::uint32_t> links;
    std::int32_t rank;
  } cases[] = {
      // An even number on an odd run.
      {"4 of odd 1-9", {{.first = 1, .last = 9}}, 4, "Greifstrasse", {HouseNumberTaskLink(0)}, HouseNumberTask::kPenaltyNotInRuns},
      {"11 of 1-9", {{.first = 1, .last = 9}}, 11, "Greifstrasse", {HouseNumberTaskLink(0)}, HouseNumberTask::kPenaltyNotInRuns},
      // The side street's runs are not the street's.
      {"no runs on the street", {}, 7, "Greifstrasse", {HouseNumberTaskLink(0)}, HouseNumberTask::kPenaltyNoRuns},
      {"a street of its own", {{.first = 1, .last = 9}}, 1, "Holzweg", {HouseNumberTaskLink(5)}, HouseNumberTask::kPenaltyNoRuns},
      // A reference whose link carries another name finds nothing.
      {"another name", {{.first = 1, .last = 9}}, 1, "Bahnhofstrasse", {HouseNumberTaskLink(0)}, HouseNumberTask::kPenaltyNoRuns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Placed p = Locate(c.runs, c.number, c.street, c.links);
    EXPECT_FALSE(p.found);
    EXPECT_EQ(p.rank, c.rank);
    EXPECT_EQ(p.houseNumber, "");
    // The point's own position (the street's middle) stays.
    EXPECT_EQ(p.latitude, 1.0);
    EXPECT_EQ(p.longitude, 2.0);
  }
}

// The street's reference may name any of its links first: the walk goes both ways from it.
TEST(HouseNumberTaskTest, TheWalkReachesEveryLinkOfTheStreet) {
  for (const std::uint32_t first : {HouseNumberTaskLink(0), HouseNumberTaskLink(1), HouseNumberTaskLink(2), HouseNumberTaskLink(3)}) {
    SCOPED_TRACE(first);
    const Placed p = Locate({{.first = 1, .last = 9}}, 5, "GREIFSTRASSE", {first});
    EXPECT_TRUE(p.found);
    EXPECT_NEAR(p.at.x, 3500, 2);
  }
}

// Links that carry the street's name only as a label belong to the street: the walk goes on
// through them to the link that holds the number.
TEST(HouseNumberTaskTest, LinksLabelledWithTheStreetsNameBelongToIt) {
  const Placed p = Locate({{.first = 1, .last = 9}}, 5, "GREIFSTRASSE", {HouseNumberTaskLink(0)}, true);
  EXPECT_TRUE(p.found);
  EXPECT_NEAR(p.at.x, 3500, 2);
  // A street named like the numbered road's main name only is not the street.
  EXPECT_FALSE(Locate({{.first = 1, .last = 9}}, 5, "B 96", {HouseNumberTaskLink(1)}, true).found);
}

TEST(HouseNumberTaskTest, PlacingAlongAPolyline) {
  MapPoint at;
  EXPECT_FALSE(PointAlongPolyline({}, 0, at));
  // A link without length gives its first point.
  ASSERT_TRUE(PointAlongPolyline({{5, 5}, {5, 5}}, 0, at));
  EXPECT_EQ(at, MapPoint(5, 5));
  const MapPointList l = {{0, 0}, {100, 0}, {100, 100}};
  EXPECT_EQ(PolylineLength(l), 200u);
  ASSERT_TRUE(PointAlongPolyline(l, 150, at));
  EXPECT_EQ(at, MapPoint(100, 50));
  ASSERT_TRUE(PointAlongPolyline(l, 200, at));
  EXPECT_EQ(at, MapPoint(100, 100));
  // Coordinates far apart: lengths in 64 bits.
  const MapPointList far = {{-2000000000, 0}, {2000000000, 0}};
  EXPECT_EQ(PolylineLength(far), 4000000000u);
  ASSERT_TRUE(PointAlongPolyline(far, 3000000000u, at));
  EXPECT_EQ(at.x, 1000000000);
}

TEST(HouseNumberTaskTest, RunItemsEncodeAndDecode) {
  const MapHouseNumberRun runs[] = {
      {.first = 1, .last = 9},
      {.first = 2, .last = 20, .side = 1, .direction = true},
      {.first = 1, .last = 9, .mixed = true},
      {.first = 1000, .last = 1200},
      {.first = 7, .last = 7},
      {.first = 100000, .last = 100500, .side = 1, .mixed = true, .direction = true},
  };
  for (const MapHouseNumberRun& run : runs) {
    SCOPED_TRACE(std::to_string(run.first) + "-" + std::to_string(run.last));
    bool shortItem = false;
    std::uint8_t flags = 0;
    std::vector<std::uint8_t> body;
    ASSERT_TRUE(EncodeHouseNumberRun(run, shortItem, flags, body));
    std::vector<std::uint8_t> item{static_cast<std::uint8_t>((shortItem ? 1 : 0) | flags)};
    item.insert(item.end(), body.begin(), body.end());
    HouseNumberRun decoded;
    ASSERT_TRUE(DecodeHouseNumberRun(item.data(), item.data() + item.size(), decoded));
    EXPECT_EQ(decoded.Low(), run.first);
    EXPECT_EQ(decoded.High(), run.last);
    EXPECT_EQ(decoded.side, run.side);
    EXPECT_EQ(decoded.mixed, run.mixed);
    EXPECT_EQ(decoded.direction, run.direction);
    EXPECT_TRUE(decoded.Holds(run.first));
    EXPECT_EQ(decoded.Holds(run.first + 1), run.mixed && run.first < run.last);
    // A cut item does not decode.
    EXPECT_FALSE(DecodeHouseNumberRun(item.data(), item.data() + item.size() - 1, decoded));
  }
  bool shortItem = false;
  std::uint8_t flags = 0;
  std::vector<std::uint8_t> body;
  EXPECT_FALSE(EncodeHouseNumberRun({.first = 9, .last = 1}, shortItem, flags, body));
  EXPECT_FALSE(EncodeHouseNumberRun({.first = 1, .last = 0x200000}, shortItem, flags, body));
}

}  // namespace
