// The name indexes of the two compiled extracts, typed letter by letter through the speller: the
// city-name index of each country with every place and part name, Neubrandenburg's street index
// with every street of its part table, and the postcode index with the postcodes of Neubrandenburg
// and Schaan. After each letter the next characters hold the next letter, the count never grows,
// and at the end the hits hold the name's place, part or street.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/ObjectReference.h"
#include "search/BlockReadJob.h"
#include "search/CharTrieNode.h"
#include "search/CityRecord.h"
#include "search/IndexListNode.h"
#include "search/MapObjectNameJob.h"
#include "search/NameIndex.h"
#include "search/NameIndexRecord.h"
#include "search/RecordFetchJob.h"
#include "search/StreetNameIndexTask.h"
#include "search/StreetRecordTask.h"
#include "search/MapObjectReference.h"
#include "search/MapObjectDetailJob.h"
#include "engine/GeoCoord.h"
#include "engine/RoutePoint.h"
#include <cmath>
#include "search/SpellerNode.h"
#include "search/names/NameNormalizer.h"
#include "support/MapServerFixture.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

struct CompiledNameIndexPlaceName {
  std::string name;
  std::uint16_t record;
  std::uint16_t part;
};

class CompiledNameIndexTest : public ::testing::Test {
 protected:
  bool Run(NavJob& job) {
    return server->DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }
  bool Finish(SpellerNode& node) {
    return server->DriveUntil([&] {
      node.Step();
      return node.IsDone();
    });
  }

  void Open(const char* extract, std::uint8_t code) {
    map = CompileExtract(extract);
    if (map.bytes.empty()) GTEST_SKIP() << map.error;
    server = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{map.bytes});
    server->h.files.SetBackgroundReads(true);  // sub-blocks come while the speller waits
    const MapFileEntry* file = server->h.set.GetInfo()->GetEntries().GetAt(0);
    country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), code);
    ASSERT_NE(country, nullptr);
    this->code = code;
  }

  // Every record of the country: its place and part names.
  std::vector<CompiledNameIndexPlaceName> Places() {
    std::vector<CompiledNameIndexPlaceName> names;
    for (std::uint16_t number = 1;; ++number) {
      RecordFetchJob fetch;
      fetch.Start(number, 0, country, &server->server);
      EXPECT_TRUE(Run(fetch));
      if (fetch.GetRecord() == nullptr) break;
      const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
      for (std::uint32_t i = 0; i < record.GetPartCount(); ++i) {
        const CityPartEntry part = record.GetPartEntry(i);
        const char* name = part.GetNameList().First();
        // Areas above (kind 1 parts of a record whose part 0 has no name) are no places.
        if (i == 0 && (name == nullptr || *name == 0)) break;
        if (name != nullptr && *name != 0) names.push_back({name, number, static_cast<std::uint16_t>(i)});
      }
    }
    return names;
  }

  // A raw block of the file (an index block).
  const std::uint8_t* Read(std::uint32_t offset, std::uint32_t size, BlockKey& key) {
    key = BlockKey(0, offset, size, false);
    reads.push_back(std::make_unique<BlockDataJob>());
    reads.back()->Start(&key, &server->server);
    EXPECT_TRUE(Run(*reads.back()));
    EXPECT_EQ(reads.back()->GetSize(), size);
    return reads.back()->GetData();
  }

  // Types the key letter by letter from a fresh root over the index; answers the hits at its end.
  std::vector<SpellerHit> Type(int kind, const BlockKey& key, const std::uint8_t* block, const std::string& text) {
    NameIndex index(kind, &server->cache, key, block, key.storedSize);
    SpellerNode root;
    root.AddSource(MakeIndexNode(nullptr, 0, &index, 0).release());
    SpellerNode* node = &root;
    std::uint32_t count = node->CountMatches();
    std::vector<SpellerHit> hits;
    for (const char c : text) {
      std::vector<std::uint8_t> next;
      if (node->Start(&next) == 1) {
        EXPECT_TRUE(Finish(*node));
        next = node->GetNextChars();
      }
      EXPECT_NE(std::find(next.begin(), next.end(), static_cast<std::uint8_t>(c)), next.end()) << text << ": " << c;
      SpellerNode* child = nullptr;
      if (node->Advance(static_cast<std::uint8_t>(c), &child) == 1) {
        EXPECT_TRUE(Finish(*node));
      }
      if (child == nullptr || child->IsDeadEnd()) {
        ADD_FAILURE() << text << ": dead end at " << c;
        root.ReleaseSources();
        return hits;
      }
      node = child;
      const std::uint32_t now = node->CountMatches();
      EXPECT_LE(now, count) << text << ": " << c;
      EXPECT_GE(now, 1u);
      count = now;
    }
    node->CollectHits(hits);
    root.ReleaseSources();
    return hits;
  }

  std::string Key(const std::string& name) const { return MakeNameIndexKey(name.c_str(), code).CStr(); }

  CompiledExtract map;
  std::unique_ptr<ServerHarness> server;
  const std::uint8_t* country = nullptr;
  std::uint8_t code = 0;
  std::vector<std::unique_ptr<BlockDataJob>> reads;
};

TEST_F(CompiledNameIndexTest, EveryPlaceAndPartNameLeadsToItsPlace) {
  for (const auto& [extract, code] : {std::pair{"neubrandenburg-2016.osm.bz2", 49}, {"liechtenstein-2013-08-03.osm.pbf", 75}}) {
    SCOPED_TRACE(extract);
    reads.clear();
    server.reset();
    Open(extract, static_cast<std::uint8_t>(code));
    if (server == nullptr) return;
    BlockKey key;
    const std::uint8_t* block = Read(ReadU32Le(country + MapCountryTable::kPlaceNameIndexAt),
                                     ReadU16Le(country + MapCountryTable::kPlaceNameIndexAt + 4), key);
    const std::vector<CompiledNameIndexPlaceName> places = Places();
    ASSERT_GT(places.size(), 10u);
    for (const CompiledNameIndexPlaceName& p : places) {
      const std::vector<SpellerHit> hits = Type(0, key, block, Key(p.name));
      EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](const SpellerHit& h) {
        return h.entry.value == p.record && h.entry.number == p.part;
      })) << p.name;
    }
  }
}

TEST_F(CompiledNameIndexTest, PostcodesLeadToTheirPlaces) {
  for (const auto& [extract, code, postcode, place] :
       {std::tuple{"neubrandenburg-2016.osm.bz2", 49, "17033", "NEUBRANDENBURG"},
        {"liechtenstein-2013-08-03.osm.pbf", 75, "9494", "SCHAAN"}}) {
    SCOPED_TRACE(extract);
    reads.clear();
    server.reset();
    Open(extract, static_cast<std::uint8_t>(code));
    if (server == nullptr) return;
    std::uint16_t record = 0;
    for (const CompiledNameIndexPlaceName& p : Places()) {
      if (p.name == place && p.part == 0) record = p.record;
    }
    ASSERT_NE(record, 0);
    BlockKey key;
    const std::uint8_t* block = Read(ReadU32Le(country + MapCountryTable::kPostcodeIndexAt),
                                     ReadU16Le(country + MapCountryTable::kPostcodeIndexAt + 4), key);
    const std::vector<SpellerHit> hits = Type(2, key, block, postcode);
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](const SpellerHit& h) {
      return h.entry.single && h.entry.cityRecord == record && h.entry.x != 0 && h.entry.y != 0;
    }));
  }
}

// Every street of Neubrandenburg's part table, typed on the street index of its part entry 0,
// leads to an entry it lies in; the index is laid out in pages.
TEST_F(CompiledNameIndexTest, EveryStreetOfNeubrandenburgLeadsToItsEntries) {
  Open("neubrandenburg-2016.osm.bz2", 49);
  if (server == nullptr) return;
  std::uint16_t number = 0;
  for (const CompiledNameIndexPlaceName& p : Places()) {
    if (p.name == "NEUBRANDENBURG" && p.part == 0) number = p.record;
  }
  ASSERT_NE(number, 0);
  RecordFetchJob fetch;
  fetch.Start(number, 0, country, &server->server);
  ASSERT_TRUE(Run(fetch));
  const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
  std::uint32_t offset = 0;
  std::uint16_t size = 0;
  record.GetPartEntry(0).GetStreetIndex(offset, size);
  ASSERT_NE(offset, 0u);
  BlockKey key;
  const std::uint8_t* block = Read(fetch.GetLookup().GetLocation().offset + offset, size, key);
  EXPECT_GT(ReadU16Le(block), 1) << "the street index has pages";
  // (entry, street code) of every street, by name.
  std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> streets;
  const PartTable table(record, fetch.GetTrailing(), fetch.GetTrailingSize());
  for (std::uint32_t e = 0; e < table.GetCount(); ++e) {
    const PartTableEntry entry = table.GetEntry(e);
    std::uint32_t refsSize = 0;
    const std::uint8_t* refs = entry.GetStreets(refsSize);
    for (std::uint32_t s = 0; s < ObjectReferenceCount(refs, refsSize); ++s) {
      MapObjectNameJob names;
      names.Start(s, entry, &server->server);
      ASSERT_TRUE(Run(names));
      streets[const_cast<NavString&>(names.GetName()).CStr()].emplace_back(e, s);
    }
  }
  ASSERT_GT(streets.size(), 300u);
  for (const auto& [name, places] : streets) {
    // A street in several entries has one key: its hit names one of its entries.
    const std::vector<SpellerHit> hits = Type(1, key, block, Key(name));
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](const SpellerHit& h) {
      return std::find(places.begin(), places.end(), std::pair<std::uint32_t, std::uint32_t>(h.entry.number, h.entry.type)) !=
             places.end();
    })) << name;
  }
}

// The street index of Neubrandenburg searched in one go, as a whole typed address asks: the
// exact name in the first pass, one letter short in the second; the leaves name part table
// entries that hold the street.
TEST_F(CompiledNameIndexTest, TheApproximateSearchFindsAStreetSpeltExactlyOrNearly) {
  Open("neubrandenburg-2016.osm.bz2", 49);
  if (server == nullptr) return;
  std::uint16_t number = 0;
  for (const CompiledNameIndexPlaceName& p : Places()) {
    if (p.name == "NEUBRANDENBURG" && p.part == 0) number = p.record;
  }
  ASSERT_NE(number, 0);
  RecordFetchJob fetch;
  fetch.Start(number, 0, country, &server->server);
  ASSERT_TRUE(Run(fetch));
  const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
  std::uint32_t offset = 0;
  std::uint16_t size = 0;
  record.GetPartEntry(0).GetStreetIndex(offset, size);
  BlockKey key;
  const std::uint8_t* block = Read(fetch.GetLookup().GetLocation().offset + offset, size, key);
  const struct {
    const char* text;
    bool firstPass;
  } cases[] = {{"GREIFSTRASSE", true}, {"GREIFSTRASE", false}, {"GREIFSTR", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StreetNameIndexTask task;
    task.Start(c.text, 200, block, size, key, false, true, &StreetLeafEntrySize, &server->server, true);
    ASSERT_TRUE(Run(task));
    const std::vector<std::string>& names = task.GetNames();
    const auto at = std::find(names.begin(), names.end(), "GREIFSTRASSE");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(task.GetPassOneCount() > 0, c.firstPass);
    if (c.firstPass) {
      EXPECT_LT(static_cast<std::uint32_t>(at - names.begin()), task.GetPassOneCount());
    }
    // The leaf names an entry of the part table.
    std::vector<LeafEntry> entries;
    ASSERT_TRUE(task.GetHits().ReadLeaf(1, static_cast<int>(at - names.begin()), entries));
    const PartTable table(record, fetch.GetTrailing(), fetch.GetTrailingSize());
    for (const LeafEntry& e : entries) EXPECT_LT(e.number, table.GetCount());
  }
}

// A street of the part table turned into a route point: Greifstrasse with its entry's postcode,
// the town's area walk, a reference to its first link and a position on that link.
TEST_F(CompiledNameIndexTest, TheStreetRecordOfGreifstrasse) {
  Open("neubrandenburg-2016.osm.bz2", 49);
  if (server == nullptr) return;
  std::uint16_t number = 0;
  for (const CompiledNameIndexPlaceName& p : Places()) {
    if (p.name == "NEUBRANDENBURG" && p.part == 0) number = p.record;
  }
  RecordFetchJob fetch;
  fetch.Start(number, 0, country, &server->server);
  ASSERT_TRUE(Run(fetch));
  const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
  const PartTable table(record, fetch.GetTrailing(), fetch.GetTrailingSize());
  int found = 0;
  for (std::uint32_t e = 0; e < table.GetCount(); ++e) {
    const PartTableEntry entry = table.GetEntry(e);
    std::uint32_t refsSize = 0;
    const std::uint8_t* refs = entry.GetStreets(refsSize);
    for (std::uint32_t s = 0; s < ObjectReferenceCount(refs, refsSize); ++s) {
      MapObjectNameJob names;
      names.Start(s, entry, &server->server);
      ASSERT_TRUE(Run(names));
      if (Key(names.GetName().CStr()) != "GREIFSTRASSE") continue;
      ++found;
      StreetRecordTask task;
      task.Start(s, entry, 0, country, &server->server);
      ASSERT_TRUE(Run(task));
      const RoutePoint* point = task.GetRoutePoint();
      ASSERT_NE(point, nullptr);
      EXPECT_STREQ(point->GetStreet(), names.GetName().CStr());
      char postcode[PartTableEntry::kPostcodeCapacity] = {};
      entry.GetPostcode(postcode);
      EXPECT_STREQ(point->GetZip(), postcode);
      EXPECT_EQ(point->countryCode, 49);
      ObjectReference street;
      ASSERT_TRUE(DecodeStreetReference(entry, s, street));
      ASSERT_EQ(point->GetMapReferences().size(), 1u);
      EXPECT_EQ(static_cast<std::uint32_t>(point->GetMapReferences()[0].c), street.elements.front());
      // On the first link: its geometry passes within a unit of the point.
      MapObjectDetailJob link;
      link.StartForLink(street.elements.front(), &server->server);
      ASSERT_TRUE(Run(link));
      MapPoint at;
      at.SetFromGeoCoord(GeoCoord(point->latitude, point->longitude));
      double nearest = 1e9;
      const MapPointList& p = link.GetPoints();
      for (std::size_t i = 1; i < p.size(); ++i) {
        const double dx = double(p[i].x) - p[i - 1].x, dy = double(p[i].y) - p[i - 1].y;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((double(at.x) - p[i - 1].x) * dx + (double(at.y) - p[i - 1].y) * dy) / l2, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(at.x - (p[i - 1].x + t * dx), at.y - (p[i - 1].y + t * dy)));
      }
      EXPECT_LE(nearest, 2.0);
    }
  }
  EXPECT_GE(found, 1);
}

}  // namespace
