// The search data of the two compiled extracts, read through the engine's block cache: records
// that are not there end the record fetch as not found, the object block index finds every POI
// block and no unknown id, and every POI block decodes with its link and city tables in bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/PoiRecordReader.h"
#include "search/ObjectBlockLookupJob.h"
#include "search/RecordFetchJob.h"
#include "support/MapServerFixture.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// Runs a job on the calling thread: a step may ask for reads, which are completed before the next
// step. A job that is done after its first step completes no reads here. The limit of 10000 rounds
// turns a job that never ends into a false result instead of a hang.
bool Drive(ServerHarness& server, NavJob& job) {
  for (int round = 0; round < 10000; ++round) {
    job.Step();
    if (job.IsDone()) return true;
    server.CompleteReads();
  }
  return false;
}

// The parameter is the file name of the extract to compile.
class CompiledSearchDataTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CompiledSearchDataTest, RecordsAndPoiBlocksOfTheCompiledMap) {
  const CompiledExtract map = CompileExtract(GetParam());
  if (map.bytes.empty()) GTEST_SKIP() << map.error;
  ServerHarness server({map.bytes});
  const MapFileEntry* file = server.h.set.GetInfo()->GetEntries().GetAt(0);
  ASSERT_NE(file->GetCountryTable(), nullptr);
  std::vector<std::int32_t> codes;
  MapCountryTable::CollectCodes(file->GetCountryTable(), file->GetCountryTableSize(), codes);
  ASSERT_FALSE(codes.empty());
  for (std::int32_t code : codes) {
    SCOPED_TRACE(code);
    const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(),
                                                              static_cast<std::uint8_t>(code));
    ASSERT_NE(country, nullptr);
    const std::uint32_t depth = ReadU32Le(country + MapCountryTable::kRecordIndexDepthAt);
    // The two ends of the 16-bit range; neither may be a record in any country of the map.
    for (std::uint32_t id : {0u, 65535u}) {
      // Taken anew for each id, so that the comparison below counts the reads of this fetch alone.
      const int reads = server.h.files.reads;
      RecordFetchJob fetch;
      fetch.Start(id, 0, country, &server.server);
      // A missing record still has to bring the job to its end; not found is a result, not a
      // stall.
      ASSERT_TRUE(Drive(server, fetch));
      EXPECT_FALSE(fetch.GetLookup().IsFound()) << id;
      EXPECT_EQ(fetch.GetRecord(), nullptr);
      if (depth == 0) {
        EXPECT_EQ(server.h.files.reads, reads) << "a country without records reads nothing";
      }
    }
  }
  const MapFileHeader* header = file->GetHeader();
  ASSERT_NE(header->objectBlockIndex, 0u);
  std::uint32_t blocks = 0;
  // Block ids are walked from 1 until the first one that is not found. The walk relies on ids
  // without gaps: blocks behind a gap would not be checked.
  for (std::uint32_t id = 1;; ++id) {
    BlockKey key;
    ObjectBlockLookupJob lookup;
    lookup.Start(0, id, &key, &server.server);
    ASSERT_TRUE(Drive(server, lookup));
    if (!lookup.IsFound()) break;
    ++blocks;
    BlockDataJob read;
    read.Start(&key, &server.server);
    ASSERT_TRUE(Drive(server, read));
    const PoiBlock block(read.GetData(), read.GetSize());
    ASSERT_TRUE(block.IsValid()) << id;
    // Only the success of each table access matters; the value written to high is not used.
    for (std::uint32_t i = 0; i < block.LinkCount(); ++i) {
      std::uint32_t high = 0;
      EXPECT_TRUE(block.GetLink(i, high)) << id << " link " << i;
    }
    PoiRecordReader reader;
    for (std::uint32_t r = 0; r < block.RecordCount(); ++r) {
      // One reader serves all records of the block, so it has to be pointed at the record before
      // each Decode.
      reader.SetRecord(block.GetRecord(r), block);
      ASSERT_TRUE(reader.Decode()) << id << " record " << r;
      // No stored text holds a dash or typographic quote no key types; a ZIP is digits.
      for (const char* text : {reader.name, reader.street, reader.city, reader.extraText}) {
        EXPECT_EQ(std::string(text).find_first_of("\x84\x91\x92\x93\x94\x96\x97"), std::string::npos) << text;
      }
      // An empty text passes too, as there is no character to find.
      EXPECT_EQ(std::string(reader.city).find_first_not_of("0123456789"), std::string::npos) << reader.city;
      const std::uint8_t city = reader.GetCityIndex();
      // The marker value is not an index into the city table; every other value has to name an
      // entry there.
      if (city != PoiRecordReader::kExtraTextMarker) {
        std::uint16_t record = 0, part = 0;
        EXPECT_TRUE(block.GetCity(city, record, part)) << id << " record " << r;
      }
      std::uint32_t link = 0;
      // A link is demanded only where the block has links and the record's first byte lacks the
      // street and city flag.
      if (block.LinkCount() > 0 && (block.GetRecord(r)[0] & PoiRecordReader::kFlagStreetCity) == 0) {
        EXPECT_TRUE(reader.GetLinkId(link)) << id << " record " << r;
      }
    }
  }
  // Without this, a lookup that failed for id 1 would end the loop at once and leave every block
  // check unrun.
  EXPECT_GT(blocks, 0u);
  RecordProperty("poiBlocks", static_cast<int>(blocks));
  // An id above every block.
  BlockKey key;
  ObjectBlockLookupJob lookup;
  lookup.Start(0, 0xFFFFFF, &key, &server.server);
  ASSERT_TRUE(Drive(server, lookup));
  EXPECT_FALSE(lookup.IsFound());
}

// The test name takes the first six characters, neubra and liecht. The full file names would not
// do, as GoogleTest allows no dashes or dots in parameter names, and the shortened ones have to
// stay distinct.
INSTANTIATE_TEST_SUITE_P(Extracts, CompiledSearchDataTest,
                         ::testing::Values("neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6); });

}  // namespace

namespace {

// Both compiled maps serve one engine at once: each is used, and each answers for its own POI
// blocks.
TEST(CompiledSearchDataPairTest, TheTwoCompiledMapsOpenTogether) {
  const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
  const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
  if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
  ServerHarness server({a.bytes, b.bytes});
  // Outside the loop on purpose: it gathers the codes of both files for the comparison at the end.
  std::vector<std::int32_t> codes;
  for (std::uint32_t file = 0; file < 2; ++file) {
    SCOPED_TRACE(file);
    const MapFileEntry* entry = server.h.set.GetInfo()->GetEntries().GetAt(file);
    ASSERT_TRUE(entry->IsOpen());
    MapCountryTable::CollectCodes(entry->GetCountryTable(), entry->GetCountryTableSize(), codes);
    BlockKey key;
    ObjectBlockLookupJob lookup;
    // Both files are asked for the same id 1, so only the file number can tell the blocks apart;
    // the key has to carry the number that was asked for.
    lookup.Start(file, 1, &key, &server.server);
    ASSERT_TRUE(Drive(server, lookup));
    ASSERT_TRUE(lookup.IsFound());
    EXPECT_EQ(key.fileIndex, file);
    BlockDataJob read;
    read.Start(&key, &server.server);
    ASSERT_TRUE(Drive(server, read));
    EXPECT_TRUE(PoiBlock(read.GetData(), read.GetSize()).IsValid());
  }
  // One country per map, in the order in which the files were given.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{49, 75}));
}

}  // namespace
