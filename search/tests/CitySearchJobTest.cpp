// The place search job over writer-made maps: the route point of a place, of a part of it and of a
// record of part keys (position, names of the areas above and below, merged postcode), each in its
// own map file; and the postcode merge and the missing-position rule on small maps of their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"
#include "search/CityCandidateTasks.h"
#include "search/CitySearchJob.h"
#include "support/MapServerFixture.h"
#include "support/SearchMap.h"

namespace {

// Runs the place search job step by step against map files built in memory and compares the route
// points it hands over with hand-written tables. Cases go through Search, or start the job
// themselves when they supply their own name search; either way Drive alternates job steps with
// finished file reads until the job is done. The points are then taken out of the job and owned by
// the test. A key holds the record number in its low 16 bits and the part above them, so record
// 20, part 1 is 20 + 65536 = 65556.
constexpr std::uint32_t CitySearchJobKey(std::uint32_t record, std::uint32_t part = 0) { return record | (part << 16); }

// Outlives the job that filled it: the points are owned here and the names are a copy.
struct Results {
  std::vector<std::unique_ptr<RoutePoint>> points;
  std::vector<std::string> names;
};

// The job is asked whether it is done before reads are completed, so a job that needs no file ends
// in the first round. The limit of 1000 rounds turns a job that never finishes into a failed
// expectation instead of a hang.
bool Drive(ServerHarness& server, NavJob& job) {
  for (int round = 0; round < 1000; ++round) {
    job.Step();
    if (job.IsDone()) return true;
    server.CompleteReads();
  }
  return false;
}

Results Search(ServerHarness& server, std::uint32_t key, std::uint16_t resolved, const char* zip, int file = 0,
               std::uint8_t country = SearchMap::kCountry) {
  DestinationRecord destination;
  destination.countryCode = 49;
  CitySearchJob job;
  job.Start(destination, key, resolved, zip, false, file, country, &server.server);
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_TRUE(Drive(server, job));
  Results results;
  // The job gives up raw pointers; each is wrapped at once so that it is deleted with the results.
  for (RoutePoint* p : job.TakeResults()) results.points.emplace_back(p);
  results.names = job.GetNames();
  return results;
}

// Lets the tables state positions in the whole map units given to the map writer, while the
// comparison is made on latitude and longitude.
GeoCoord At(std::int32_t x, std::int32_t y) {
  GeoCoord c;
  c.SetFromMapPoint(MapPoint(x, y));
  return c;
}

// A null text becomes "-", so an expected "" demands a text that is present but empty.
std::string Text(const char* s) { return s != nullptr ? s : "-"; }

std::vector<std::uint8_t> Map(bool second, MapFileWriter& writer) {
  SearchMapOptions options;
  options.second = second;
  return SearchMap::Build(options, writer);
}

// Both maps of the pair loaded together, read in the background.
struct PairOfMaps {
  PairOfMaps() : server(std::vector<std::vector<std::uint8_t>>{Map(false, w0), Map(true, w1)}) {
    server.h.files.SetBackgroundReads(true);
  }
  // The writers must stay declared before the server: members are built in declaration order, and
  // the server's initializer already passes both writers to Map.
  MapFileWriter w0, w1;
  ServerHarness server;
};

TEST(CitySearchJobTest, RoutePointOfAPlaceItsPartsAndItsRecordOfPartKeys) {
  PairOfMaps maps;
  const struct {
    const char* name;
    std::uint32_t key;
    // The record number without the part: for the key 65556 it is still 20.
    std::uint16_t resolved;
    const char* zip;
    int file;
    const char* city;
    const char* mapCity;  // the second city name
    const char* suburb;   // the alternative city name
    const char* order1;
    const char* area2;
    // An x marks a place where the postcodes of the table differ: xx49x means that only the third
    // and fourth digits are common to all.
    const char* postcode;
    GeoCoord position;
    std::vector<std::string> names;
  } cases[] = {
      {"the place", CitySearchJobKey(20), 20, "", 0, "NEUBRANDENBURG", "", "", "MECKLENBURG-VORPOMMERN",
       "MECKLENBURGISCHE SEENPLATTE", "xxxxx", At(1000, 2000), {"NB"}},
      {"the typed postcode is in its table", CitySearchJobKey(20), 20, "94490", 0, "NEUBRANDENBURG", "", "",
       "MECKLENBURG-VORPOMMERN", "MECKLENBURGISCHE SEENPLATTE", "94490", At(1000, 2000), {"NB"}},
      {"a district of it", CitySearchJobKey(20, 1), 20, "", 0, "NEUBRANDENBURG", "OSTSTADT", "", "MECKLENBURG-VORPOMMERN",
       "MECKLENBURGISCHE SEENPLATTE", "xxxxx", At(1100, 2100), {"NB"}},
      {"the same numbers in the other file", CitySearchJobKey(20, 1), 20, "", 1, "FRIEDLAND", "ABC", "", "MECKLENBURG-VORPOMMERN",
       "MECKLENBURGISCHE SEENPLATTE", "xxxxx", At(1100, 2100), {"FRIEDL"}},
      {"a record of part keys", CitySearchJobKey(21), 21, "", 0, "NEUBRANDENBURG", "NEUBRANDENBURG-MITTE", "",
       "MECKLENBURG-VORPOMMERN", "MECKLENBURGISCHE SEENPLATTE", "xx49x", At(1500, 2500), {"NB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Results r = Search(maps.server, c.key, c.resolved, c.zip, c.file);
    // Fatal, since the lines below index the first point.
    ASSERT_EQ(r.points.size(), 1u);
    const RoutePoint& p = *r.points[0];
    EXPECT_EQ(Text(p.GetCity()), c.city);
    EXPECT_EQ(Text(p.GetMapCityText()), c.mapCity);
    EXPECT_EQ(Text(p.GetSuburb()), c.suburb);
    EXPECT_EQ(Text(p.GetOrder1Area()), c.order1);
    EXPECT_EQ(Text(p.GetAreaText2()), c.area2);
    EXPECT_EQ(Text(p.GetZip()), c.postcode);
    EXPECT_DOUBLE_EQ(p.latitude, c.position.latitude);
    EXPECT_DOUBLE_EQ(p.longitude, c.position.longitude);
    EXPECT_EQ(p.slot, c.file);
    EXPECT_EQ(r.names, c.names);
  }
  // The part keys, sorted, become the point's id list.
  const Results keys = Search(maps.server, CitySearchJobKey(21), 21, "");
  ASSERT_EQ(keys.points.size(), 1u);
  ASSERT_EQ(keys.points[0]->sguIds.GetSize(), 2);
  // Both ids belong to record 20, not to the record 21 that was searched: 65556 for part 1, then
  // 131092 for part 2.
  EXPECT_EQ(keys.points[0]->sguIds.GetAt(0), CitySearchJobKey(20, 1));
  EXPECT_EQ(keys.points[0]->sguIds.GetAt(1), CitySearchJobKey(20, 2));
}

TEST(CitySearchJobTest, NoResultWithoutTheRecordOrTheCountry) {
  PairOfMaps maps;
  const struct {
    const char* name;
    std::uint32_t key;
    int file;
    std::uint8_t country;
  } cases[] = {
      {"a record not in the index", CitySearchJobKey(999), 0, SearchMap::kCountry},
      {"a country the file lacks", CitySearchJobKey(20), 0, 75},
      {"a file that is not loaded", CitySearchJobKey(20), 5, SearchMap::kCountry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Search also expects the job to finish, so a case passes only if the job ends by itself with
    // nothing found.
    EXPECT_TRUE(Search(maps.server, c.key, 20, "", c.file, c.country).points.empty());
  }
}

// One place per case, record 30, with the postcodes and the position given.
struct OnePlace {
  std::vector<std::string> postcodes;
  // A zero in either coordinate counts as no position.
  std::int32_t x, y;
};

std::vector<std::uint8_t> PlaceMap(const OnePlace& place) {
  MapFileWriter w;
  w.SetRegion(3, 0);
  MapCountrySpec country;
  country.code = SearchMap::kCountry;
  EXPECT_TRUE(w.AddCountry(country));
  EXPECT_TRUE(SearchMap::AddRoadBlock(w));
  CityRecordSpec r;
  r.number = 30;
  CityPartSpec part;
  part.kind = 2;
  part.x = place.x;
  part.y = place.y;
  // Its middle is x (4000 + 5000) / 2 = 4500 and y (6000 + 5000) / 2 = 5500, far from the 700, 800
  // of the cases, so the result shows which of the two was used.
  part.rect = IntRect(4000, 6000, 5000, 5000);
  part.names = {{"ORT"}};
  r.parts = {part};
  // The entries differ only in their postcode and keep the order of the list, which the cases
  // about the typed postcode being first or last depend on.
  for (std::size_t i = 0; i < place.postcodes.size(); ++i) {
    PartTableEntrySpec t;
    t.cityRecord = 30;
    t.partNumber = 0;
    t.postcode = place.postcodes[i];
    r.partTable.push_back(t);
  }
  EXPECT_TRUE(w.AddCityRecord(SearchMap::kCountry, r)) << w.Error();
  return w.Build();
}

TEST(CitySearchJobTest, MergesThePostcodesAndPlacesAPointWithoutPosition) {
  const struct {
    const char* name;
    OnePlace place;
    const char* typed;
    // Digits are merged place by place: 12345 and 12399 give 123xx. A typed postcode found in the
    // table wins over the merge wherever it stands, and postcodes of another length than the first
    // leave it unchanged.
    const char* postcode;
    // One missing coordinate discards both: 0, 800 gives 4500, 5500 and not 4500, 800.
    GeoCoord position;
  } cases[] = {
      {"two postcodes", {{"12345", "12399"}, 700, 800}, "", "123xx", At(700, 800)},
      {"a single postcode", {{"12345"}, 700, 800}, "", "12345", At(700, 800)},
      {"the typed one read last", {{"12345", "12399"}, 700, 800}, "12399", "12399", At(700, 800)},
      {"the typed one read first", {{"12399", "12345", "12388"}, 700, 800}, "12399", "12399", At(700, 800)},
      {"postcodes of other lengths", {{"1234", "12345", "123"}, 700, 800}, "", "1234", At(700, 800)},
      {"no postcode", {{}, 700, 800}, "", "", At(700, 800)},
      {"x missing", {{"12345"}, 0, 800}, "", "12345", At(4500, 5500)},
      {"y missing", {{"12345"}, 700, 0}, "", "12345", At(4500, 5500)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerHarness server(std::vector<std::vector<std::uint8_t>>{PlaceMap(c.place)});
    const Results r = Search(server, CitySearchJobKey(30), 30, c.typed);
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(Text(r.points[0]->GetZip()), c.postcode);
    EXPECT_STREQ(r.points[0]->GetCity(), "ORT");
    EXPECT_DOUBLE_EQ(r.points[0]->latitude, c.position.latitude);
    EXPECT_DOUBLE_EQ(r.points[0]->longitude, c.position.longitude);
  }
}

// Postcode positions found for the typed postcode, whatever the index.
class PostcodePositions : public CityCandidateTasks {
 public:
  // Handed out by reference, so fill it before the job runs and keep this object alive longer than
  // the job.
  std::vector<PostcodeMatch> matches;
  std::string searched;

  class Search : public CityNameSearch {
   public:
    explicit Search(PostcodePositions& owner) : owner_(owner) {}
    void Start(const char* text, int mode, int, int, const std::uint8_t*, MapDataServer* server) override {
      NavJob::Start(server);
      owner_.searched = std::string(text) + "/" + std::to_string(mode);
    }
    // The first step after a start only moves on to step 2 and a later one ends the search, so the
    // job has to wait for it.
    void Step() override { IsStarted() ? SetStep2() : SetDone(); }
    void Restart() override { SetStarted(); }
    // No keys and zero counts: the postcode matches are all the job can get from this search.
    const std::vector<std::uint32_t>& GetKeys() const override { return keys_; }
    int GetFirstClassCount() const override { return 0; }
    int GetTwoClassCount() const override { return 0; }
    const std::vector<PostcodeMatch>& GetPostcodeMatches() const override { return owner_.matches; }

   private:
    PostcodePositions& owner_;
    std::vector<std::uint32_t> keys_;
  };
  std::unique_ptr<CityNameSearch> CreateNameSearch() override { return std::make_unique<Search>(*this); }
  // Null here and below, so this class suits only runs that get by with the name search.
  std::unique_ptr<CityKeyFetch> CreateKeyFetch() override { return nullptr; }
  std::unique_ptr<CityNameRead> CreateNameRead() override { return nullptr; }
};

TEST(CitySearchJobTest, OnePointPerPositionOfThePostcode) {
  constexpr std::uint8_t kAt = PostcodeMatch::kPosition;
  constexpr std::uint8_t kMore = PostcodeMatch::kMore;
  const PostcodeMatch a{kAt, 1100, 2100, "17033"}, b{kAt | kMore, 1200, 2200, "17034"}, c{kAt, 1300, 2300, "17035"};
  // Carries no position flag. After b, whose kMore flag announces more entries, it is passed over
  // and c is still reached; after a, which lacks that flag, it ends the walk.
  const PostcodeMatch notAPosition{0, 1, 1, "1703"};
  const struct {
    const char* name;
    std::vector<PostcodeMatch> matches;
    std::vector<PostcodeMatch> points;
  } cases[] = {
      {"each position", {a, c}, {a, c}},
      {"a position with more of its postcode", {b, notAPosition, c}, {b, c}},
      {"the walk ends at a match that is no position", {a, notAPosition, c}, {a}},
      {"none", {}, {}},
  };
  PairOfMaps maps;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PostcodePositions positions;
    positions.matches = c.matches;
    DestinationRecord destination;
    destination.countryCode = 49;
    CitySearchJob job(&positions);
    job.Start(destination, CitySearchJobKey(20), 20, "1703", true, 0, SearchMap::kCountry, &maps.server.server);
    // Checked before the first step: Start itself has to set the range on the destination.
    EXPECT_EQ(destination.GetPoiTypeRanges().GetSize(), 1);
    EXPECT_EQ(destination.GetPoiTypeRanges().GetAt(0),
              PoiTypeRange::Of(CitySearchJob::kPostcodePoiType, CitySearchJob::kPostcodePoiType));
    ASSERT_TRUE(Drive(maps.server, job));
    EXPECT_EQ(positions.searched, "1703/2");
    std::vector<std::unique_ptr<RoutePoint>> points;
    for (RoutePoint* p : job.TakeResults()) points.emplace_back(p);
    // The points are already owned at this stage, so leaving the test here frees them.
    ASSERT_EQ(points.size(), c.points.size());
    EXPECT_EQ(job.IsZipPoints(), !c.points.empty());
    for (std::size_t i = 0; i < points.size(); ++i) {
      const GeoCoord at = At(c.points[i].x, c.points[i].y);
      EXPECT_EQ(Text(points[i]->GetZip()), c.points[i].text);
      EXPECT_DOUBLE_EQ(points[i]->latitude, at.latitude);
      EXPECT_DOUBLE_EQ(points[i]->longitude, at.longitude);
      // City and area come from record 20 of the map, while postcode and position come from the
      // match.
      EXPECT_STREQ(points[i]->GetCity(), "NEUBRANDENBURG");
      EXPECT_STREQ(points[i]->GetOrder1Area(), "MECKLENBURG-VORPOMMERN");
      EXPECT_EQ(points[i]->countryCode, 49);
    }
  }
}

}  // namespace
