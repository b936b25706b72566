// The place search job on the compiled Neubrandenburg and Liechtenstein maps loaded together:
// each place (and a district) resolves in its own file to a route point near its rectangle, with
// the area above it from the OpenStreetMap input and a postcode merged from its part table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "routing/DestinationRecord.h"
#include "search/CityRecord.h"
#include "search/CitySearchJob.h"
#include "search/CityNameSearchTask.h"
#include "search/IndexCandidateTasks.h"
#include "search/SearchResultCollector.h"
#include "search/names/NameEditDistance.h"
#include "search/RecordFetchJob.h"
#include "support/MapServerFixture.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

class CompiledCitySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
    const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
    if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
    server = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{a.bytes, b.bytes});
    server->h.files.SetBackgroundReads(true);
  }
  bool Finish(NavJob& job) {
    return server->DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }
  const std::uint8_t* Country(std::uint32_t file, std::uint8_t code) const {
    const MapFileEntry* e = server->h.set.GetInfo()->GetEntries().GetAt(file);
    return MapCountryTable::FindByCode(e->GetCountryTable(), e->GetCountryTableSize(), code);
  }

  std::unique_ptr<ServerHarness> server;
};

TEST_F(CompiledCitySearchTest, EachPlaceResolvesInItsOwnFile) {
  const struct {
    std::uint32_t file;
    std::uint8_t country;
    const char* place;
    const char* part;  // a district of it, or null for the place itself
    const char* order1;
    const char* zip;  // the merged postcode (17033, 17034 and 17036 give 1703x)
  } cases[] = {
      {0, 49, "NEUBRANDENBURG", nullptr, "LANDKREIS MECKLENBURGISCHE SEENPLATTE", "1703x"},
      {0, 49, "NEUBRANDENBURG", "OSTSTADT", "LANDKREIS MECKLENBURGISCHE SEENPLATTE", "1703x"},
      {1, 75, "VADUZ", nullptr, "WAHLKREIS OBERLAND", "9490"},
      {1, 75, "SCHAAN", nullptr, "WAHLKREIS OBERLAND", "9494"},
      {1, 75, "ESCHEN", "NENDELN", "WAHLKREIS UNTERLAND", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.place) + (c.part ? std::string("/") + c.part : ""));
    const std::uint8_t* country = Country(c.file, c.country);
    ASSERT_NE(country, nullptr);
    // The place's record and part, its rectangle and the postcodes of its part table.
    std::uint16_t number = 0, part = 0;
    IntRect rect;
    std::vector<std::string> postcodes;
    for (std::uint16_t n = 1; number == 0; ++n) {
      RecordFetchJob fetch;
      fetch.Start(n, c.file, country, &server->server);
      ASSERT_TRUE(Finish(fetch));
      ASSERT_NE(fetch.GetRecord(), nullptr) << "no record of the place";
      const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
      const char* name = record.GetPartEntry(0).GetNameList().First();
      if (name == nullptr || std::string(name) != c.place) continue;
      number = n;
      rect = record.GetPartEntry(0).GetRect();
      for (std::uint32_t i = 1; c.part != nullptr && i < record.GetPartCount(); ++i) {
        const char* partName = record.GetPartEntry(i).GetNameList().First();
        if (partName != nullptr && std::string(partName) == c.part) part = static_cast<std::uint16_t>(i);
      }
      if (fetch.GetTrailing() == nullptr) continue;
      const PartTable table(record, fetch.GetTrailing(), fetch.GetTrailingSize());
      for (std::uint32_t e = 0; e < table.GetCount(); ++e) {
        char text[PartTableEntry::kPostcodeCapacity] = {};
        if (table.GetEntry(e).GetPostcode(text) && text[0] != 0) postcodes.emplace_back(text);
      }
    }
    ASSERT_TRUE(c.part == nullptr || part != 0) << "no such part";

    DestinationRecord destination;
    destination.countryCode = c.country;
    CitySearchJob job;
    job.Start(destination, number | (std::uint32_t{part} << 16), number, "", false, static_cast<int>(c.file),
              c.country, &server->server);
    ASSERT_TRUE(Finish(job));
    std::vector<std::unique_ptr<RoutePoint>> points;
    for (RoutePoint* p : job.TakeResults()) points.emplace_back(p);
    ASSERT_EQ(points.size(), 1u);
    const RoutePoint& point = *points[0];
    EXPECT_STREQ(point.GetCity(), c.place);
    EXPECT_STREQ(point.GetOrder1Area(), c.order1);
    if (c.part != nullptr) {
      EXPECT_STREQ(point.GetMapCityText(), c.part);
    }
    // Near the place: within 5 km of its rectangle (a district's point lies in the town).
    MapPoint at;
    at.SetFromGeoCoord(GeoCoord(point.latitude, point.longitude));
    EXPECT_TRUE(rect.ContainsPointWithMargin(at.x, at.y, 5000)) << at.x << " " << at.y;
    // The merged postcode keeps every character the table's postcodes agree on.
    const std::string merged = point.GetZip();
    EXPECT_EQ(merged, c.zip);
    if (postcodes.empty()) {
      EXPECT_EQ(merged, "");
      continue;
    }
    for (const std::string& code : postcodes) {
      SCOPED_TRACE(code);
      ASSERT_EQ(merged.size(), postcodes[0].size());
      for (std::size_t j = 0; j < std::min(merged.size(), code.size()); ++j) {
        EXPECT_TRUE(merged[j] == 'x' || merged[j] == code[j]) << merged;
        if (code[j] != postcodes[0][j]) {
          EXPECT_EQ(merged[j], 'x') << merged;
        }
      }
    }
  }
}

// The place candidates of a whole address, found by the collector in the place-name and postcode
// indexes of both files, resolve to the place's record in its own file, and the place search job
// makes the place's route point from the first of them.
TEST_F(CompiledCitySearchTest, TheCollectorResolvesTypedPlacesAndPostcodesInTheirOwnFile) {
  const struct {
    std::int16_t country;
    int mode;
    const char* city;
    const char* zip;
    std::uint32_t file;  // of the first resolved hit
    const char* place;   // its name
    const char* order1;
    const char* merged;  // its merged postcode
  } cases[] = {
      {49, SearchResultCollector::kCityName, "NEUBRANDENBURG", "", 0, "NEUBRANDENBURG",
       "LANDKREIS MECKLENBURGISCHE SEENPLATTE", "1703x"},
      // One letter missing: distance 128 to the name, kept by the name check.
      {49, SearchResultCollector::kCityName, "NEUBRANDENBUG", "", 0, "NEUBRANDENBURG",
       "LANDKREIS MECKLENBURGISCHE SEENPLATTE", "1703x"},
      // A district resolves to the town.
      {49, SearchResultCollector::kCityName, "OSTSTADT", "", 0, "NEUBRANDENBURG",
       "LANDKREIS MECKLENBURGISCHE SEENPLATTE", "1703x"},
      {-1, SearchResultCollector::kCityName, "NEUBRANDENBURG", "", 0, "NEUBRANDENBURG",
       "LANDKREIS MECKLENBURGISCHE SEENPLATTE", "1703x"},
      {-1, SearchResultCollector::kCityName, "VADUZ", "", 1, "VADUZ", "WAHLKREIS OBERLAND", "9490"},
      {-1, SearchResultCollector::kZip, "", "17033", 0, "NEUBRANDENBURG", "LANDKREIS MECKLENBURGISCHE SEENPLATTE",
       "17033"},
      {75, SearchResultCollector::kZip, "", "9494", 1, "SCHAAN", "WAHLKREIS OBERLAND", "9494"},
      {-1, SearchResultCollector::kZip, "", "9494", 1, "SCHAAN", "WAHLKREIS OBERLAND", "9494"},
  };
  IndexCandidateTasks tasks;
  std::vector<std::uint16_t> table(kNameDistanceSize * kNameDistanceSize);
  FillNameDistanceBorders(table.data());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.city) + "/" + c.zip + " in " + std::to_string(c.country));
    DestinationRecord work;
    work.countryCode = c.country;
    work.SetCity(c.city);
    work.SetZip(c.zip);
    const DestinationRecord upper = work;
    SearchResultCollector collector(tasks);
    collector.Start(work, &upper, c.mode, table.data(), &server->server);
    ASSERT_TRUE(Finish(collector));
    const std::vector<SearchHit> resolved = collector.GetResolvedHits();
    ASSERT_FALSE(resolved.empty());
    if (c.country == -1) {
      EXPECT_EQ(collector.GetTaskCount(), 2u);  // the one country of each file
    }
    // Every hit resolves within the file it was found in, to a place of that file.
    const std::vector<SearchHit> candidates = collector.GetCandidates();
    ASSERT_EQ(candidates.size(), resolved.size());
    for (std::size_t i = 0; i < resolved.size(); ++i) {
      EXPECT_EQ(resolved[i].mapFile, candidates[i].mapFile);
      EXPECT_EQ(resolved[i].countryCode, candidates[i].countryCode);
      EXPECT_EQ(resolved[i].countryCode, resolved[i].mapFile == 0 ? 49 : 75);
    }
    const SearchHit& first = resolved[0];
    EXPECT_EQ(first.mapFile, static_cast<int>(c.file));
    RecordFetchJob fetch;
    fetch.Start(first.RecordNumber(), static_cast<std::uint32_t>(first.mapFile), first.countryEntry, &server->server);
    ASSERT_TRUE(Finish(fetch));
    ASSERT_NE(fetch.GetRecord(), nullptr);
    const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
    const char* name = record.GetPartEntry(first.PartNumber()).GetNameList().First();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, c.place);

    DestinationRecord destination = work;
    CitySearchJob job;
    job.Start(destination, first.key, first.RecordNumber(), c.zip, false, first.mapFile, first.countryCode,
              &server->server);
    ASSERT_TRUE(Finish(job));
    std::vector<std::unique_ptr<RoutePoint>> points;
    for (RoutePoint* p : job.TakeResults()) points.emplace_back(p);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_STREQ(points[0]->GetCity(), c.place);
    EXPECT_STREQ(points[0]->GetOrder1Area(), c.order1);
    EXPECT_STREQ(points[0]->GetZip(), c.merged);
    MapPoint at;
    at.SetFromGeoCoord(GeoCoord(points[0]->latitude, points[0]->longitude));
    EXPECT_TRUE(record.GetPartEntry(0).GetRect().ContainsPointWithMargin(at.x, at.y, 5000)) << at.x << " " << at.y;
    if (c.mode != SearchResultCollector::kZip) continue;

    // The postcode's own positions in the place: each named after the place, with the postcode.
    CitySearchJob zipJob(&tasks);
    zipJob.Start(destination, first.key, first.RecordNumber(), c.zip, true, first.mapFile, first.countryCode,
                 &server->server);
    ASSERT_TRUE(Finish(zipJob));
    std::vector<std::unique_ptr<RoutePoint>> zipPoints;
    for (RoutePoint* p : zipJob.TakeResults()) zipPoints.emplace_back(p);
    EXPECT_TRUE(zipJob.IsZipPoints());
    ASSERT_FALSE(zipPoints.empty());
    for (const auto& p : zipPoints) {
      EXPECT_STREQ(p->GetZip(), c.zip);
      EXPECT_STREQ(p->GetCity(), c.place);
      at.SetFromGeoCoord(GeoCoord(p->latitude, p->longitude));
      EXPECT_TRUE(record.GetPartEntry(0).GetRect().ContainsPointWithMargin(at.x, at.y, 5000)) << at.x << " " << at.y;
    }
  }
}

// The place-name and postcode search of one map country on its own: the name, the name one letter
// short, and 17094 in ZIP mode, whose places include Burg Stargard.
TEST_F(CompiledCitySearchTest, TheNameSearchOfOneCountry) {
  const struct {
    const char* text;
    int mode;
    const char* place;  // the part-0 name of one of the keys' records
  } cases[] = {{"NEUBRANDENBURG", 0, "NEUBRANDENBURG"}, {"NEUBRANDENBUG", 0, "NEUBRANDENBURG"},
               {"17094", 1, "BURG STARGARD"}, {"17094", 2, "BURG STARGARD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
    CityNameSearchTask task;
    task.Start(c.text, c.mode, 0, 1, Country(0, 49), &server->server);
    ASSERT_TRUE(Finish(task));
    ASSERT_FALSE(task.GetKeys().empty());
    bool found = false;
    for (const std::uint32_t key : task.GetKeys()) {
      RecordFetchJob fetch;
      fetch.Start(key & 0xFFFF, 0, Country(0, 49), &server->server);
      ASSERT_TRUE(Finish(fetch));
      if (fetch.GetRecord() == nullptr) continue;
      const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
      const char* name = record.GetPartEntry(0).GetNameList().First();
      if (name != nullptr && std::string(name) == c.place) found = true;
    }
    EXPECT_TRUE(found);
    if (c.mode == 2) {
      EXPECT_FALSE(task.GetPostcodeMatches().empty());
      for (const PostcodeMatch& m : task.GetPostcodeMatches()) EXPECT_EQ(m.text, "17094");
    }
  }
}

}  // namespace
