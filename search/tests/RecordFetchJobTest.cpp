// Record fetch, city record task and object block lookup over fixture maps of the real writer,
// read through the engine's block cache (immediate and background reads).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/PoiRecordReader.h"
#include "search/CityRecord.h"
#include "search/CityRecordTask.h"
#include "search/ObjectBlockLookupJob.h"
#include "search/RecordFetchJob.h"
#include "support/MapServerFixture.h"
#include "support/SearchMap.h"

namespace {

// Puts one map file behind a map server and steps jobs against it. Background reads are switched
// on or off only after the server is constructed, so the mode is set before a test starts its
// first job.
struct SearchHarness {
  explicit SearchHarness(const SearchMapOptions& options = {}, bool background = false)
      : bytes(SearchMap::Build(options, writer)), server(std::vector<std::vector<std::uint8_t>>{bytes}) {
    server.h.files.SetBackgroundReads(background);
  }
  // For files a test has built or damaged itself. The writer member is not used on this path, so
  // RecordReferences() has no records to go through and tells nothing here.
  SearchHarness(std::vector<std::uint8_t> file, bool background)
      : bytes(std::move(file)), server(std::vector<std::vector<std::uint8_t>>{bytes}) {
    server.h.files.SetBackgroundReads(background);
  }
  // The result points into the country table of the map entry, so it must not outlive the harness.
  // The file number given here has to match the one passed to a job's Start().
  const std::uint8_t* Country(std::uint32_t file = 0) const {
    const MapFileEntry* e = server.h.set.GetInfo()->GetEntries().GetAt(file);
    return MapCountryTable::FindByCode(e->GetCountryTable(), e->GetCountryTableSize(), SearchMap::kCountry);
  }
  // Steps the job, finishing background reads between steps, until it is done.
  bool Drive(NavJob& job) {
    // A job that never finishes makes this return false after 1000 rounds, so the test fails
    // instead of hanging. Reads are completed only after a step that left the job unfinished; a
    // job already done after Start() still gets one step.
    for (int round = 0; round < 1000; ++round) {
      job.Step();
      if (job.IsDone()) return true;
      server.CompleteReads();
    }
    return false;
  }
  // 0 means that no job holds the block any more. The key has to equal the one the job read with,
  // size included.
  int Held(const BlockKey& key) const { return server.cache.GetReferenceCount(key); }
  int RecordReferences() const {
    int held = 0;
    for (const StoredRecord& r : writer.Records()) {
      // A record lies in the file as main, middle and trailing part. With total 100, middle 20 and
      // trailing 30, the main part is 50 bytes at the offset and the trailing part 30 bytes at
      // offset + 70. The middle part is not counted.
      held += Held(BlockKey(0, r.offset, r.total - r.middle - r.trailing));
      held += Held(BlockKey(0, r.offset + r.total - r.trailing, r.trailing));
    }
    return held;
  }

  // The order of these three members matters, as C++ initialises them in order of declaration:
  // Build() needs a constructed writer, and the server needs the finished bytes.
  MapFileWriter writer;
  std::vector<std::uint8_t> bytes;
  ServerHarness server;
};

// One way to run the fetch tests: name becomes the end of the test's name, and capacity is the
// number of entries the writer puts in an index node, where 0 gives an index of one level.
struct ReadMode {
  const char* name;
  bool background;
  std::uint32_t capacity;
};

class RecordFetchTest : public ::testing::TestWithParam<ReadMode> {};

// Every record comes back byte for byte, main and trailing part, from one-level and deep indexes,
// whether the nodes are cached at once or read in the background.
TEST_P(RecordFetchTest, EveryRecordReadsBack) {
  SearchMapOptions options;
  options.indexCapacity = GetParam().capacity;
  SearchHarness h(options, GetParam().background);
  ASSERT_NE(h.Country(), nullptr);
  for (std::uint16_t number : SearchMap::Numbers(options)) {
    SCOPED_TRACE(number);
    // The expected bytes come from encoding the same record again on its own, so the comparison
    // does not depend on where the map writer placed it.
    CityRecordWriter encoder;
    EncodedCityRecord expected;
    ASSERT_TRUE(encoder.Encode(SearchMap::Record(number, false), expected));
    RecordFetchJob job;
    job.Start(number, 0, h.Country(), &h.server.server);
    ASSERT_TRUE(h.Drive(job));
    ASSERT_TRUE(job.GetLookup().IsFound());
    ASSERT_EQ(job.GetRecordSize(), expected.main.size());
    EXPECT_EQ(std::vector<std::uint8_t>(job.GetRecord(), job.GetRecord() + job.GetRecordSize()), expected.main);
    // Only the size of the middle part is compared, taken from the location in the index; the
    // bytes checked here are those of the main and trailing parts.
    EXPECT_EQ(job.GetLookup().GetLocation().middle, expected.middle.size());
    // A record without a trailing part gives a null pointer, so callers have to test for null
    // before they use the trailing size.
    if (expected.trailing.empty()) {
      EXPECT_EQ(job.GetTrailing(), nullptr);
    } else {
      ASSERT_EQ(job.GetTrailingSize(), expected.trailing.size());
      EXPECT_EQ(std::vector<std::uint8_t>(job.GetTrailing(), job.GetTrailing() + job.GetTrailingSize()),
                expected.trailing);
    }
  }
  // Each job went out of scope at the end of its round, so its destructor must have given the
  // blocks back by now.
  EXPECT_EQ(h.RecordReferences(), 0);
}

// Ids that no leaf holds: 0 (no id), below, between and above the records, and an id equal to
// the separating key of an inner node (it lies in the child to the key's right).
TEST_P(RecordFetchTest, AbsentIdsEndNotFound) {
  SearchMapOptions options;
  options.indexCapacity = GetParam().capacity;
  SearchHarness h(options, GetParam().background);
  // Record numbers have 16 bits in the map, so 65535 is the largest one that a record could have.
  for (std::uint32_t id : {0u, 5u, 24u, 99u, 200u, 65535u}) {
    SCOPED_TRACE(id);
    RecordFetchJob job;
    job.Start(id, 0, h.Country(), &h.server.server);
    ASSERT_TRUE(h.Drive(job));
    EXPECT_FALSE(job.GetLookup().IsFound());
    EXPECT_EQ(job.GetRecord(), nullptr);
  }
}

// The generator turns the mode's name into the test's suffix. Google Test wants these suffixes
// unique and made of letters and digits, so a new mode needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(Modes, RecordFetchTest,
                         ::testing::Values(ReadMode{"OneLevelCached", false, 0}, ReadMode{"DeepCached", false, 2},
                                           ReadMode{"DeepBackground", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordIndexTest, DepthFollowsTheNodeCapacity) {
  // Smaller nodes make a deeper tree for the same records: a capacity of 5 needs 3 levels, a
  // capacity of 2 needs 5.
  for (std::uint32_t capacity : {0u, 2u, 5u}) {
    SearchMapOptions options;
    options.indexCapacity = capacity;
    SearchHarness h(options);
    const std::uint32_t depth = ReadU32Le(h.Country() + MapCountryTable::kRecordIndexDepthAt);
    EXPECT_EQ(depth, capacity == 0 ? 1u : capacity == 2 ? 5u : 3u) << capacity;
    // The separating key of the root's first child boundary descends to the right.
    const std::uint32_t root = ReadU32Le(h.Country() + MapCountryTable::kRecordIndexRootAt);
    // At depth 1 the root is itself the leaf and has no separating key to follow.
    if (depth > 1) {
      // A node starts with a 4-byte count, followed by pairs of a 4-byte child offset and a 4-byte
      // key. The first key is therefore 4 + 4 = 8 bytes into the root.
      const std::uint32_t key = ReadU32Le(h.bytes.data() + root + 8);
      RecordFetchJob job;
      job.Start(key, 0, h.Country(), &h.server.server);
      ASSERT_TRUE(h.Drive(job));
      EXPECT_TRUE(job.GetLookup().IsFound()) << key;
      // Meeting the key in the root does not end the walk early: one node is read on each level
      // down to the leaf, which alone has the record's location.
      EXPECT_EQ(job.GetLookup().GetNodesRead(), depth);
    }
  }
}

// The record index and the object block index end the file: their last node is read whole.
TEST(RecordIndexTest, TheLastNodeOfTheFileReadsWhole) {
  SearchHarness h;
  const MapFileHeader header = MapFileHeader::Decode(h.bytes.data());
  // Both checks work on offsets: the record index root plus one full node ends where the object
  // block page begins, and that page ends with the file. A node read of full size therefore stays
  // inside the file.
  EXPECT_EQ(header.objectBlockRoot + kObjectBlockPageSize, h.bytes.size());
  const std::uint32_t root = ReadU32Le(h.Country() + MapCountryTable::kRecordIndexRootAt);
  EXPECT_EQ(root + RecordIndexWalk::kNodeSize, header.objectBlockRoot);
}

// Restarting while a node read is pending withdraws it; the job then runs again to the record.
TEST(RecordFetchRestartTest, RestartDuringANodeRequest) {
  SearchMapOptions options;
  options.indexCapacity = 2;
  // Background reads are needed here, because the first step must leave a node read pending for
  // Restart() to withdraw.
  SearchHarness h(options, true);
  RecordFetchJob job;
  job.Start(SearchMap::kCity, 0, h.Country(), &h.server.server);
  job.Step();
  ASSERT_FALSE(job.IsDone());
  job.Restart();
  h.server.CompleteReads();  // the withdrawn read's block goes back
  ASSERT_TRUE(h.Drive(job));
  ASSERT_NE(job.GetRecord(), nullptr);
  EXPECT_EQ(CityRecord(job.GetRecord(), job.GetRecordSize()).GetPartEntry(0).GetNameList().First(),
            std::string("NEUBRANDENBURG"));
  // Starting again for another record gives the first one's blocks back.
  job.Start(SearchMap::kNoTable, 0, h.Country(), &h.server.server);
  ASSERT_TRUE(h.Drive(job));
  ASSERT_NE(job.GetRecord(), nullptr);
  const StoredRecord& city = *std::find_if(h.writer.Records().begin(), h.writer.Records().end(),
                                           [](const StoredRecord& r) { return r.number == SearchMap::kCity; });
  // The job is still alive and holds the second record, so a count of 0 shows that Start()
  // released the first record's block and not the destructor.
  EXPECT_EQ(h.Held(BlockKey(0, city.offset, city.total - city.middle - city.trailing)), 0);
}

// Failures of the block cache, at once or in the waiter call, finish the jobs with no data.
TEST(RecordFetchFailureTest, ReadFailuresEndWithoutData) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background);
    SearchHarness h(SearchMapOptions{}, background);
    // Failures begin after the map has been opened, so the country table is already there and just
    // the reads of the jobs below fail.
    h.server.h.files.FailAlways(0, true);
    RecordFetchJob fetch;
    fetch.Start(SearchMap::kCity, 0, h.Country(), &h.server.server);
    // A failed read still has to bring the job to done; otherwise whoever steps it would wait for
    // ever. The null record is the sign that nothing came.
    ASSERT_TRUE(h.Drive(fetch));
    EXPECT_EQ(fetch.GetRecord(), nullptr);
    BlockReadJob read;
    read.Start(BlockKey(0, 476, 100), &h.server.server);
    ASSERT_TRUE(h.Drive(read));
    EXPECT_EQ(read.GetData(), nullptr);
    BlockKey key;
    ObjectBlockLookupJob lookup;
    lookup.Start(0, 1, &key, &h.server.server);
    ASSERT_TRUE(h.Drive(lookup));
    // A failed read looks the same to the caller as an unknown id: done, with IsFound() false.
    EXPECT_FALSE(lookup.IsFound());
  }
}

TEST(BlockReadJobTest, SizeZeroFinishesAtOnceWithoutARead) {
  SearchHarness h;
  // Opening the map may already have read from the file, so the count is taken now and compared at
  // the end.
  const int reads = h.server.h.files.reads;
  BlockReadJob read;
  read.Start(BlockKey(0, 476, 0), &h.server.server);
  // No step has been made yet: for a size of 0 Start() itself finishes the job, and the data
  // pointer stays null.
  EXPECT_TRUE(read.IsDone());
  EXPECT_EQ(read.GetData(), nullptr);
  BlockDataJob data;
  const BlockKey key(0, 476, 0);
  data.Start(&key, &h.server.server);
  EXPECT_TRUE(data.IsDone());
  EXPECT_EQ(h.server.h.files.reads, reads);
}

// Damaged index data: the lookup ends as not found, without a crash. Each case patches the written
// file.
TEST(RecordIndexDamageTest, DamagedIndexesAreNotFound) {
  // Each patch gets a copy of the file, the offset of the country's entry and the offset of the
  // index root, and overwrites single fields in place without changing the file's size.
  struct Case {
    const char* name;
    void (*patch)(std::vector<std::uint8_t>& file, std::uint32_t countryEntry, std::uint32_t root);
  };
  const Case cases[] = {
      {"depth 0", [](auto& f, std::uint32_t e, std::uint32_t) { WriteU32Le(f.data() + e + MapCountryTable::kRecordIndexDepthAt, 0); }},
      {"depth 1000", [](auto& f, std::uint32_t e, std::uint32_t) { WriteU32Le(f.data() + e + MapCountryTable::kRecordIndexDepthAt, 1000); }},
      {"depth beyond the leaves", [](auto& f, std::uint32_t e, std::uint32_t) { WriteU32Le(f.data() + e + MapCountryTable::kRecordIndexDepthAt, 9); }},
      {"root count beyond its node", [](auto& f, std::uint32_t, std::uint32_t r) { WriteU32Le(f.data() + r, 0x10000000); }},
      {"root beyond the file", [](auto& f, std::uint32_t e, std::uint32_t) { WriteU32Le(f.data() + e + MapCountryTable::kRecordIndexRootAt, 0x7FFFFFF0); }},
      {"root at offset 0", [](auto& f, std::uint32_t e, std::uint32_t) { WriteU32Le(f.data() + e + MapCountryTable::kRecordIndexRootAt, 0); }},
      {"child at offset 0", [](auto& f, std::uint32_t, std::uint32_t r) {
         // Zeroes the child offsets at 4, 12, 20 and so on up to 60 bytes into the root and leaves
         // the keys between them alone, so the search still picks a child and then meets offset 0.
         for (std::uint32_t i = 0; i < 8; ++i) WriteU32Le(f.data() + r + 4 + 8 * i, 0);
       }},
  };
  SearchMapOptions options;
  // Small nodes give an index of several levels, so the root has children and the cases on depth
  // and children have something to damage.
  options.indexCapacity = 3;
  MapFileWriter writer;
  const std::vector<std::uint8_t> good = SearchMap::Build(options, writer);
  const MapFileHeader header = MapFileHeader::Decode(good.data());
  const std::uint8_t* entry =
      MapCountryTable::FindByCode(good.data() + header.countryTableOffset, header.countryTableSize, SearchMap::kCountry);
  // Kept as an offset, since a pointer into the good file would be of no use for the copies that
  // the cases patch.
  const std::uint32_t entryAt = static_cast<std::uint32_t>(entry - good.data());
  const std::uint32_t root = ReadU32Le(entry + MapCountryTable::kRecordIndexRootAt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the damage of one from adding to the next.
    std::vector<std::uint8_t> file = good;
    c.patch(file, entryAt, root);
    for (bool background : {false, true}) {
      SearchHarness h(file, background);
      RecordFetchJob job;
      job.Start(SearchMap::kCity, 0, h.Country(), &h.server.server);
      ASSERT_TRUE(h.Drive(job));
      // The city is present in the undamaged file, so a null record here comes from the damage
      // alone.
      EXPECT_EQ(job.GetRecord(), nullptr);
    }
  }
  // A location whose middle and trailing sizes exceed its total.
  std::vector<std::uint8_t> file = good;
  bool patched = false;
  // Finds the record's leaf entry by its first three fields, number, offset and total, which
  // together are unlikely to occur elsewhere. The entry is 20 bytes long, hence the bound of the
  // loop.
  for (std::size_t at = 0; at + 20 <= file.size() && !patched; ++at) {
    const StoredRecord& r = writer.Records().front();
    if (ReadU32Le(file.data() + at) == r.number && ReadU32Le(file.data() + at + 4) == r.offset &&
        ReadU32Le(file.data() + at + 8) == r.total) {
      // The two part sizes become 1 and the total. For a total of 100 the main part would be 100 -
      // 1 - 100 = -1 bytes, which wraps to a huge size in unsigned arithmetic, so the location has
      // to be refused.
      WriteU32Le(file.data() + at + 16, r.total);
      WriteU32Le(file.data() + at + 12, 1);
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  SearchHarness h(file, false);
  RecordFetchJob job;
  job.Start(writer.Records().front().number, 0, h.Country(), &h.server.server);
  ASSERT_TRUE(h.Drive(job));
  EXPECT_FALSE(job.GetLookup().IsFound());
}

// The place's names and the areas above it.
TEST(CityRecordTaskTest, ClimbsToTheAreasAboveThePlace) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background);
    SearchHarness h(SearchMapOptions{}, background);
    CityRecordTask task;
    task.Start(SearchMap::kCity, 0, h.Country(), &h.server.server);
    ASSERT_TRUE(h.Drive(task));
    ASSERT_NE(task.GetMainName(), nullptr);
    EXPECT_STREQ(task.GetMainName(), "NEUBRANDENBURG");
    EXPECT_EQ(task.GetOtherNames(), std::vector<std::string>{"NB"});
    EXPECT_STREQ(task.GetTopAreaName(), "MECKLENBURG-VORPOMMERN");
    EXPECT_STREQ(task.GetSecondAreaName(), "MECKLENBURGISCHE SEENPLATTE");
    // Counts the parts above the place: two in record 10 and one in record 11.
    EXPECT_EQ(task.GetCount(), 3);
    // Two parts of record 10 on the way up cost one fetch: place, 10, 11.
    EXPECT_EQ(task.GetRecordsFetched(), 3u);
  }
  SearchHarness h;
  struct Case {
    std::uint16_t record;
    const char* main;
    const char* top;
    std::uint16_t count;
  };
  // The cases go from a place with areas above it to a record at the top, which has a name but
  // nothing above, and to a number that no record has, which leaves both names null.
  for (const Case& c : {Case{SearchMap::kKeys, "NEUBRANDENBURG-MITTE", "MECKLENBURG-VORPOMMERN", 2},
                        Case{SearchMap::kGermany, "DEUTSCHLAND", nullptr, 0},
                        Case{SearchMap::kOffsetTable, "PENZLIN", "MECKLENBURG-VORPOMMERN", 2},
                        Case{999, nullptr, nullptr, 0}}) {
    SCOPED_TRACE(c.record);
    CityRecordTask task;
    task.Start(c.record, 0, h.Country(), &h.server.server);
    ASSERT_TRUE(h.Drive(task));
    // Null is turned into "-" on both sides, because a std::string must not be made from a null
    // pointer.
    EXPECT_EQ(task.GetMainName() ? std::string(task.GetMainName()) : "-", c.main ? c.main : "-");
    EXPECT_EQ(task.GetTopAreaName() ? std::string(task.GetTopAreaName()) : "-", c.top ? c.top : "-");
    EXPECT_EQ(task.GetCount(), c.count);
  }
  EXPECT_EQ(h.RecordReferences(), 0);
}

TEST(CityRecordTaskTest, CountriesWithoutMainNamesListNoNames) {
  SearchMapOptions options;
  options.countryFlags = MapCountryTable::kFlagNoMainName;
  SearchHarness h(options);
  CityRecordTask task;
  task.Start(SearchMap::kCity, 0, h.Country(), &h.server.server);
  ASSERT_TRUE(h.Drive(task));
  // An empty name, not null: the record was found but its names are not listed. Null is left for a
  // record that does not exist.
  EXPECT_STREQ(task.GetMainName(), "");
  EXPECT_TRUE(task.GetOtherNames().empty());
  EXPECT_STREQ(task.GetTopAreaName(), "MECKLENBURG-VORPOMMERN");
}

// A part whose parent reference names itself would climb for ever.
TEST(CityRecordTaskTest, AParentLoopEndsTheClimb) {
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(SearchMap::kCountry);
  CityRecordSpec loop;
  loop.number = 7;
  loop.parts.resize(2);
  // The climb goes from part 0 to part 1 of the same record, and from part 1 back to itself.
  loop.parts[0].names = {{"PLACE"}};
  loop.parts[0].parentRecord = 7;
  loop.parts[0].parentPart = 1;
  loop.parts[1].kind = 1;
  loop.parts[1].names = {{"ROUND"}};
  loop.parts[1].parentRecord = 7;
  loop.parts[1].parentPart = 1;
  for (CityPartSpec& p : loop.parts) p.x = p.y = 5;
  ASSERT_TRUE(w.AddCityRecord(SearchMap::kCountry, loop)) << w.Error();
  ASSERT_TRUE(SearchMap::AddRoadBlock(w));
  SearchHarness h(w.Build(), false);
  CityRecordTask task;
  task.Start(7, 0, h.Country(), &h.server.server);
  ASSERT_TRUE(h.Drive(task));
  EXPECT_STREQ(task.GetTopAreaName(), "ROUND");
  // Record 7 is fetched once for the place and once more for the climb to part 1. The step from
  // part 1 to itself stays in the fetched record and adds nothing.
  EXPECT_EQ(task.GetRecordsFetched(), 2u);
}

// Every POI block is found through the object block index and decodes with its tables; an
// unknown id and a file without the index end as not found.
TEST(ObjectBlockLookupTest, FindsEveryPoiBlockById) {
  for (bool compressed : {false, true}) {
    for (std::uint32_t capacity : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << compressed << " " << capacity);
      SearchMapOptions options;
      options.compressPois = compressed;
      options.indexCapacity = capacity;
      SearchHarness h(options, true);
      // The map has POI blocks with the ids 1 and 2; id 3 stands for an unknown one.
      for (std::uint32_t id = 1; id <= 3; ++id) {
        BlockKey key;
        ObjectBlockLookupJob lookup;
        lookup.Start(0, id, &key, &h.server.server);
        ASSERT_TRUE(h.Drive(lookup));
        ASSERT_EQ(lookup.IsFound(), id <= 2) << id;
        if (!lookup.IsFound()) continue;
        // The lookup fills in the whole key, including whether the block is compressed. The read
        // below takes that key as it is, and its data decodes the same way in both cases.
        EXPECT_EQ(key.IsCompressed(), compressed);
        BlockDataJob read;
        read.Start(&key, &h.server.server);
        ASSERT_TRUE(h.Drive(read));
        const PoiBlock block(read.GetData(), read.GetSize());
        ASSERT_TRUE(block.IsValid());
        EXPECT_EQ(block.CountryCode(), SearchMap::kCountry);
        PoiRecordReader reader;
        reader.SetRecord(block.GetRecord(0), block);
        ASSERT_TRUE(reader.Decode());
        EXPECT_STREQ(reader.name, "APOTHEKE");
        std::uint32_t link = 0;
        ASSERT_TRUE(reader.GetLinkId(link));
        EXPECT_EQ(link, 0x410012u);
        std::uint16_t city = 0, part = 0;
        // A POI record holds just an index into its block's city table; the table entry gives the
        // number of the city record and the part within it.
        ASSERT_TRUE(block.GetCity(reader.GetCityIndex(), city, part));
        EXPECT_EQ(city, SearchMap::kCity);
        EXPECT_EQ(part, 2);
        if (id == 2) {
          // The record standing for a map object: found in block 1, record 1.
          reader.SetRecord(block.GetRecord(2), block);
          ASSERT_TRUE(reader.Decode());
          // The object id packs the block id above the low 8 bits and the record index into them:
          // 0x101 is block 1, record 1.
          EXPECT_EQ(reader.GetObjectId() >> 8, 1u);
          EXPECT_EQ(reader.GetObjectId() & 0xFF, 1u);
        }
      }
    }
  }
}

TEST(ObjectBlockLookupTest, WithoutAnIndexNothingIsRead) {
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(SearchMap::kCountry);
  ASSERT_TRUE(SearchMap::AddRoadBlock(w));
  SearchHarness h(w.Build(), false);
  const int reads = h.server.h.files.reads;
  // File 0 is the map without an index; 1 and 7 are numbers of files that this server does not
  // have. All three finish within Start(), before any step.
  for (std::uint32_t file : {0u, 1u, 7u}) {
    BlockKey key;
    ObjectBlockLookupJob lookup;
    lookup.Start(file, 1, &key, &h.server.server);
    EXPECT_TRUE(lookup.IsDone());
    EXPECT_FALSE(lookup.IsFound());
  }
  // No record index either: every record is absent without a read.
  RecordFetchJob fetch;
  fetch.Start(1, 0, h.Country(), &h.server.server);
  ASSERT_TRUE(h.Drive(fetch));
  EXPECT_FALSE(fetch.GetLookup().IsFound());
  // Covers the three lookups and the record fetch together, as the count was taken before them.
  EXPECT_EQ(h.server.h.files.reads, reads);
}

// The pair of maps whose records reuse the same numbers opens together; each file answers with
// its own record.
TEST(SearchMapPairTest, TwoFilesReuseRecordNumbers) {
  MapFileWriter first, second;
  SearchMapOptions options;
  const std::vector<std::uint8_t> a = SearchMap::Build(options, first);
  options.second = true;
  const std::vector<std::uint8_t> b = SearchMap::Build(options, second);
  ServerHarness server({a, b});
  for (std::uint32_t file = 0; file < 2; ++file) {
    const MapFileEntry* e = server.h.set.GetInfo()->GetEntries().GetAt(file);
    // The country entry must come from the same file as the number given to Start(), since it
    // holds that file's own index root.
    const std::uint8_t* country =
        MapCountryTable::FindByCode(e->GetCountryTable(), e->GetCountryTableSize(), SearchMap::kCountry);
    CityRecordTask task;
    task.Start(SearchMap::kCity, file, country, &server.server);
    // Stepping alone is enough here, as background reads were not switched on for this server; the
    // limit of 100 keeps a stuck task from hanging the test.
    for (int i = 0; i < 100 && !task.IsDone(); ++i) task.Step();
    ASSERT_TRUE(task.IsDone());
    // Both files have a record with this number but under different names, so an answer from the
    // wrong file would show up here.
    EXPECT_EQ(task.GetMainName(), SearchMap::CityName(file == 1));
  }
}

}  // namespace
