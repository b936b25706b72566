// The street search job on the street fixture map, and the address search job's scoring,
// duplicate and cut rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "search/AddressSearchJob.h"
#include "search/StreetSearchJob.h"
#include "support/MapServerFixture.h"
#include "support/StreetPlaceMap.h"

namespace {

TEST(StreetSearchJobTest, SizeClassesAndNumbers) {
  const struct {
    std::uint32_t size;
    int sizeClass, minimum;
  } sizes[] = {{300, 14, 2}, {301, 12, 2}, {1000, 12, 2}, {1001, 9, 2}, {5001, 6, 5}, {10001, 4, 10},
               {15001, 3, 10}, {20001, 1, 15}, {50001, 0, 30}, {100001, 0, 40}};
  for (const auto& s : sizes) {
    EXPECT_EQ(StreetSearchJob::SizeClass(s.size), s.sizeClass) << s.size;
    EXPECT_EQ(StreetSearchJob::MinimumWanted(s.size), s.minimum) << s.size;
  }
  const struct {
    const char* text;
    int number;
  } numbers[] = {{"12a", 12}, {"a12", 0}, {"", -1}, {"7", 7}};
  for (const auto& n : numbers) EXPECT_EQ(StreetSearchJob::HouseNumberOf(n.text), n.number) << n.text;
}

class StreetSearchJobRunTest : public ::testing::Test {
 protected:
  std::unique_ptr<StreetSearchJob> Run(ServerHarness& h, const char* street, const char* number, std::uint32_t key,
                                       std::uint16_t admin = 0, bool idList = false, const char* side = "") {
    auto job = std::make_unique<StreetSearchJob>();
    job->Start(street, side, number, false, -1, key, admin, idList, 0, 49, &h.server);
    EXPECT_TRUE(h.DriveUntil([&] {
      job->Step();
      return job->IsDone();
    }));
    return job;
  }
  static MapPoint At(const RoutePoint& p) {
    MapPoint m;
    m.SetFromGeoCoord(GeoCoord(p.latitude, p.longitude));
    return m;
  }
  ServerHarness whole{{StreetPlaceMap::Build()}};
  ServerHarness parts{{StreetPlaceMap::Build(false)}};
};

// "3a" searches 3 and keeps the whole text on its results.
TEST_F(StreetSearchJobRunTest, AStreetWithItsHouseNumber) {
  auto job = Run(whole, "GREIFSTRASSE", "3a", 20);
  std::vector<RoutePoint*> results = job->TakeResults();
  ASSERT_FALSE(results.empty());
  EXPECT_STREQ(results[0]->GetHouseNumber(), "3a");
  EXPECT_NEAR(At(*results[0]).x, 3300, 3);
  EXPECT_EQ(results[0]->rank, StreetSearchJob::SizeClass(300));
  EXPECT_STREQ(results[0]->GetCity(), "NEUBRANDENBURG");
  for (RoutePoint* p : results) delete p;
  // A text that starts with a letter: number 0.
  job = Run(whole, "MARKT", "b7", 20);
  results = job->TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_STREQ(results[0]->GetHouseNumber(), "");  // 0 is in no run
  for (RoutePoint* p : results) delete p;
}

// A number whose house keeps its own position in the map lies there, not on the road: the nearer
// of the street's two points with the whole text. A number without a point of its own lies where
// the runs put its digits and keeps its letter: the map keeps a point only for a house the runs
// place too far, so "9c" does not take the house of "9".
TEST_F(StreetSearchJobRunTest, AHouseWithItsOwnPositionLiesThere) {
  const struct {
    const char* number;
    int x, y;
  } cases[] = {{"3b", 3500, 300}, {"9", 3900, 1500}, {"9c", -1, 0}, {"5c", -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto job = Run(whole, "GREIFSTRASSE", c.number, 20);
    std::vector<RoutePoint*> results = job->TakeResults();
    ASSERT_FALSE(results.empty());
    EXPECT_STREQ(results[0]->GetHouseNumber(), c.number);
    if (c.x >= 0) {
      EXPECT_NEAR(At(*results[0]).x, c.x, 3);
    }
    EXPECT_NEAR(At(*results[0]).y, c.y, 3);
    for (RoutePoint* p : results) delete p;
  }
}

// A place searched by parts: every entry in key order, or the id's entry only.
TEST_F(StreetSearchJobRunTest, PartsInKeyOrderAndIdListMode) {
  const char* number = "";
  auto job = Run(parts, "GREIFSTRASSE", number, 20);
  EXPECT_EQ(job->GetSearchedParts(), (std::vector<std::uint32_t>{20, (1u << 16) | 20, (2u << 16) | 20}));
  std::vector<RoutePoint*> results = job->TakeResults();
  EXPECT_EQ(results.size(), 2u);  // in entries 0 and 1
  for (RoutePoint* p : results) delete p;
  job = Run(parts, "GREIFSTRASSE", number, 20, 1, true);
  EXPECT_EQ(job->GetSearchedParts(), (std::vector<std::uint32_t>{(1u << 16) | 20}));
  results = job->TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_STREQ(results[0]->GetZip(), "17036");
  for (RoutePoint* p : results) delete p;
  // A record of part keys: the entries its keys name, ascending.
  job = Run(whole, "STARGARDER STRASSE", number, 21);
  EXPECT_EQ(job->GetSearchedParts(), (std::vector<std::uint32_t>{20, 22}));
  results = job->TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_STREQ(results[0]->GetZip(), "17094");
  for (RoutePoint* p : results) delete p;
}

RoutePoint* Point(int rank, const char* city, const char* street, double lat, const char* side = "") {
  auto* p = new RoutePoint;
  p->rank = rank;
  p->SetCity(city);
  p->SetStreet(street);
  p->SetSideStreet(side);
  p->latitude = lat;
  p->longitude = 13.0;
  return p;
}

std::vector<int> Ranks(const std::vector<RoutePoint*>& points) {
  std::vector<int> ranks;
  for (const RoutePoint* p : points) ranks.push_back(p->rank);
  return ranks;
}

TEST(AddressSearchJobTest, CutRules) {
  const struct {
    const char* what;
    bool city;
    std::vector<int> ranks;
    std::vector<int> kept;
  } cases[] = {
      {"one at 600 stays", false, {600}, {600}},
      {"one at 601 goes", false, {601}, {}},
      {"more than 100 apart: the first", false, {10, 111}, {10}},
      {"100 apart: both", false, {10, 110}, {10, 110}},
      {"place results: below and above 100", true, {99, 101}, {99}},
      {"street results: below and above 100", false, {99, 101}, {99, 101}},
  };
  for (const auto& c : cases) {
    std::vector<RoutePoint*> points;
    for (std::size_t i = 0; i < c.ranks.size(); ++i) points.push_back(Point(c.ranks[i], "A", "S", 50.0 + i));
    AddressSearchJob::CutResults(points, c.city);
    EXPECT_EQ(Ranks(points), c.kept) << c.what;
    for (RoutePoint* p : points) delete p;
  }
  // Behind 50 results only those up to 150 stay (place results: 40 and 100).
  std::vector<RoutePoint*> many;
  for (int i = 0; i < 60; ++i) many.push_back(Point(i < 55 ? 120 : 200, "A", "S", 50.0 + i));
  AddressSearchJob::CutResults(many, false);
  EXPECT_EQ(many.size(), 55u);
  for (RoutePoint* p : many) delete p;
}

TEST(AddressSearchJobTest, Duplicates) {
  std::vector<RoutePoint*> points = {Point(1, "A", "S", 50.0), Point(2, "A", "S", 51.0), Point(3, "B", "T", 50.0),
                                     Point(4, "C", "U", 50.0, "X"), Point(5, "D", "V", 52.0)};
  AddressSearchJob::RemoveDuplicateResults(points, false);
  EXPECT_EQ(Ranks(points), (std::vector<int>{1, 4, 5}));
  for (RoutePoint* p : points) delete p;
  // Postcode points at one position stay apart.
  points = {Point(1, "A", "S", 50.0), Point(3, "B", "T", 50.0)};
  AddressSearchJob::RemoveDuplicateResults(points, true);
  EXPECT_EQ(points.size(), 2u);
  for (RoutePoint* p : points) delete p;
}

// A place given by its record number with a street searches only that place; ids search their
// entries one after another.
TEST_F(StreetSearchJobRunTest, AnAddressOfAKnownPlace) {
  const struct {
    const char* what;
    std::uint16_t record;
    std::vector<std::uint32_t> ids;
    const char* street;
    std::size_t results;
    std::uint16_t place;
  } cases[] = {
      {"Neubrandenburg", 20, {}, "Greifstrasse", 1, 20},
      {"Burg Stargard", 22, {}, "Greifstrasse", 1, 22},
      {"entry 2 of Neubrandenburg", 20, {2}, "Stargarder Strasse", 1, 20},
      {"entry 0 lacks the street", 20, {0}, "Stargarder Strasse", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DestinationRecord d = StreetPlaceMap::Place(c.record, 0, c.ids);
    d.SetStreet(c.street);
    d.SetHouseNumber("3");
    AddressSearchJob job;
    std::vector<RoutePoint*> results;
    job.Start(d, &whole.server, &results);
    int last = 0;
    EXPECT_TRUE(whole.DriveUntil([&] {
      job.Step();
      const int progress = job.GetProgress();
      EXPECT_GE(progress, last);
      last = progress;
      return job.IsDone();
    }));
    EXPECT_EQ(last, 100);
    ASSERT_EQ(results.size(), c.results);
    if (!results.empty()) { EXPECT_EQ(results[0]->cityClusterId, c.place); }
    for (RoutePoint* p : results) delete p;
  }
}

// A typed postcode counts against the one the map gives the street's part; a part the map holds no
// postcode for contradicts nothing, so its street is still found. A postcode the map contradicts
// still drops the street.
TEST_F(StreetSearchJobRunTest, APostcodeTheMapLacksIsNoMismatch) {
  const struct {
    const char* what;
    std::uint16_t record;
    const char* street;
    const char* zip;
    bool found;
  } cases[] = {
      {"no postcode in the map", 30, "Rue de Rivoli", "75001", true},
      {"no postcode typed or in the map", 30, "Rue de Rivoli", "", true},
      {"the map's postcode", 20, "Greifstrasse", "17033", true},
      {"another postcode than the map's", 20, "Greifstrasse", "99999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DestinationRecord d = StreetPlaceMap::Place(c.record, 0, {});
    d.SetStreet(c.street);
    d.SetZip(c.zip);
    AddressSearchJob job;
    std::vector<RoutePoint*> results;
    job.Start(d, &whole.server, &results);
    EXPECT_TRUE(whole.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    }));
    EXPECT_EQ(!results.empty(), c.found);
    if (!results.empty()) { EXPECT_EQ(results[0]->cityClusterId, c.record); }
    for (RoutePoint* p : results) delete p;
  }
}

// Every entry of a known place searches the number as typed: "3b" lands at its house from each,
// and no later entry turns it into the bare "3" on the road.
TEST_F(StreetSearchJobRunTest, ANumberWithALetterStaysWholeInEveryEntry) {
  DestinationRecord d = StreetPlaceMap::Place(20, 0, {0, 1});
  d.SetStreet("Greifstrasse");
  d.SetHouseNumber("3b");
  AddressSearchJob job;
  std::vector<RoutePoint*> results;
  job.Start(d, &whole.server, &results);
  EXPECT_TRUE(whole.DriveUntil([&] {
    job.Step();
    return job.IsDone();
  }));
  ASSERT_FALSE(results.empty());
  for (const RoutePoint* p : results) {
    EXPECT_STREQ(p->GetHouseNumber(), "3b");
    EXPECT_NEAR(At(*p).x, 3500, 3);
    EXPECT_NEAR(At(*p).y, 300, 3);
  }
  for (RoutePoint* p : results) delete p;
}

}  // namespace
