// The place and nearby searches of POI destinations on writer-made maps: the nearby radius rules,
// the ranking and trimming of place hits, duplicates, phone numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/PositionSample.h"
#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"
#include "search/CityKeyFetchTask.h"
#include "search/NameListReadTask.h"
#include "search/NearbySearchJob.h"
#include "search/PhoneNumberFormat.h"
#include "search/PlaceSearchJob.h"
#include "search/names/NameEditDistance.h"
#include "support/MapServerFixture.h"
#include "support/PoiMaps.h"

namespace {

constexpr std::uint32_t PoiDestinationSearchCategory(std::uint32_t code) { return (3u << 24) | code; }

std::vector<std::string> PoiDestinationSearchNames(const std::vector<RoutePoint*>& points) {
  std::vector<std::string> names;
  for (const RoutePoint* p : points) names.emplace_back(p->GetName() != nullptr ? p->GetName() : "");
  return names;
}

void Free(std::vector<RoutePoint*>& points) {
  for (RoutePoint* p : points) delete p;
  points.clear();
}

TEST(FormatPhoneNumberTest, NorthAmericaFormattedElsewhereCopied) {
  const struct {
    int country;
    const char *stored, *shown;
  } cases[] = {
      {100, "+18005551234", "(800) 555-1234"}, {10, "+14165550000", "(416) 555-0000"},
      {102, "+1", "("},                         {200, "", ""},
      {49, "+49 395 5826661", "+49 395 5826661"}, {75, "", ""},
  };
  for (const auto& c : cases) {
    char out[kPhoneTextSize];
    FormatPhoneNumber(c.country, c.stored, out);
    EXPECT_STREQ(out, c.shown) << c.country << " " << c.stored;
  }
  // Long numbers are cut to the field in both branches.
  const std::string longNumber = "+1" + std::string(200, '9');
  for (int country : {100, 49}) {
    char out[kPhoneTextSize + 8];
    std::memset(out, 'x', sizeof out);
    FormatPhoneNumber(country, longNumber.c_str(), out);
    EXPECT_EQ(std::strlen(out), kPhoneTextSize - 1);
    EXPECT_EQ(out[kPhoneTextSize], 'x');
  }
}

// ---- Nearby search: POIs around a centre in the town.

struct CentreMap {
  CentreMap() {
    where.SetFromMapPoint(MapPoint(PoiMaps::kTownX, PoiMaps::kTownY));
    centre.SetFromGeoCoord(where);
    // The first offset east whose distance is 1000 m as the search measures it.
    for (radiusDx = 1000;; ++radiusDx) {
      MapPoint p(centre.x + radiusDx, centre.y);
      if (p.DistanceCm(centre) / 100 >= 1000) break;
    }
  }
  PoiBlockFixture Block(std::uint8_t country) const {
    PoiBlockFixture b;
    b.originX = centre.x - 30000;
    b.originY = centre.y - 30000;
    b.country = country;
    return b;
  }
  PoiSpec Poi(std::uint16_t category, const char* name, std::int32_t dx, std::int32_t dy = 0) const {
    PoiSpec p;
    p.category = category;
    p.name = name;
    p.x = centre.x + dx;
    p.y = centre.y + dy;
    return p;
  }
  std::vector<std::uint8_t> Build() const {
    PoiBlockFixture b = Block(49);
    b.pois = {Poi(10, "AT 999", radiusDx - 1), Poi(12, "AT RADIUS", radiusDx), Poi(9, "BELOW RANGE", 10),
              Poi(13, "ABOVE RANGE", 20),       Poi(11, "WEST 500", -500),      Poi(12, "UPPER BOUND", 100, 300)};
    PoiBlockFixture us = Block(100);
    PoiSpec phone = Poi(11, "US PHONE", 30000, 20000);
    phone.phone = "+18005551234";
    us.pois = {phone};
    PoiBlockFixture de = Block(49);
    PoiSpec dePhone = Poi(11, "DE PHONE", 20000, 20000);
    dePhone.phone = "+49 395 5826661";
    de.pois = {dePhone};
    return PoiMaps::Town({b, us, de});
  }
  GeoCoord where;
  MapPoint centre;
  std::int32_t radiusDx = 0;
};

class NearbySearchJobTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.h.files.SetBackgroundReads(true); }
  std::vector<RoutePoint*> Search(int radius, std::uint32_t lower, std::uint32_t upper, NearbySearchJob& job,
                                  const char* name = nullptr) {
    DestinationRecord destination;
    destination.poiDistance = radius;
    if (name != nullptr) {
      destination.poiSearchType = DestinationRecord::kSearchPlace;
      destination.SetName(name);
    }
    destination.GetPoiTypeRanges().Add(PoiTypeRange::Of(PoiDestinationSearchCategory(lower), PoiDestinationSearchCategory(upper)));
    PositionSample sample;
    sample.fixValid = 1;
    sample.position = map.where;
    std::vector<RoutePoint*> results;
    job.Start(&destination, &harness.server, &results, sample);
    EXPECT_TRUE(harness.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    }));
    return results;
  }
  CentreMap map;
  ServerHarness harness{{map.Build()}};
};

// Radius 1 km: the POI at 1000 m is left out, those whose category lies on a bound of the
// range are taken; nearest first, ranked by the squared offsets in steps of 100 map units.
TEST_F(NearbySearchJobTest, RadiusAndRangeBounds) {
  NearbySearchJob job;
  std::vector<RoutePoint*> results = Search(1, 10, 12, job);
  EXPECT_EQ(PoiDestinationSearchNames(results), (std::vector<std::string>{"Upper Bound", "West 500", "At 999"}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]->rank, 1 + 9);
  EXPECT_EQ(results[1]->rank, 25);
  EXPECT_EQ(results[2]->rank, ((map.radiusDx - 1) / 100) * ((map.radiusDx - 1) / 100));
  EXPECT_EQ(results[1]->poiTypeId, static_cast<std::int32_t>(PoiDestinationSearchCategory(11)));
  EXPECT_EQ(job.GetSearches(), 1);
  EXPECT_EQ(job.GetProgress(), 100);
  Free(results);
}

// A POI asked for by name without a place: only the POIs of that name count, typed in any case
// and matching the name's first word, nearest first.
TEST_F(NearbySearchJobTest, ByNameOnlyPoisOfThatNameCount) {
  const struct {
    const char* name;
    std::vector<std::string> found;
  } cases[] = {{"West", {"West 500"}}, {"upper", {"Upper Bound"}}, {"UPPER BOUND", {"Upper Bound"}}, {"Nowhere", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NearbySearchJob job;
    std::vector<RoutePoint*> results = Search(1, 10, 12, job, c.name);
    EXPECT_EQ(PoiDestinationSearchNames(results), c.found);
    Free(results);
  }
}

TEST_F(NearbySearchJobTest, AutomaticRadiusWidensOnce) {
  const struct {
    int radius;
    int searches;
    int lastRadius;
  } cases[] = {{0, 2, 200}, {5, 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    NearbySearchJob job;
    std::vector<RoutePoint*> results = Search(c.radius, 30, 30, job);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(job.GetSearches(), c.searches);
    EXPECT_EQ(job.GetRadiusKm(), c.lastRadius);
  }
  // With something within 50 km, one search.
  NearbySearchJob job;
  std::vector<RoutePoint*> results = Search(0, 11, 11, job);
  EXPECT_EQ(job.GetSearches(), 1);
  EXPECT_EQ(PoiDestinationSearchNames(results), (std::vector<std::string>{"West 500", "De Phone", "Us Phone"}));
  // The formatted number is the only phone text of a nearby result.
  ASSERT_EQ(results.size(), 3u);
  EXPECT_STREQ(results[1]->GetInfo1(), "+49 395 5826661");
  EXPECT_STREQ(results[2]->GetInfo1(), "(800) 555-1234");
  for (const RoutePoint* p : results) EXPECT_TRUE(p->GetInfo2() == nullptr || *p->GetInfo2() == 0);
  EXPECT_EQ(results[2]->countryCode, 100);
  Free(results);
}

// Near the poles the cosine's integer is 0: the rectangle is still made (as wide as it gets).
TEST(NearbySearchRectTest, PolesAndEquator) {
  MapPoint equator;
  equator.SetFromGeoCoord(GeoCoord(0.0, 10.0));
  const IntRect r = NearbySearchJob::SearchRect(equator, 50);
  EXPECT_EQ(r.right - r.left, 2 * 50000);
  for (double latitude : {89.99999, -89.99999, 90.0}) {
    MapPoint pole;
    pole.SetFromGeoCoord(GeoCoord(latitude, 0.0));
    const IntRect p = NearbySearchJob::SearchRect(pole, 200);
    EXPECT_LT(p.left, p.right);
    EXPECT_GT(p.top, p.bottom);
  }
}

// ---- Place search.

TEST(PlaceSearchScoreTest, FirstLetterZipAndNames) {
  std::vector<std::uint16_t> table(kNameDistanceSize * kNameDistanceSize);
  FillNameDistanceBorders(table.data());
  DestinationRecord typed;
  typed.SetCity("NEUBRANDENBURG");
  typed.SetName("APOTHEKE");
  typed.SetZip("17033");
  const struct {
    const char *city, *zip;
    int score;
    int expected;
  } cases[] = {
      {"NEUBRANDENBURG", "17033", 0, 0},
      {"BERLIN", "17033", 0, 10},            // another first letter costs 10
      {"NEUBRANDENBURG", "80331", 0, 10000},  // another ZIP
      {"NEUBRANDENBURG", "170", 0, 0},        // a ZIP shorter than the typed one is not compared
      {"NEUBRANDENBURG", "17033", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.city + std::string(" ") + c.zip);
    RoutePoint r;
    r.SetCity(c.city);
    r.SetZip(c.zip);
    r.SetName("APOTHEKE");
    EXPECT_EQ(PlaceSearchJob::ScoreResult(table.data(), typed, c.score, r), c.expected);
  }
  // The name distance lifts the score.
  RoutePoint r;
  r.SetCity("NEUBRANDENBURG");
  r.SetZip("17033");
  r.SetName("APOTHEKEN");
  EXPECT_GT(PlaceSearchJob::ScoreResult(table.data(), typed, 0, r), 0);
}

TEST(PlaceSearchScoreTest, SentinelDistanceSaturates) {
  PlaceCandidate hit;
  hit.nameDistance = PlaceCandidate::kNoName;
  for (int cityClass : {0, 1, 10, 50, 250}) {
    hit.cityClass = cityClass;
    EXPECT_EQ(PlaceSearchJob::PlaceScore(hit), INT_MAX);
  }
  hit.nameDistance = 12;
  hit.cityClass = 50;
  EXPECT_EQ(PlaceSearchJob::PlaceScore(hit), 62);
}

TEST(PlaceSearchResultsTest, CutDuplicatesAndTrim) {
  const struct {
    std::vector<int> ranks;
    std::size_t kept;
  } cuts[] = {{{10, 549, 550, 600}, 2}, {{549}, 1}, {{550, 551}, 0}, {{}, 0}};
  for (const auto& c : cuts) {
    std::vector<RoutePoint*> results;
    for (int rank : c.ranks) {
      results.push_back(new RoutePoint);
      results.back()->rank = rank;
    }
    PlaceSearchJob::CutResults(results);
    EXPECT_EQ(results.size(), c.kept);
    Free(results);
  }
  std::vector<RoutePoint*> results;
  for (int i = 0; i < 4; ++i) {
    results.push_back(new RoutePoint);
    results.back()->SetName("APOTHEKE");
    results.back()->SetCity("NB");
    results.back()->SetStreet(i == 2 ? "RING" : "MARKT");
    results.back()->latitude = 53.5;
    results.back()->longitude = i == 3 ? 13.3 : 13.2;
  }
  PlaceSearchJob::RemoveDuplicateResults(results);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_STREQ(results[1]->GetStreet(), "RING");
  EXPECT_EQ(results[2]->longitude, 13.3);
  Free(results);
  // Hits beyond index 200 or above 550 go unless of class 0; at most 1000 stay.
  std::vector<PlaceCandidate> hits(1200);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    hits[i].score = i < 100 ? 10 : 600;
    hits[i].cityClass = i % 2 == 0 ? 0 : 50;
  }
  PlaceSearchJob::TrimHits(hits);
  EXPECT_EQ(hits.size(), 650u);  // 100 good ones and the 550 of class 0 after them
  for (std::size_t i = 100; i < hits.size(); ++i) EXPECT_EQ(hits[i].cityClass, 0);
}

// The place candidates of the name searches: the town for NEUBRANDENBURG, nothing for a postcode.
class TownTasks : public CityCandidateTasks {
 public:
  class Search : public CityNameSearch {
   public:
    void Start(const char* text, int mode, int, int, const std::uint8_t*, MapDataServer* server) override {
      NavJob::Start(server);
      keys_.clear();
      if (mode == 0 && std::strncmp(text, "NEUBRANDENBURG", 14) == 0) keys_.push_back(20);
      SetDone();
    }
    void Step() override {}
    void Restart() override { SetStarted(); }
    const std::vector<std::uint32_t>& GetKeys() const override { return keys_; }
    int GetFirstClassCount() const override { return static_cast<int>(keys_.size()); }
    int GetTwoClassCount() const override { return static_cast<int>(keys_.size()); }
    const std::vector<PostcodeMatch>& GetPostcodeMatches() const override { return none_; }

   private:
    std::vector<std::uint32_t> keys_;
    std::vector<PostcodeMatch> none_;
  };
  std::unique_ptr<CityNameSearch> CreateNameSearch() override { return std::make_unique<Search>(); }
  std::unique_ptr<CityKeyFetch> CreateKeyFetch() override { return std::make_unique<CityKeyFetchTask>(); }
  std::unique_ptr<CityNameRead> CreateNameRead() override { return std::make_unique<NameListReadTask>(); }
};

PoiBlockFixture PharmacyBlock() {
  PoiBlockFixture b;
  b.originX = PoiMaps::kTownX - 4000;
  b.originY = PoiMaps::kTownY - 4000;
  b.cities = {{20, 0}, {20, 1}};
  auto poi = [](const char* name, std::uint8_t city, std::int32_t dx, const char* phone) {
    PoiSpec p;
    p.category = 11;
    p.name = name;
    p.cityIndex = city;
    p.x = PoiMaps::kTownX + dx;
    p.y = PoiMaps::kTownY;
    p.hasStreetCity = true;
    p.street = "MARKTPLATZ";
    p.city = "17033";
    p.phone = phone;
    return p;
  };
  // Two alike (name, street, city and position) give one result.
  b.pois = {poi("MARIEN-APOTHEKE", 1, 0, "+49 395 5826661"), poi("MARIEN-APOTHEKE", 1, 0, "+49 395 5826661"),
            poi("STERN-APOTHEKE", 0, 10, ""), poi("ZAHNARZTPRAXIS AM RING UND MEHR", 0, 20, "")};
  return b;
}

class PlaceSearchJobTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.h.files.SetBackgroundReads(true); }
  std::vector<RoutePoint*> Search(const DestinationRecord& destination, TownTasks* tasks) {
    PlaceSearchJob job(tasks);
    std::vector<RoutePoint*> results;
    job.Start(destination, &harness.server, &results);
    EXPECT_TRUE(harness.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    }));
    EXPECT_TRUE(results.empty() || job.GetProgress() == 100);
    return results;
  }
  static DestinationRecord Pharmacy(const char* name) {
    DestinationRecord d;
    d.countryCode = 49;
    d.poiSearchType = DestinationRecord::kSearchPlace;
    d.SetName(name);
    d.GetPoiTypeRanges().Add(PoiTypeRange::Of(PoiDestinationSearchCategory(11), PoiDestinationSearchCategory(11)));
    return d;
  }
  ServerHarness harness{{PoiMaps::Town({PharmacyBlock()})}};
  TownTasks tasks;
};

// A ZIP that finds no place falls back to the city name; duplicates give one result with the
// record's address and both phone texts.
TEST_F(PlaceSearchJobTest, ZipFallsBackToTheCity) {
  DestinationRecord d = Pharmacy("Marien-Apotheke");
  d.SetCity("Neubrandenburg");
  d.SetZip("170");  // no place by this postcode; a wrong full postcode would rank every result out
  std::vector<RoutePoint*> results = Search(d, &tasks);
  // The two alike give one result; the Stern-Apotheke is too far off by name.
  ASSERT_EQ(PoiDestinationSearchNames(results), (std::vector<std::string>{"Marien-Apotheke"}));
  const RoutePoint& r = *results[0];
  EXPECT_STREQ(r.GetStreet(), "Marktplatz");
  EXPECT_STREQ(r.GetCity(), "Neubrandenburg");
  EXPECT_STREQ(r.GetZip(), "17033");
  EXPECT_STREQ(r.GetInfo1(), "+49 395 5826661");
  EXPECT_STREQ(r.GetInfo2(), "+49 395 5826661");
  EXPECT_EQ(r.rank, 50);
  Free(results);
}

TEST_F(PlaceSearchJobTest, PlaceByIdAndNothingToSearch) {
  DestinationRecord d = Pharmacy("STERN-APOTHEKE");
  d.cityClusterId = 20;
  d.slot = 0;
  std::vector<RoutePoint*> results = Search(d, nullptr);
  ASSERT_FALSE(results.empty());
  EXPECT_STREQ(results[0]->GetName(), "Stern-Apotheke");
  Free(results);
  // A place of a file that is not loaded, and a destination without ZIP, city or id: nothing.
  d.slot = 7;
  EXPECT_TRUE(Search(d, nullptr).empty());
  EXPECT_TRUE(Search(Pharmacy("STERN-APOTHEKE"), &tasks).empty());
}

}  // namespace
