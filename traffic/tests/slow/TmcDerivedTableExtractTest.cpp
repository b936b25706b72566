// The TMC location table the map compiler derives for Neubrandenburg, checked against the
// compilation's own road network and read back through the location table readers and the real
// block cache.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"
#include "tools/tests/support/TmcTableCheck.h"
#include "traffic/tests/support/TmcTableMap.h"

namespace {

// Compiles the extract twice, holds the first table against its own road network and the second
// against the first, and then uses the first table as the expected content when a map file is
// read. The file's bytes come from CompileExtract, not from the two compiles, so reading back also
// depends on its copy agreeing with a fresh compile. The reading goes from the country table to
// the table's descriptor, then location by location from code to block to record.
constexpr char kDerivedExtract[] = "neubrandenburg-2016.osm.bz2";

// A failed run is recorded without ending the test, and the pointer is returned all the same, so
// the caller has to check it before use.
std::unique_ptr<MapCompilation> Compile() {
  MapCompilerOptions options;
  options.inputs = {ExtractPath(kDerivedExtract)};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  if (!compiler.Run(options, compilation)) ADD_FAILURE() << compiler.Error();
  return compilation;
}

TEST(TmcDerivedTableExtractTest, NeubrandenburgsTableAgreesWithTheRoadsAndReadsBack) {
  if (ExtractPath(kDerivedExtract).empty()) GTEST_SKIP() << "extract not found";
  const std::unique_ptr<MapCompilation> first = Compile();
  const std::unique_ptr<MapCompilation> second = Compile();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->tmcTables.size(), 1u);
  const TmcDerivedTable& table = first->tmcTables[0];
  EXPECT_EQ(table.country, 49);
  EXPECT_EQ(table.tmcCountry, 13);
  EXPECT_EQ(table.tableNumber, 63);
  // An empty result means agreement; each problem returned becomes a failure of its own and the
  // test goes on.
  for (const std::string& p : CheckTmcTables(*first)) ADD_FAILURE() << p;
  std::set<std::string> roads;
  for (const TmcDerivedLocation& l : table.locations) roads.insert(l.road);
  for (const char* road : {"B96", "B104", "B192"}) EXPECT_EQ(roads.count(road), 1u) << road;
  std::printf("derived TMC table: %zu locations on %zu roads, %u roads without a drivable path both ways\n",
              table.locations.size(), roads.size(), table.roadsWithoutPath);

  // Two compiles give the same codes.
  ASSERT_EQ(second->tmcTables.size(), 1u);
  // Asserted rather than expected, because the loop indexes the second table with the first one's
  // positions.
  ASSERT_EQ(second->tmcTables[0].locations.size(), table.locations.size());
  for (std::size_t i = 0; i < table.locations.size(); ++i) {
    const TmcDerivedLocation& a = table.locations[i];
    const TmcDerivedLocation& b = second->tmcTables[0].locations[i];
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.nodes[1], b.nodes[1]);
    EXPECT_EQ(a.links[0], b.links[0]);
  }

  // The compiled map (the extract cache's copy) lists (13, 63) and its readers find every code.
  const CompiledExtract compiled = CompileExtract(kDerivedExtract);
  ASSERT_FALSE(compiled.bytes.empty()) << compiled.error;
  // The map starts from an empty list and gets the compiled bytes before Open, as the lookups
  // below go through what Open sets up.
  tmctable::TableMap map({});
  map.bytes = compiled.bytes;
  map.Open();
  std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
  MapCountryTable::CollectSubEntries(map.File()->GetCountryTable(), map.File()->GetCountryTableSize(), pairs);
  // The whole list is compared, so an additional pair in the country table fails here too.
  EXPECT_EQ(pairs, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{13, 63}}));
  const std::optional<tmctable::Descriptor> d = map.Find(63);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->mapCountry, 49);
  for (const TmcDerivedLocation& loc : table.locations) {
    SCOPED_TRACE(loc.code);
    // Lookup gives a block number and an entry, LocationBlock turns the number into a cache key,
    // and the view opens that entry in the held block's bytes. Each step is asserted because the
    // next one uses its result.
    const std::optional<tmctable::Found> found = map.Lookup(*d, loc.code, false);
    ASSERT_TRUE(found.has_value());
    const std::optional<BlockKey> key = map.LocationBlock(*d, found->block);
    ASSERT_TRUE(key.has_value());
    tmctable::TableMap::Held block(map.stack->cache, *key);
    TmcLocationView view;
    ASSERT_TRUE(view.Open(block.data, block.Size(), found->entry));
    EXPECT_EQ(view.Code(), loc.code);
    EXPECT_STREQ(view.Name(), loc.name.c_str());
    EXPECT_STREQ(view.FirstText(), loc.firstText.c_str());
    EXPECT_STREQ(view.SecondText(), loc.secondText.c_str());
    for (const int dir : {0, 1}) {
      // The counts have to agree first, since the loop below runs over the listing's count and
      // would not notice additional links in the record.
      ASSERT_EQ(view.LinkCount(dir), loc.links[dir].size());
      for (std::uint32_t k = 0; k < loc.links[dir].size(); ++k) {
        std::uint32_t id = 0;
        ASSERT_TRUE(view.LinkId(dir, k, id));
        EXPECT_EQ(id, loc.links[dir][k]);
      }
    }
  }
}

}  // namespace
