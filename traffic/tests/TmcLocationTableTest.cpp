// TMC location tables written by the map file writer and read back through the real map stack:
// the code index at every depth, the directory, the location blocks and their bodies, and the
// writer's refusals. Corrupted tables end "not found" or "record unusable".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "traffic/tests/support/TmcTableMap.h"

namespace {

using tmctable::Descriptor;
using tmctable::Found;
using tmctable::Road;
using tmctable::TableMap;

struct Shape {
  const char* what;
  std::size_t locations;
  std::uint32_t leafCapacity;
  std::uint32_t innerCapacity;
  std::uint8_t depth;
};

// Codes 1, 3, 5, ... are in the table; the even codes and those past the last are not.
TEST(TmcCodeIndexTest, EveryCodeIsFoundAtEveryDepth) {
  const Shape shapes[] = {
      {"one leaf", 40, TmcTableSpec::kLeafCapacity, TmcTableSpec::kInnerCapacity, 1},
      {"two full leaves of 666", 1332, TmcTableSpec::kLeafCapacity, TmcTableSpec::kInnerCapacity, 2},
      {"an inner node of 665 keys", 1332, 2, TmcTableSpec::kInnerCapacity, 2},
      {"three levels", 20, 3, 2, 3},
  };
  for (const Shape& shape : shapes) {
    TmcTableSpec spec = Road(shape.locations);
    spec.leafCapacity = shape.leafCapacity;
    spec.innerCapacity = shape.innerCapacity;
    TableMap map({spec});
    ASSERT_TRUE(map.written) << map.writer.Error();
    map.Open();
    const std::optional<Descriptor> d = map.Find(63);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->depth, shape.depth) << shape.what;
    for (const bool later : {true, false}) {  // later first: nothing is cached yet
      SCOPED_TRACE(std::string(shape.what) + (later ? ", reads completed later" : ", reads at once"));
      int waits = 0;
      for (const TmcTableParts::Placed& p : map.parts[0].placed) {
        const std::optional<Found> found = map.Lookup(*d, p.code, later);
        ASSERT_TRUE(found.has_value()) << p.code;
        EXPECT_EQ(*found, (Found{p.block, p.entry})) << p.code;
        // A lookup that waited ends with exactly one completion call; one that did not, with none.
        EXPECT_EQ(map.lastCalls, map.lastWaited ? 1 : 0);
        EXPECT_FALSE(map.lastBusy);
        waits += map.lastWaited ? 1 : 0;
      }
      EXPECT_EQ(waits > 0, later);
      const std::uint16_t last = map.parts[0].placed.back().code;
      for (const std::uint16_t absent : {0, 2, 4, static_cast<int>(last) - 1, last + 1, 65535}) {
        EXPECT_FALSE(map.Lookup(*d, absent, later).has_value()) << absent;
      }
    }
    // Every node read was given back.
    const TmcTableParts& parts = map.parts[0];
    const std::uint32_t nodes = parts.directoryOffset + parts.directorySize;
    for (std::uint32_t at = nodes; at < parts.rootOffset + TmcCodeIndexLoader::kNodeSize; at += TmcCodeIndexLoader::kNodeSize) {
      EXPECT_EQ(map.stack->cache.GetReferenceCount(BlockKey(0, at, TmcCodeIndexLoader::kNodeSize)), 0);
    }
  }
}

TEST(TmcCodeIndexTest, DescriptorsAreSearchedFromTheLastCountry) {
  MapFileWriter writer;
  tmctable::StartFile(writer);
  TmcTableParts first, second;
  writer.AddCountry(49);
  writer.AddCountry(43);
  ASSERT_TRUE(writer.AddTmcTable(49, 13, Road(5), &first));
  ASSERT_TRUE(writer.AddTmcTable(43, 13, Road(5, 2), &second));
  TableMap map({});
  map.bytes = writer.Build();
  map.Open();
  const std::optional<Descriptor> d = map.Find(63);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->mapCountry, 43);
  EXPECT_EQ(d->root, second.rootOffset);
  EXPECT_TRUE(map.Lookup(*d, 2, false).has_value());
  EXPECT_FALSE(map.Lookup(*d, 1, false).has_value());
  EXPECT_FALSE(map.Find(1).has_value());
  EXPECT_FALSE(map.Find(63, 14).has_value());
}

// 300 locations fill several blocks; the neighbours across a block border are reference entries.
TEST(TmcLocationBlockTest, BodiesReadBackThroughTheDirectory) {
  TmcTableSpec spec = Road(300);
  spec.locations[0].name.clear();
  spec.locations[0].firstText.clear();
  spec.locations[0].secondText.clear();
  spec.locations[1].storeCode = false;
  spec.locations[2].inOtherFiles = true;
  spec.locations[2].links[1].push_back({tmctable::RoadBlock(7, 9), 3, true, true});
  spec.locations[2].primary[1] = 2;
  TableMap map({spec});
  ASSERT_TRUE(map.written) << map.writer.Error();
  map.Open();
  const Descriptor d = *map.Find(63);
  const TmcTableParts& parts = map.parts[0];
  ASSERT_GE(parts.blockCount, 3u);
  EXPECT_EQ(d.directorySize, 6 + 3 * parts.blockCount);
  std::set<std::uint16_t> referenced;
  std::uint32_t blockBytes = 0;
  for (std::size_t i = 0; i < parts.placed.size(); ++i) {
    const TmcTableParts::Placed& p = parts.placed[i];
    const TmcLocationSpec& loc = spec.locations[i];
    SCOPED_TRACE(p.code);
    const std::optional<BlockKey> key = map.LocationBlock(d, p.block);
    ASSERT_TRUE(key.has_value());
    TableMap::Held block(map.stack->cache, *key);
    ASSERT_NE(block.data, nullptr);
    TmcLocationView view;
    ASSERT_TRUE(view.Open(block.data, block.Size(), p.entry));
    EXPECT_FALSE(view.IsReference());
    EXPECT_EQ(view.Code(), loc.storeCode ? loc.code : 0);
    EXPECT_STREQ(view.Name() ? view.Name() : "", loc.name.c_str());
    EXPECT_STREQ(view.FirstText() ? view.FirstText() : "", loc.firstText.c_str());
    EXPECT_STREQ(view.SecondText() ? view.SecondText() : "", loc.secondText.c_str());
    EXPECT_EQ(view.Flags() & TmcLocationView::kFlagInOtherFiles, loc.inOtherFiles ? 8 : 0);
    for (const int dir : {0, 1}) {
      ASSERT_EQ(view.LinkCount(dir), loc.links[dir].size());
      EXPECT_EQ(view.PrimaryCount(dir), loc.primary[dir]);
      for (std::uint32_t k = 0; k < loc.links[dir].size(); ++k) {
        const TmcLinkSpec& link = loc.links[dir][k];
        std::uint32_t id = 0;
        ASSERT_TRUE(view.LinkId(dir, k, id));
        EXPECT_EQ(id, (link.blockId << 8 | link.element) | (link.alongDrawing ? 0 : TmcLocationView::kLinkDirectionBit));
      }
      std::uint32_t beyond = 0;
      EXPECT_FALSE(view.LinkId(dir, view.LinkCount(dir), beyond));
      // The neighbour: the location's own entry in this block, or a reference entry naming it.
      std::uint32_t entry = 0;
      ASSERT_EQ(view.Neighbour(dir, entry), loc.neighbour[dir] != 0);
      if (loc.neighbour[dir] == 0) continue;
      TmcLocationView neighbour;
      ASSERT_TRUE(neighbour.Open(block.data, block.Size(), entry));
      if (neighbour.IsReference()) {
        EXPECT_EQ(neighbour.ReferencedCode(), loc.neighbour[dir]);
        referenced.insert(loc.neighbour[dir]);
      } else {
        const auto placed = std::find_if(parts.placed.begin(), parts.placed.end(),
                                         [&](const TmcTableParts::Placed& q) { return q.code == loc.neighbour[dir]; });
        EXPECT_EQ(placed->block, p.block);
        EXPECT_EQ(neighbour.EntryIndex(), placed->entry);
      }
    }
    if (i + 1 == parts.placed.size() || parts.placed[i + 1].block != p.block) blockBytes += key->storedSize;
  }
  // Each border is crossed once each way.
  EXPECT_EQ(referenced.size(), 2 * (parts.blockCount - 1));
  // The directory's last block ends where the directory begins.
  const BlockKey last = *map.LocationBlock(d, parts.blockCount - 1);
  EXPECT_EQ(last.offset + last.storedSize, d.directory);
  EXPECT_EQ(blockBytes, d.directory - map.LocationBlock(d, 0)->offset);
}

TEST(TmcTableWriterTest, TablesBeyondTheRulesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    void (*change)(TmcTableSpec&);
    const char* reason;
  };
  const Case cases[] = {
      {"no locations", [](TmcTableSpec& s) { s.locations.clear(); }, "without locations"},
      {"a code of 0", [](TmcTableSpec& s) { s.locations[1].code = 0; }, "code of 0"},
      {"a code twice", [](TmcTableSpec& s) { s.locations[1].code = s.locations[0].code; }, "used twice"},
      {"a neighbour not in the table", [](TmcTableSpec& s) { s.locations[1].neighbour[0] = 999; }, "not in the table"},
      {"a neighbour that is itself", [](TmcTableSpec& s) { s.locations[1].neighbour[0] = s.locations[1].code; },
       "is itself"},
      {"65 map blocks in one location",
       [](TmcTableSpec& s) {
         for (std::uint32_t b = 0; b < 65; ++b) s.locations[1].links[1].push_back({tmctable::RoadBlock(2, 500 + b), 0});
       },
       "more than 64 map blocks"},
      {"256 links in one direction",
       [](TmcTableSpec& s) { s.locations[1].links[0].resize(256, s.locations[1].links[0][0]); }, "more than 255 links"},
      {"a primary count above the links", [](TmcTableSpec& s) { s.locations[1].primary[1] = 2; }, "primary count"},
      {"a location larger than a block", [](TmcTableSpec& s) {
         s.locations[1].name.assign(70000, 'x');
         s.locations[1].neighbour[0] = s.locations[1].neighbour[1] = 0;
         s.locations[1].firstText.clear();
         s.locations[1].secondText.clear();
       },
       "location 3: a location block of"},
      {"direction texts beyond a 16-bit offset", [](TmcTableSpec& s) { s.locations[1].name.assign(70000, 'x'); },
       "direction texts lie beyond"},
      {"node capacities beyond a node", [](TmcTableSpec& s) { s.leafCapacity = 667; }, "node capacities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmcTableSpec spec = Road(3);
    c.change(spec);
    MapFileWriter writer;
    writer.AddCountry(49);
    EXPECT_FALSE(writer.AddTmcTable(49, 13, spec));
    EXPECT_NE(writer.Error().find(c.reason), std::string::npos) << writer.Error();
  }
  MapFileWriter writer;
  writer.AddCountry(49);
  EXPECT_FALSE(writer.AddTmcTable(43, 13, Road(3)));
  EXPECT_NE(writer.Error().find("country the file does not have"), std::string::npos);
  ASSERT_TRUE(writer.AddTmcTable(49, 13, Road(3)));
  EXPECT_FALSE(writer.AddTmcTable(49, 14, Road(3)));
  EXPECT_NE(writer.Error().find("second TMC country code"), std::string::npos);
}

}  // namespace
