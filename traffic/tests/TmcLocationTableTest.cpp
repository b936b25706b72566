// TMC location tables written by the map file writer and read back through the real map stack:
// the code index at every depth, the directory, the location blocks and their bodies, and the
// writer's refusals. Corrupted tables end "not found" or "record unusable".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "engine/map/MapBytes.h"
#include "traffic/tests/support/TmcTableMap.h"
#include "traffic/tmc/TmcTableOccurrence.h"

namespace {

using tmctable::Descriptor;
using tmctable::Found;
using tmctable::Road;
using tmctable::TableMap;

// One code index to build and search. The capacities are the most entries a leaf and the most keys
// an inner node may hold, and depth counts the levels with the leaf level included, so a lone leaf
// has depth 1.
struct Shape {
  const char* what;
  std::size_t locations;
  std::uint32_t leafCapacity;
  std::uint32_t innerCapacity;
  std::uint8_t depth;
};

// Codes 1, 3, 5, ... are in the table; the even codes and those past the last are not.
TEST(TmcCodeIndexTest, EveryCodeIsFoundAtEveryDepth) {
  // Depth follows from the capacities, where an inner node has one child more than it has keys.
  // 1332 codes at 2 per leaf make 666 leaves, which a single root of 665 keys just covers. 20
  // codes at 3 per leaf make 7 leaves; with 2 keys, so 3 children, per inner node these need 3
  // inner nodes and a root above them, giving depth 3.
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
      // Counts the lookups that had to wait, so that the later pass is proved to have really gone
      // through delayed reads.
      int waits = 0;
      // Reads completed on another thread cost a thread per lookup: a sample of the codes then.
      const std::size_t stride = later ? std::max<std::size_t>(1, map.parts[0].placed.size() / 97) : 1;
      // With 1332 codes the later pass steps by 1332 / 97 = 13 and looks up 103 of them. With 40
      // codes the division gives 0, and the max keeps the step at 1 so that the loop still
      // advances.
      for (std::size_t i = 0; i < map.parts[0].placed.size(); i += stride) {
        const TmcTableParts::Placed& p = map.parts[0].placed[i];
        const std::optional<Found> found = map.Lookup(*d, p.code, later);
        ASSERT_TRUE(found.has_value()) << p.code;
        EXPECT_EQ(*found, (Found{p.block, p.entry})) << p.code;
        // A lookup that waited ends with exactly one completion call; one that did not, with none.
        EXPECT_EQ(map.lastCalls, map.lastWaited ? 1 : 0);
        EXPECT_FALSE(map.lastBusy);
        waits += map.lastWaited ? 1 : 0;
      }
      // The first pass must have waited at least once, the second not at all. Swapping the passes
      // would leave the nodes cached and the delayed reads untested.
      EXPECT_EQ(waits > 0, later);
      const std::uint16_t last = map.parts[0].placed.back().code;
      // The absent codes lie before the first code, between codes and past the last. For 1332
      // locations the last code is 2663, so 2662 and 2664 are tried on either side of it. The list
      // holds ints, which are narrowed to 16 bits one by one.
      for (const std::uint16_t absent : {0, 2, 4, static_cast<int>(last) - 1, last + 1, 65535}) {
        EXPECT_FALSE(map.Lookup(*d, absent, later).has_value()) << absent;
      }
    }
    // Every node read was given back.
    const TmcTableParts& parts = map.parts[0];
    // The index nodes lie one after another from the end of the directory, with the root last. The
    // loop bound therefore goes one node size past rootOffset, so that the root is checked too.
    const std::uint32_t nodes = parts.directoryOffset + parts.directorySize;
    for (std::uint32_t at = nodes; at < parts.rootOffset + TmcCodeIndexLoader::kNodeSize; at += TmcCodeIndexLoader::kNodeSize) {
      EXPECT_EQ(map.stack->cache.GetReferenceCount(BlockKey(0, at, TmcCodeIndexLoader::kNodeSize)), 0);
    }
  }
}

// Both countries carry table 63 under TMC country code 13, but with different codes: 1 to 9 odd
// for country 49, 2 to 10 even for country 43. The descriptor found must be that of the country
// added last, so code 2 is found through it and code 1 is not.
TEST(TmcCodeIndexTest, DescriptorsAreSearchedFromTheLastCountry) {
  MapFileWriter writer;
  tmctable::StartFile(writer);
  TmcTableParts first, second;
  writer.AddCountry(49);
  writer.AddCountry(43);
  ASSERT_TRUE(writer.AddTmcTable(49, 13, Road(5), &first));
  ASSERT_TRUE(writer.AddTmcTable(43, 13, Road(5, 2), &second));
  TableMap map({});
  // The map is created without tables and given the bytes of the two-country file instead. This
  // has to happen before Open, which puts the bytes in use.
  map.bytes = writer.Build();
  map.Open();
  const std::optional<Descriptor> d = map.Find(63);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->mapCountry, 43);
  EXPECT_EQ(d->root, second.rootOffset);
  EXPECT_TRUE(map.Lookup(*d, 2, false).has_value());
  EXPECT_FALSE(map.Lookup(*d, 1, false).has_value());
  // Both parts of the key have to match: table 1 does not exist under code 13, and table 63 does
  // not exist under code 14.
  EXPECT_FALSE(map.Find(1).has_value());
  EXPECT_FALSE(map.Find(63, 14).has_value());
}

// 300 locations fill several blocks; the neighbours across a block border are reference entries.
TEST(TmcLocationBlockTest, BodiesReadBackThroughTheDirectory) {
  TmcTableSpec spec = Road(300);
  // The first three locations are made unusual, each in its own way: one without texts, one
  // without its stored code, one with a flag and an extra link. The others stay as Road makes
  // them.
  spec.locations[0].name.clear();
  spec.locations[0].firstText.clear();
  spec.locations[0].secondText.clear();
  spec.locations[1].storeCode = false;
  spec.locations[2].inOtherFiles = true;
  spec.locations[2].links[1].push_back({tmctable::RoadBlock(7, 9), 3, true, true});
  // A primary count of 2 is only accepted because a link was added to this direction just above;
  // the writer refuses a count greater than the number of links.
  spec.locations[2].primary[1] = 2;
  TableMap map({spec});
  ASSERT_TRUE(map.written) << map.writer.Error();
  map.Open();
  const Descriptor d = *map.Find(63);
  const TmcTableParts& parts = map.parts[0];
  ASSERT_GE(parts.blockCount, 3u);
  // The directory has 6 fixed bytes and 3 for each block, so 3 blocks take 15 bytes.
  EXPECT_EQ(d.directorySize, 6 + 3 * parts.blockCount);
  // Collects the codes named by reference entries. Being a set, it counts a code once however many
  // entries name it.
  std::set<std::uint16_t> referenced;
  std::uint32_t blockBytes = 0;
  for (std::size_t i = 0; i < parts.placed.size(); ++i) {
    const TmcTableParts::Placed& p = parts.placed[i];
    // The two lists are walked with the same index: placed[i] tells where the writer put
    // locations[i]. This holds as long as the spec lists its locations in the order in which the
    // writer places them.
    const TmcLocationSpec& loc = spec.locations[i];
    SCOPED_TRACE(p.code);
    const std::optional<BlockKey> key = map.LocationBlock(d, p.block);
    ASSERT_TRUE(key.has_value());
    TableMap::Held block(map.stack->cache, *key);
    ASSERT_NE(block.data, nullptr);
    TmcLocationView view;
    ASSERT_TRUE(view.Open(block.data, block.Size(), p.entry));
    EXPECT_FALSE(view.IsReference());
    // A location whose code is not stored reads back as code 0, which cannot be mistaken for a
    // real code because the writer refuses 0.
    EXPECT_EQ(view.Code(), loc.storeCode ? loc.code : 0);
    // A missing text may come back as a null pointer, which the string comparison would not take
    // as equal to an empty string, so null is turned into "" first.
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
        // A link id is the block id shifted up by 8 bits with the element in the low byte, so
        // element 3 of block B gives B * 256 + 3. The direction bit is added only for a link that
        // runs against the drawing.
        EXPECT_EQ(id, (link.blockId << 8 | link.element) | (link.alongDrawing ? 0 : TmcLocationView::kLinkDirectionBit));
      }
      std::uint32_t beyond = 0;
      // The index one past the last link must be refused; valid ones run from 0 to the count less
      // 1.
      EXPECT_FALSE(view.LinkId(dir, view.LinkCount(dir), beyond));
      // The neighbour: the location's own entry in this block, or a reference entry naming it.
      std::uint32_t entry = 0;
      // Neighbour code 0 in the spec means that there is none in this direction, and then the view
      // must report none as well.
      ASSERT_EQ(view.Neighbour(dir, entry), loc.neighbour[dir] != 0);
      if (loc.neighbour[dir] == 0) continue;
      TmcLocationView neighbour;
      ASSERT_TRUE(neighbour.Open(block.data, block.Size(), entry));
      if (neighbour.IsReference()) {
        EXPECT_EQ(neighbour.ReferencedCode(), loc.neighbour[dir]);
        referenced.insert(loc.neighbour[dir]);
      } else {
        // The search result is used without a check for the end because the writer refuses a table
        // with a neighbour that is not in it.
        const auto placed = std::find_if(parts.placed.begin(), parts.placed.end(),
                                         [&](const TmcTableParts::Placed& q) { return q.code == loc.neighbour[dir]; });
        // A neighbour given as a full entry must be in the same block as the location. One that
        // lies in another block has to come as a reference entry, handled above.
        EXPECT_EQ(placed->block, p.block);
        EXPECT_EQ(neighbour.EntryIndex(), placed->entry);
      }
    }
    // Adds a block's size once, at its last location: either the list ends here or the next
    // location is in another block. This needs the placed list to be grouped by block.
    if (i + 1 == parts.placed.size() || parts.placed[i + 1].block != p.block) blockBytes += key->storedSize;
  }
  // Each border is crossed once each way.
  EXPECT_EQ(referenced.size(), 2 * (parts.blockCount - 1));
  // The directory's last block ends where the directory begins.
  const BlockKey last = *map.LocationBlock(d, parts.blockCount - 1);
  EXPECT_EQ(last.offset + last.storedSize, d.directory);
  // The stored sizes add up to the whole span from the first block to the directory, so the blocks
  // follow each other without gaps.
  EXPECT_EQ(blockBytes, d.directory - map.LocationBlock(d, 0)->offset);
}

TEST(TmcTableWriterTest, TablesBeyondTheRulesAreRefusedWithTheReason) {
  // One change that turns a valid table of three locations (codes 1, 3 and 5) into one that must
  // be refused, and a piece of the error text expected for it. Comparing only a piece leaves the
  // rest of the message free to change.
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
         // Each link goes to a different map block, 500 to 564, because the limit is on distinct
         // blocks in a location and not on links: 65 links alone would still be within the 255 per
         // direction.
         for (std::uint32_t b = 0; b < 65; ++b) s.locations[1].links[1].push_back({tmctable::RoadBlock(2, 500 + b), 0});
       },
       "more than 64 map blocks"},
      {"256 links in one direction",
       [](TmcTableSpec& s) { s.locations[1].links[0].resize(256, s.locations[1].links[0][0]); }, "more than 255 links"},
      {"a primary count above the links", [](TmcTableSpec& s) { s.locations[1].primary[1] = 2; }, "primary count"},
      {"a location larger than a block", [](TmcTableSpec& s) {
         // With the neighbours and both other texts removed, the long name is refused for the size
         // of the block. With them left in, as in the next case, the same name is refused earlier
         // for the offset of the direction texts.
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
    // A new writer for each case, so that the error found belongs to this case and not to one
    // before it.
    MapFileWriter writer;
    writer.AddCountry(49);
    EXPECT_FALSE(writer.AddTmcTable(49, 13, spec));
    EXPECT_NE(writer.Error().find(c.reason), std::string::npos) << writer.Error();
  }
  // One writer goes through all the steps here: a refused table must not keep it from accepting a
  // good one afterwards. Country 49 then has TMC country code 13, and a table with code 14 is
  // refused for it.
  MapFileWriter writer;
  writer.AddCountry(49);
  EXPECT_FALSE(writer.AddTmcTable(43, 13, Road(3)));
  EXPECT_NE(writer.Error().find("country the file does not have"), std::string::npos);
  ASSERT_TRUE(writer.AddTmcTable(49, 13, Road(3)));
  EXPECT_FALSE(writer.AddTmcTable(49, 14, Road(3)));
  EXPECT_NE(writer.Error().find("second TMC country code"), std::string::npos);
}

}  // namespace

namespace {

// The offset in the file of the table's 12-byte descriptor.
std::size_t DescriptorAt(const TableMap& map) {
  const TmcTableParts& parts = map.parts[0];
  // The descriptor is rebuilt from what the writer reported: table number, depth, root offset at
  // byte 2, directory offset at 6 and directory size at 10. Its place must be looked up before any
  // of these bytes is changed, since a pattern that does not occur yields the file's size, which
  // is no valid place.
  std::uint8_t pattern[12] = {63, static_cast<std::uint8_t>(parts.depth)};
  WriteU32Le(pattern + 2, parts.rootOffset);
  WriteU32Le(pattern + 6, parts.directoryOffset);
  WriteU16Le(pattern + 10, static_cast<std::uint16_t>(parts.directorySize));
  return static_cast<std::size_t>(std::search(map.bytes.begin(), map.bytes.end(), pattern, pattern + 12) - map.bytes.begin());
}

// Corrupted code indexes of a two-level table (a root of two children over leaves of 3): every
// lookup ends "not found", at once or after reads completed on another thread, and no node stays
// held.
TEST(TmcCodeIndexTest, CorruptedIndexesEndNotFound) {
  struct Case {
    const char* what;
    // Both pointers point into map.bytes, so a case may overwrite bytes but must not change the
    // length of the vector.
    void (*corrupt)(TableMap& map, std::uint8_t* root, std::uint8_t* descriptor);
  };
  // The counts lie just past the limits, 665 keys for an inner node and 666 entries for a leaf, or
  // far past them. In the root the two child offsets are at bytes 4 and 10, after the 4-byte count
  // and with 2 bytes between them.
  const Case cases[] = {
      {"a root count beyond the node", [](TableMap&, std::uint8_t* root, std::uint8_t*) { WriteU32Le(root, 666); }},
      {"a huge root count", [](TableMap&, std::uint8_t* root, std::uint8_t*) { WriteU32Le(root, 0xFFFFFFFFu); }},
      {"depth 0", [](TableMap&, std::uint8_t*, std::uint8_t* descriptor) { descriptor[1] = 0; }},
      {"depth 9", [](TableMap&, std::uint8_t*, std::uint8_t* descriptor) { descriptor[1] = 9; }},
      {"depth 1 over an inner root",
       [](TableMap&, std::uint8_t* root, std::uint8_t* descriptor) {
         descriptor[1] = 1;
         WriteU32Le(root, 667);  // read as a leaf: too many entries
       }},
      {"children past the end of the file",
       [](TableMap& map, std::uint8_t* root, std::uint8_t*) {
         // The first child starts inside the file but runs over its end, the second starts beyond
         // it, so both the start and the end of a node have to be checked.
         const auto end = static_cast<std::uint32_t>(map.bytes.size());
         WriteU32Le(root + 4, end - 100);
         WriteU32Le(root + 10, end + 4000);
       }},
      {"a root past the end of the file",
       [](TableMap& map, std::uint8_t*, std::uint8_t* descriptor) {
         WriteU32Le(descriptor + 2, static_cast<std::uint32_t>(map.bytes.size()));
       }},
      {"failed node reads (no bound given to the loader)",
       [](TableMap& map, std::uint8_t* root, std::uint8_t*) {
         // Without the bound the loader cannot turn the offsets down itself, so the lookup goes on
         // to reads that fail.
         map.boundNodes = false;
         WriteU32Le(root + 4, static_cast<std::uint32_t>(map.bytes.size() + 10));
         WriteU32Le(root + 10, static_cast<std::uint32_t>(map.bytes.size() + 5000));
       }},
      {"leaves with counts beyond the node",
       [](TableMap& map, std::uint8_t* root, std::uint8_t*) {
         // The root stays intact and is used to find the two leaves, at 4 + 6 * 0 and 4 + 6 * 1.
         // The lookup gets through the first level and must stop at the leaf, whose count of 700
         // is above 666.
         for (const int child : {0, 1}) WriteU32Le(map.bytes.data() + ReadU32At(root, 4 + 6 * child), 700);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmcTableSpec spec = Road(6);
    spec.leafCapacity = 3;
    TableMap map({spec});
    ASSERT_TRUE(map.written);
    ASSERT_EQ(map.parts[0].depth, 2u);
    // The bytes are changed before Open, so no intact node can be in the cache.
    c.corrupt(map, map.bytes.data() + map.parts[0].rootOffset, map.bytes.data() + DescriptorAt(map));
    map.Open();
    const std::optional<Descriptor> d = map.Find(63);
    // The descriptor is found even with a depth of 0 or 9; it is the lookup that has to turn such
    // a depth down.
    ASSERT_TRUE(d.has_value());
    for (const bool later : {true, false}) {
      // These are the first and last codes of the two leaves, 1, 3, 5 and 7, 9, 11. All four are
      // in the intact table, so not finding them is due to the changed bytes alone.
      for (const std::uint16_t code : {1, 5, 7, 11}) {
        EXPECT_FALSE(map.Lookup(*d, code, later).has_value()) << code;
        EXPECT_EQ(map.lastCalls, map.lastWaited ? 1 : 0);
      }
    }
    for (std::uint32_t at = map.parts[0].directoryOffset + map.parts[0].directorySize; at <= map.parts[0].rootOffset;
         at += TmcCodeIndexLoader::kNodeSize) {
      EXPECT_EQ(map.stack->cache.GetReferenceCount(BlockKey(0, at, TmcCodeIndexLoader::kNodeSize)), 0);
    }
  }
}

// Corrupted location blocks: the entry, its body or its neighbour does not fit in the block, so the
// record is unusable (or has no neighbour), never read past the block.
TEST(TmcLocationBlockTest, CorruptedRecordsAreUnusable) {
  struct Case {
    const char* what;
    // The case gets the start of the block, the location's entry and its body, all pointing into
    // the same bytes, and the size of the block.
    void (*corrupt)(std::uint8_t* block, std::uint8_t* entry, std::uint8_t* body, std::uint32_t size);
    bool usable;  // the record opens, but its neighbour in direction 1 is refused
  };
  // The first 16 bits of an entry hold an offset above three low bits, one of which, 4, marks a
  // reference; 8191 is the largest offset that fits. Byte 3 is the signed step to the neighbour in
  // direction 1, so 127 leads far past the last entry and 0x80, which is -128, before the first. A
  // body starts with the 16-bit offset of its direction texts, counted from the body, and has link
  // counts in bytes 2 and 4.
  const Case cases[] = {
      {"a body offset past the block", [](std::uint8_t*, std::uint8_t* e, std::uint8_t*, std::uint32_t) { WriteU16Le(e, 8191 << 3); }, false},
      {"a body inside the block ids", [](std::uint8_t*, std::uint8_t* e, std::uint8_t*, std::uint32_t) { WriteU16Le(e, 1 << 3); }, false},
      {"a reference past the block", [](std::uint8_t*, std::uint8_t* e, std::uint8_t*, std::uint32_t) { WriteU16Le(e, 8191 << 3 | 4); }, false},
      {"link counts past the block", [](std::uint8_t*, std::uint8_t*, std::uint8_t* b, std::uint32_t) { b[2] = b[4] = 255; }, false},
      {"further lists past the block", [](std::uint8_t*, std::uint8_t*, std::uint8_t* b, std::uint32_t) { b[7] = 0x3F; b[2] = 200; }, false},
      {"a primary count above the links", [](std::uint8_t*, std::uint8_t*, std::uint8_t* b, std::uint32_t) { b[3] = 2; }, false},
      {"a link to a block id the block lacks", [](std::uint8_t*, std::uint8_t*, std::uint8_t* b, std::uint32_t) { b[8] = 63 << 2 | 1; }, false},
      {"direction texts past the block", [](std::uint8_t*, std::uint8_t*, std::uint8_t* b, std::uint32_t) { WriteU16Le(b, 0xFFFF); }, false},
      {"texts without their zero",
       [](std::uint8_t* block, std::uint8_t*, std::uint8_t* b, std::uint32_t size) {
         // Overwrites everything from the direction texts to the end of the block, so no zero is
         // left to end a text and a reader that looked for one would run out of the block.
         const std::uint32_t texts = static_cast<std::uint32_t>(b - block) + ReadU16At(b, 0);
         for (std::uint32_t i = texts; i < size; ++i) block[i] = 'x';
       },
       false},
      {"a neighbour past the block's entries", [](std::uint8_t*, std::uint8_t* e, std::uint8_t*, std::uint32_t) { e[3] = 127; }, true},
      {"a neighbour before the first entry", [](std::uint8_t*, std::uint8_t* e, std::uint8_t*, std::uint32_t) { e[3] = 0x80; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tmctable::WrittenTable table(Road(3));
    ASSERT_TRUE(table.ok);
    // The last location of the only block: its texts end the bodies.
    const TmcLocationView intact = table.View(5);
    ASSERT_TRUE(intact.IsUsable());
    const auto [start, end] = table.Block(0);
    std::uint8_t* block = table.parts.bytes.data() + start;
    c.corrupt(block, const_cast<std::uint8_t*>(intact.Entry()), const_cast<std::uint8_t*>(intact.Body()), end - start);
    // The view is opened again, so that the checks made on opening see the changed bytes.
    const TmcLocationView view = table.View(5);
    EXPECT_EQ(view.IsUsable(), c.usable);
    std::uint32_t neighbour = 0;
    // No neighbour is given in either kind of case, but the links can still be read where only the
    // neighbour step is bad. A bad neighbour must not cost the location its links.
    EXPECT_FALSE(view.Neighbour(1, neighbour));
    std::uint32_t link = 0;
    EXPECT_EQ(view.LinkId(1, 0, link), c.usable);
  }
  tmctable::WrittenTable table(Road(3));
  const auto [start, end] = table.Block(0);
  TmcLocationView view;
  EXPECT_FALSE(view.Open(table.parts.bytes.data() + start, end - start, 200)) << "an entry past the block";
  EXPECT_FALSE(view.Open(nullptr, 10, 0));
}

}  // namespace

namespace {

// Three map files: the first and the second hold table (13, 63), the second table (13, 1) too, the
// third none.
TEST(TmcTableCacheTest, OccurrencesOfATableAcrossTheFiles) {
  std::vector<std::vector<std::uint8_t>> files;
  // Elements 0 and 1 are for table 63 in the first two files. Element 2 is for table 1 in the
  // second file, not for the third file, which has no table.
  std::vector<TmcTableParts> parts(3);
  for (int f = 0; f < 3; ++f) {
    MapFileWriter writer;
    tmctable::StartFile(writer);
    writer.AddCountry(49);
    if (f < 2) {
      ASSERT_TRUE(writer.AddTmcTable(49, 13, Road(5, static_cast<std::uint16_t>(1 + f)), &parts[f]));
    }
    if (f == 1) {
      TmcTableSpec official = Road(2);
      official.tableNumber = 1;
      ASSERT_TRUE(writer.AddTmcTable(49, 13, official, &parts[2]));
    }
    files.push_back(writer.Build());
  }
  memorymap::MapStack stack(std::move(files));
  ASSERT_TRUE(stack.Usable());
  TmcTableCache cache;
  // One occurrence is expected for each file with the table, in the order of the files; the third
  // file adds none.
  TmcTableOccurrenceList* list = cache.Find(13, 63, *stack.Info(), &stack.cache);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 2u);
  for (std::uint32_t f = 0; f < 2; ++f) {
    const TmcTableOccurrence& o = *(*list)[f];
    EXPECT_EQ(o.fileIndex, f);
    EXPECT_EQ(o.mapCountry, 49u);
    EXPECT_EQ(o.directoryKey, BlockKey(f, parts[f].directoryOffset, parts[f].directorySize));
    EXPECT_EQ(o.indexRootKey, BlockKey(f, parts[f].rootOffset, TmcCodeIndexLoader::kNodeSize));
    // Its loader finds the file's codes (odd in the first file, even in the second).
    std::uint8_t value[4] = {};
    bool found = false;
    tmctable::Completion done;
    // 3 + f is a code of the file's own table, 3 in the first file and 4 in the second; 4 - f is
    // one that only the other file has, 4 and 3. Both calls return 0, so the result is told by the
    // flag alone. The flag is still true from the first call, so the second one must clear it.
    EXPECT_EQ(o.loader->Begin(static_cast<std::uint16_t>(3 + f), value, &found, &done), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(o.loader->Begin(static_cast<std::uint16_t>(4 - f), value, &found, &done), 0);
    EXPECT_FALSE(found);
  }
  EXPECT_EQ(cache.Find(13, 63, *stack.Info(), &stack.cache), list) << "kept in the cache";
  // The first list is used again further down, so adding a second key to the cache must not move
  // or free it.
  const TmcTableOccurrenceList* official = cache.Find(13, 1, *stack.Info(), &stack.cache);
  ASSERT_NE(official, nullptr);
  ASSERT_EQ(official->size(), 1u);
  EXPECT_EQ((*official)[0]->fileIndex, 1u);
  EXPECT_EQ(cache.Find(13, 5, *stack.Info(), &stack.cache), nullptr);
  EXPECT_EQ(cache.Find(14, 63, *stack.Info(), &stack.cache), nullptr);
  EXPECT_EQ(cache.Size(), 2u) << "a key without a table is not kept";

  // Location block keys from the held directory, refused beyond it and without it.
  TmcTableOccurrence& first = *(*list)[0];
  BlockKey key;
  EXPECT_FALSE(first.LocationBlockKey(0, key)) << "no directory held";
  const std::uint8_t* data = nullptr;
  BlockHandle handle = 0;
  // The occurrence reads block keys from a directory that the caller holds. The block is fetched
  // first and its pointer then stored in the occurrence, where it is good only until the block is
  // released.
  ASSERT_EQ(stack.cache.GetBlock(first.directoryKey, &data, &handle, 0, nullptr, {}), 0);
  first.directory = data;
  ASSERT_TRUE(first.LocationBlockKey(0, key));
  EXPECT_EQ(key.offset + key.storedSize, parts[0].directoryOffset) << "one block, just before the directory";
  // With one block only index 0 is valid; the block count itself is already one too many.
  EXPECT_FALSE(first.LocationBlockKey(parts[0].blockCount, key));
  stack.cache.Release(first.directoryKey);
  // The pointer is cleared after the release, so that the occurrence no longer refers to a block
  // it does not hold.
  first.directory = nullptr;
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
