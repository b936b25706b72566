// The places, areas above and streets of the two compiled extracts, read back through the search's
// own readers: every record is fetched by its number, the parts and the areas above are those of
// the OpenStreetMap input, and every street reference of every part table entry names links that
// carry the street's name as the OpenStreetMap input spells it (upper case, ß kept), lie in the
// entry's place (code pair) and have a midpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "engine/map/ObjectReference.h"
#include "engine/map/MapFileEntry.h"
#include "search/CityRecord.h"
#include "search/CityRecordTask.h"
#include "search/MapObjectDetailJob.h"
#include "search/MapObjectNameJob.h"
#include "search/ObjectBlockLookupJob.h"
#include "engine/map/PoiRecordReader.h"
#include "search/RecordFetchJob.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/OsmExtractReader.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

struct Expectation {
  const char* extract;
  std::uint8_t country;
  const char* place;
  const char* areaAbove;             // the highest area the place climbs to
  std::vector<const char*> parts;    // some of its parts
  std::size_t minParts;              // parts besides part 0
};

void PrintTo(const Expectation& e, std::ostream* os) { *os << e.extract << " " << e.place; }

class CompiledPlacesTest : public ::testing::TestWithParam<Expectation> {
 protected:
  template <typename Job>
  bool Run(ServerHarness& server, Job& job) {
    return server.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }
};

TEST_P(CompiledPlacesTest, PlacesAreasAboveAndStreetsReadBack) {
  const Expectation& want = GetParam();
  const CompiledExtract map = CompileExtract(want.extract);
  if (map.bytes.empty()) GTEST_SKIP() << map.error;
  ServerHarness server({map.bytes});
  const MapFileEntry* file = server.h.set.GetInfo()->GetEntries().GetAt(0);
  const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), want.country);
  ASSERT_NE(country, nullptr);
  // The names the compiler was given: every street name read back must be one of them, in the
  // map's upper case with ß kept (the search folds ß itself, so a name written as SS would never
  // match what a user types as ß, and the other way round).
  RoadNetwork network;
  OsmExtractReader osm;
  ASSERT_TRUE(osm.Read({ExtractPath(want.extract)}, network)) << osm.Error();
  std::set<std::string> osmNames;
  for (const NetworkRoad& road : network.roads) {
    if (!road.name.empty()) osmNames.insert(road.name);
  }
  std::set<std::string> readNames;
  // Records are numbered from 1 without gaps.
  std::map<std::string, std::uint16_t> places;
  std::uint32_t records = 0, streets = 0;
  for (std::uint16_t number = 1;; ++number) {
    RecordFetchJob fetch;
    fetch.Start(number, 0, country, &server.server);
    ASSERT_TRUE(Run(server, fetch));
    if (fetch.GetRecord() == nullptr) break;
    ++records;
    const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
    ASSERT_TRUE(record.IsValid()) << number;
    const CityPartEntry part0 = record.GetPartEntry(0);
    ASSERT_EQ(part0.GetKind(), 2) << number;
    EXPECT_TRUE(part0.GetX() != 0 && part0.GetY() != 0) << number;
    const char* name = part0.GetNameList().First();
    if (name != nullptr && *name != 0) places[name] = number;
    for (std::uint32_t i = 1; i < record.GetPartCount(); ++i) {
      const CityPartEntry part = record.GetPartEntry(i);
      ASSERT_TRUE(part.IsValid()) << number << " part " << i;
      EXPECT_EQ(part.GetParentRecord(), number);
      EXPECT_LT(part.GetParentPart(), record.GetPartCount());
    }
    if (fetch.GetTrailing() == nullptr) continue;
    const PartTable table(record, fetch.GetTrailing(), fetch.GetTrailingSize());
    for (std::uint32_t e = 0; e < table.GetCount(); ++e) {
      const PartTableEntry entry = table.GetEntry(e);
      ASSERT_TRUE(entry.IsValid()) << number << " entry " << e;
      EXPECT_EQ(entry.GetCityRecord(), number);
      std::uint32_t size = 0;
      const std::uint8_t* refs = entry.GetStreets(size);
      ASSERT_NE(refs, nullptr);
      for (std::uint32_t s = 0; s < ObjectReferenceCount(refs, size); ++s) {
        SCOPED_TRACE(std::string(name) + " entry " + std::to_string(e) + " street " + std::to_string(s));
        ++streets;
        MapObjectNameJob names;
        names.Start(s, entry, &server.server);
        ASSERT_TRUE(Run(server, names));
        ASSERT_FALSE(names.IsEmpty());
        const std::string read = names.GetName().CStr();
        EXPECT_GT(read.size(), 0u);
        EXPECT_EQ(osmNames.count(read), 1u) << read;
        readNames.insert(read);
        std::uint16_t high = 0, low = 0;
        ASSERT_TRUE(names.GetCodePair(high, low));
        EXPECT_EQ(high, number);
        EXPECT_EQ(low, e);
        EXPECT_EQ(names.GetCategoryCode(), want.country);
        MapObjectDetailJob detail;
        detail.Start(s, entry, &server.server);
        ASSERT_TRUE(Run(server, detail));
        GeoCoord middle;
        EXPECT_TRUE(detail.GetMidpoint(middle));
      }
    }
  }
  RecordProperty("records", static_cast<int>(records));
  RecordProperty("streets", static_cast<int>(streets));
  RecordProperty("street_names", static_cast<int>(readNames.size()));
  const auto sharp = std::count_if(readNames.begin(), readNames.end(),
                                   [](const std::string& n) { return n.find('\xdf') != std::string::npos; });
  RecordProperty("names_with_sharp_s", static_cast<int>(sharp));
  if (want.country == 49) {
    EXPECT_GT(sharp, 0) << "German street names keep their ß";
  }
  ASSERT_EQ(places.count(want.place), 1u) << want.place;
  const std::uint16_t number = places[want.place];
  CityRecordTask task;
  task.Start(number, 0, country, &server.server);
  ASSERT_TRUE(Run(server, task));
  ASSERT_NE(task.GetMainName(), nullptr);
  EXPECT_STREQ(task.GetMainName(), want.place);
  ASSERT_NE(task.GetTopAreaName(), nullptr);
  EXPECT_STREQ(task.GetTopAreaName(), want.areaAbove);
  RecordFetchJob fetch;
  fetch.Start(number, 0, country, &server.server);
  ASSERT_TRUE(Run(server, fetch));
  const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
  std::set<std::string> parts;
  for (std::uint32_t i = 1; i < record.GetPartCount(); ++i) parts.insert(record.GetPartEntry(i).GetNameList().First());
  EXPECT_GE(parts.size(), want.minParts);
  for (const char* p : want.parts) EXPECT_EQ(parts.count(p), 1u) << p;
}

INSTANTIATE_TEST_SUITE_P(
    Extracts, CompiledPlacesTest,
    ::testing::Values(
        // The 25 place=suburb nodes are its parts; the district holds none of its ways and is found
        // by its key.
        Expectation{"neubrandenburg-2016.osm.bz2", 49, "NEUBRANDENBURG", "LANDKREIS MECKLENBURGISCHE SEENPLATTE",
                    {"DATZEBERG", "OSTSTADT", "INNENSTADT", "S\xdc" "DSTADT", "F\xdcNFEICHEN"}, 25},
        Expectation{"liechtenstein-2013-08-03.osm.pbf", 75, "VADUZ", "WAHLKREIS OBERLAND", {}, 0},
        Expectation{"liechtenstein-2013-08-03.osm.pbf", 75, "ESCHEN", "WAHLKREIS UNTERLAND", {"NENDELN"}, 1}),
    [](const auto& info) { return std::string(info.param.place).substr(0, 6); });

// Road links of both compiled maps asked by link id: the name job's code pair and category code
// name the part table entry and country of the place the link lies in, and a link outside every
// place (the Swiss and Austrian roads of the Liechtenstein extract among them) gives none.
TEST(CompiledLinkCodePairTest, LinksInsidePlacesNameTheirEntryAndOthersNone) {
  for (const char* extract : {"neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"}) {
    SCOPED_TRACE(extract);
    const std::string input = ExtractPath(extract);
    if (input.empty()) GTEST_SKIP() << extract << " not found";
    MapCompiler compiler;
    MapCompilerOptions options;
    options.inputs = {input};
    std::unique_ptr<MapCompilation> c;
    ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
    ServerHarness server({c->writer.Build()});
    const std::vector<std::uint32_t> ids = FullLinkIds(c->roadBlocks, c->links.size());
    int inside = 0, outside = 0;
    for (std::size_t l = 0; l < c->links.size(); l += 7) {
      const RoadLink& link = c->links[l];
      MapObjectNameJob names;
      names.StartForLink(ids[l], &server.server);
      ASSERT_TRUE(server.DriveUntil([&] {
        names.Step();
        return names.IsDone();
      }));
      std::uint16_t high = 0, low = 0;
      if (link.cityRecord == 0) {
        ++outside;
        EXPECT_FALSE(names.GetCodePair(high, low)) << l;
        EXPECT_EQ(names.GetCategoryCode(), MapObjectNameJob::kNone);
        continue;
      }
      ++inside;
      ASSERT_TRUE(names.GetCodePair(high, low)) << l;
      EXPECT_EQ(high, link.cityRecord);
      EXPECT_EQ(low, link.partTableIndex);
      EXPECT_EQ(names.GetCategoryCode(), link.country);
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
  }
}

// A POI without address tags (Marien-Apotheke) answers the postcode of the area it lies in: as its
// ZIP text, or through the link of its nearest street, whose code pair names a part table entry.
TEST(CompiledPoiAddressTest, APoiWithoutAddressTagsGetsThePostcodeOfItsArea) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.bytes.empty()) GTEST_SKIP() << map.error;
  ServerHarness server({map.bytes});
  auto run = [&](NavJob& job) {
    return server.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  };
  const MapFileEntry* file = server.h.set.GetInfo()->GetEntries().GetAt(0);
  const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), 49);
  ASSERT_NE(country, nullptr);
  std::string zip;
  int found = 0, postcodePoints = 0;
  for (std::uint32_t id = 1;; ++id) {
    BlockKey key;
    ObjectBlockLookupJob lookup;
    lookup.Start(0, id, &key, &server.server);
    ASSERT_TRUE(run(lookup));
    if (!lookup.IsFound()) break;
    BlockDataJob read;
    read.Start(&key, &server.server);
    ASSERT_TRUE(run(read));
    const PoiBlock block(read.GetData(), read.GetSize());
    ASSERT_TRUE(block.IsValid());
    EXPECT_EQ(block.CountryCode(), 49);
    for (std::uint32_t c = 0; c < block.CategoryCount(); ++c) {
      if (block.CategoryCode(c) == 36) postcodePoints += static_cast<int>(block.CategoryRecordCount(c));
    }
    for (std::uint32_t r = 0; r < block.RecordCount(); ++r) {
      PoiRecordReader reader;
      reader.SetRecord(block.GetRecord(r), block);
      ASSERT_TRUE(reader.Decode());
      if (std::string(reader.name) != "MARIEN-APOTHEKE") continue;
      ++found;
      std::uint16_t record = 0, part = 0;
      EXPECT_TRUE(block.GetCity(reader.GetCityIndex(), record, part)) << "it lies in a place";
      std::uint32_t link = 0;
      if ((block.GetRecord(r)[0] & PoiRecordReader::kFlagStreetCity) != 0) {
        zip = reader.city;
        continue;
      }
      ASSERT_TRUE(reader.GetLinkId(link));
      MapObjectNameJob names;
      names.StartForLink(link, &server.server);
      ASSERT_TRUE(run(names));
      ASSERT_TRUE(names.GetCodePair(record, part));
      RecordFetchJob fetch;
      fetch.Start(record, 0, country, &server.server);
      ASSERT_TRUE(run(fetch));
      ASSERT_NE(fetch.GetTrailing(), nullptr);
      const CityRecord city(fetch.GetRecord(), fetch.GetRecordSize());
      char text[PartTableEntry::kPostcodeCapacity] = {};
      ASSERT_TRUE(PartTable(city, fetch.GetTrailing(), fetch.GetTrailingSize()).GetEntry(part).GetPostcode(text));
      zip = text;
    }
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(zip, "17033");
  // One postcode point per postcode of the part tables.
  EXPECT_GE(postcodePoints, 4);
}

}  // namespace
