/*
 * Writes name indexes with the map writer and reads them back record by record, holding writer and
 * reader to one format. Write() turns a map of names and entries into a block and its sub-blocks.
 * WrittenIndex walks the trie from the block's node area, follows list records into sub-blocks and
 * rebuilds such a map, so a round trip is checked by comparing two maps. The other tests look at
 * single records, at limits the writer refuses to cross, and at damaged bytes, which the reader
 * has to turn down instead of following.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "search/NameIndexRecord.h"
#include "tools/mapwriter/NameIndexWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using NameIndexRecordNames = std::map<std::string, std::vector<NameIndexEntry>>;

// A written index: the block and the sub-blocks after it, read back record by record.
struct WrittenIndex {
  int kind;
  Bytes block;
  Bytes subBlocks;

  // The node area of sub-block n; an invalid area when it cannot be had.
  NameIndexArea SubBlock(std::uint32_t n) const {
    const NameIndexBlock b(block.data(), static_cast<std::uint32_t>(block.size()));
    std::uint32_t begin = 0, end = 0;
    // The bounds stand in the block but the bytes lie in subBlocks, so the end is checked against
    // that size too. A refused sub-block gives a null data pointer, which callers can test.
    if (!b.GetSubBlock(n, begin, end) || end > subBlocks.size()) return {};
    return {subBlocks.data() + begin, end - begin};
  }
  // Follows list records to the character record they stand for.
  bool Resolve(NameIndexArea& area, std::uint32_t& offset, std::uint32_t* listCount = nullptr) const {
    // Area and offset are changed in place, since a sub-block's first record stands at offset 0.
    // The limit of 8 hops ends a ring of list records. listCount gets the count of the last list
    // passed and stays untouched when there was none.
    for (int hops = 0; hops < 8; ++hops) {
      const int k = NameIndexRecord::KindAt(area, offset);
      if (k != NameIndexRecord::kList) return k == NameIndexRecord::kChar;
      ListRecord list;
      if (!NameIndexRecord::ReadList(area, offset, list)) return false;
      if (listCount != nullptr) *listCount = list.count;
      area = SubBlock(list.subBlock);
      offset = 0;
    }
    return false;
  }
  // Every name with its leaf entries, depth first.
  bool Collect(NameIndexArea area, std::uint32_t offset, const std::string& prefix, NameIndexRecordNames& out, int depth = 0) const {
    // The area is a copy, so a child that moves into a sub-block does not disturb its siblings,
    // whose offsets refer to the area Resolve() settled on here. The depth limit of 64 stops
    // children that point back up the trie.
    if (depth > 64 || !Resolve(area, offset)) return false;
    std::vector<CharRecordEntry> entries;
    if (!NameIndexRecord::ReadChars(area, offset, entries)) return false;
    for (const CharRecordEntry& e : entries) {
      // Character 0 marks the end of a name: its child is a leaf, and prefix is already complete.
      // A failed read returns at once and leaves in out what was gathered so far.
      if (e.character == 0) {
        std::vector<LeafEntry> leaf;
        if (!NameIndexRecord::ReadLeaf(kind, area, e.child, leaf)) return false;
        for (const LeafEntry& l : leaf) {
          out[prefix].push_back({.number = l.number, .type = l.type, .value = l.value, .single = l.single, .x = l.x,
                                 .y = l.y, .cityRecord = l.cityRecord, .part = l.part});
        }
      } else if (!Collect(area, e.child, prefix + static_cast<char>(e.character), out, depth + 1)) {
        return false;
      }
    }
    return true;
  }
  NameIndexRecordNames All() const {
    const NameIndexBlock b(block.data(), static_cast<std::uint32_t>(block.size()));
    NameIndexRecordNames out;
    EXPECT_TRUE(b.IsValid());
    EXPECT_TRUE(Collect(b.GetNodeArea(), 0, "", out));
    return out;
  }
};

// A small areaLimit forces sub-blocks with few names. Names are added in the map's sorted order,
// the entries of a name in the order given.
WrittenIndex Write(int kind, const NameIndexRecordNames& names, std::uint32_t areaLimit = NameIndexWriter::kMaxNodeArea) {
  NameIndexWriter writer(kind);
  writer.SetNodeAreaLimit(areaLimit);
  for (const auto& [key, entries] : names) {
    for (const NameIndexEntry& e : entries) EXPECT_TRUE(writer.Add(key, e)) << writer.Error();
  }
  WrittenIndex index{kind, {}, {}};
  EXPECT_TRUE(writer.Build(index.block, index.subBlocks)) << writer.Error();
  return index;
}

// The values sit at the edges of the fields: 0, 15, 16 and 4095 mark the ends of four and twelve
// bits, 65535 and 0xFFFFFF are the largest two- and three-byte values. The entries of
// NEUBRANDENBURG are out of numeric order (0, 4095, 3) and must come back that way.
TEST(NameIndexRecordTest, EveryKindReadsBackNameByName) {
  const struct {
    int kind;
    NameIndexRecordNames names;
  } cases[] = {
      {NameIndexWriter::kCities,
       {{"NEUBRANDENBURG", {{.number = 0, .value = 7}, {.number = 4095, .value = 65535}, {.number = 3, .value = 9}}},
        {"NEU", {{.number = 1, .value = 1}}},
        {"SCHAAN", {{.number = 2, .value = 300}}}}},
      {NameIndexWriter::kStreets,
       {{"BURG", {{.number = 0, .type = 3, .value = 0x123456}}},
        {"BURG STARGARD", {{.number = 15, .type = 0, .value = 1}, {.number = 16, .type = 255, .value = 0xFFFFFF}}},
        {"CASPAR D FRIEDRICH", {{.number = 4095, .type = 7, .value = 2}}}}},
      {NameIndexWriter::kPostcodes,
       {{"17033", {{.single = true, .x = -5, .y = 1000000, .cityRecord = 12, .part = 3}}},
        {"9494", {{.number = 0, .value = 4}, {.single = true, .x = 1, .y = 2, .cityRecord = 5, .part = 0}}}}},
      {NameIndexWriter::kPartStreets,
       {{"AM MARKT", {{.number = 0, .value = 5}, {.number = 255, .value = 0xABCDEF}, {.number = 15, .value = 6}}}}},
      {NameIndexWriter::kPartKeyStreets, {{"RING", {{.number = 200, .type = 1, .value = 77}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const WrittenIndex index = Write(c.kind, c.names);
    EXPECT_TRUE(index.subBlocks.empty());
    EXPECT_EQ(index.All(), c.names);
  }
}

// Every name is complete: a name that is the prefix of another ends in its own leaf, below a
// character-0 entry, and the longer name's leaf lies below its last character only.
TEST(NameIndexRecordTest, LeavesOnlyBelowTheEndOfAName) {
  const WrittenIndex index = Write(NameIndexWriter::kStreets, {{"BURG", {{.value = 1}}}, {"BURGSTALL", {{.value = 2}}}});
  const NameIndexBlock block(index.block.data(), static_cast<std::uint32_t>(index.block.size()));
  NameIndexArea area = block.GetNodeArea();
  std::uint32_t offset = 0;
  for (const char c : std::string("BURG")) {
    std::vector<CharRecordEntry> entries;
    ASSERT_TRUE(NameIndexRecord::ReadChars(area, offset, entries));
    // Both names share these four letters, so there is one way to go at each step. The offset is
    // used without Resolve() because so small a trie needs no list records.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].character, static_cast<std::uint8_t>(c));
    offset = entries[0].child;
  }
  std::vector<CharRecordEntry> entries;
  ASSERT_TRUE(NameIndexRecord::ReadChars(area, offset, entries));
  ASSERT_EQ(entries.size(), 2u);
  // The end-of-name entry comes first: BURG ends here with its own leaf, and S leads on to
  // BURGSTALL.
  EXPECT_EQ(entries[0].character, 0);
  EXPECT_EQ(NameIndexRecord::KindAt(area, entries[0].child), NameIndexRecord::kLeaf);
  EXPECT_EQ(entries[1].character, 'S');
  EXPECT_EQ(NameIndexRecord::KindAt(area, entries[1].child), NameIndexRecord::kChar);
}

TEST(NameIndexRecordTest, LargeTriesGoIntoSubBlocksWithTheirCounts) {
  NameIndexRecordNames names;
  for (int i = 0; i < 400; ++i) names["STRASSE " + std::to_string(i)].push_back({.number = 1, .value = static_cast<std::uint32_t>(i)});
  names["A"].push_back({.value = 1});
  const WrittenIndex index = Write(NameIndexWriter::kStreets, names, 512);
  const NameIndexBlock block(index.block.data(), static_cast<std::uint32_t>(index.block.size()));
  ASSERT_GT(block.GetSubBlockCount(), 1u);
  EXPECT_LE(block.GetNodeArea().size, 512u);
  for (std::uint32_t n = 0; n < block.GetSubBlockCount(); ++n) {
    const NameIndexArea sub = index.SubBlock(n);
    ASSERT_NE(sub.data, nullptr) << n;
    EXPECT_LE(sub.size, 512u);
  }
  EXPECT_EQ(index.All(), names);

  // The list record that stands for the names beginning with S counts them.
  NameIndexArea area = block.GetNodeArea();
  std::uint32_t offset = 0, count = 0;
  for (const char c : std::string("S")) {
    ASSERT_TRUE(index.Resolve(area, offset));
    std::vector<CharRecordEntry> entries;
    ASSERT_TRUE(NameIndexRecord::ReadChars(area, offset, entries));
    for (const CharRecordEntry& e : entries) {
      if (e.character == static_cast<std::uint8_t>(c)) offset = e.child;
    }
  }
  // The count starts at 0 and is written when a list record is passed, so 400 also proves that the
  // names under S were moved out. The name A is not among them.
  ASSERT_TRUE(index.Resolve(area, offset, &count));
  EXPECT_EQ(count, 400u);
}

// 70000 names are more than a list record counts, so it holds the marker kTooMany in place of a
// number, while all the names stay readable.
TEST(NameIndexRecordTest, TooManyNamesToCount) {
  NameIndexRecordNames names;
  for (int i = 0; i < 70000; ++i) {
    // Splits i so that the value fits in 16 bits: 65536 becomes number 1, value 0. The base of
    // 100000 gives all names six digits.
    names["X" + std::to_string(100000 + i)].push_back({.number = static_cast<std::uint32_t>(i >> 16), .value = static_cast<std::uint32_t>(i & 0xFFFF)});
  }
  const WrittenIndex index = Write(NameIndexWriter::kCities, names);
  const NameIndexBlock block(index.block.data(), static_cast<std::uint32_t>(index.block.size()));
  NameIndexArea area = block.GetNodeArea();
  std::vector<CharRecordEntry> entries;
  ASSERT_TRUE(NameIndexRecord::ReadChars(area, 0, entries));
  ASSERT_EQ(entries.size(), 1u);
  ListRecord list;
  ASSERT_TRUE(NameIndexRecord::ReadList(area, entries[0].child, list));
  EXPECT_EQ(list.count, NameIndexWriter::kTooMany);
  EXPECT_EQ(index.All().size(), names.size());
}

// The numeric limits are probed with the first value beyond them: 4096 and 65536 for cities, 256
// and 0x1000000 for part streets. Cities also refuse the single form.
TEST(NameIndexRecordTest, WriterRefusesWhatTheRecordsCannotHold) {
  NameIndexWriter cities(NameIndexWriter::kCities);
  EXPECT_FALSE(cities.Add("", {}));
  EXPECT_FALSE(cities.Add("A", {.number = 4096}));
  EXPECT_FALSE(cities.Add("A", {.value = 65536}));
  EXPECT_FALSE(cities.Add("A", {.single = true}));
  NameIndexWriter parts(NameIndexWriter::kPartStreets);
  EXPECT_FALSE(parts.Add("A", {.number = 256}));
  EXPECT_FALSE(parts.Add("A", {.value = 0x1000000}));
  Bytes block, subBlocks;
  EXPECT_FALSE(parts.Build(block, subBlocks));  // nothing was added
  // A leaf larger than its area.
  NameIndexWriter many(NameIndexWriter::kCities);
  // One name with 3000 entries makes a single leaf, which cannot be divided among sub-blocks, so
  // the failure is expected in Build() and not in Add().
  for (int i = 0; i < 3000; ++i) many.Add("SAME", {.value = static_cast<std::uint32_t>(i)});
  EXPECT_FALSE(many.Build(block, subBlocks));
  EXPECT_FALSE(many.Error().empty());
}

TEST(NameIndexRecordTest, DamagedRecordsAreAbsent) {
  const WrittenIndex good = Write(NameIndexWriter::kStreets, {{"AB", {{.value = 1}, {.number = 20, .value = 2}}}});
  const NameIndexBlock block(good.block.data(), static_cast<std::uint32_t>(good.block.size()));
  const NameIndexArea area = block.GetNodeArea();
  std::vector<CharRecordEntry> chars;
  std::vector<LeafEntry> leaf;
  ListRecord list;

  // Records read from areas cut short.
  for (std::uint32_t size = 0; size < area.size; ++size) {
    const NameIndexArea cut{area.data, size};
    // The result is not asserted, since a cut may still leave whole records readable; what counts
    // is that the entries handed out point inside the cut.
    NameIndexRecord::ReadChars(cut, 0, chars);
    for (const CharRecordEntry& e : chars) EXPECT_LT(e.child, size);
    NameIndexRecordNames names;
    good.Collect(cut, 0, "", names);  // ends without reading past the cut
  }
  // A child offset beyond the area, a chain of entries running off its end, a leaf entry that
  // leaves it, a kind that does not exist.
  const Bytes farChild = {0x02 | 0xF0 | 0x08, 0xFF, 'A'};
  EXPECT_FALSE(NameIndexRecord::ReadChars({farChild.data(), 3}, 0, chars));
  const Bytes openChain = {0x06, 0x00, 'A', 0x06, 0x00, 'B'};
  EXPECT_FALSE(NameIndexRecord::ReadChars({openChain.data(), 6}, 0, chars));
  const Bytes longLeaf = {0x0C, 0x01, 2, 3, 4, 5};  // wide first entry with another following
  EXPECT_FALSE(NameIndexRecord::ReadLeaf(1, {longLeaf.data(), 6}, 0, leaf));
  const Bytes singleCut = {0x04, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_FALSE(NameIndexRecord::ReadLeaf(2, {singleCut.data(), 12}, 0, leaf));
  EXPECT_FALSE(NameIndexRecord::ReadLeaf(0, {singleCut.data(), 12}, 0, leaf));  // no single form in kind 0
  const Bytes kind3 = {0x03};
  EXPECT_EQ(NameIndexRecord::KindAt({kind3.data(), 1}, 0), NameIndexRecord::kAbsent);
  EXPECT_FALSE(NameIndexRecord::ReadList({kind3.data(), 1}, 0, list));
  // Offset 1 equals the area's size and is the first offset outside it.
  EXPECT_EQ(NameIndexRecord::KindAt({kind3.data(), 1}, 1), NameIndexRecord::kAbsent);

  // Block headers: a sub-block count beyond the block, sub-block bounds that run backwards or
  // exceed a sub-block's size, a number beyond the table.
  const Bytes tooMany = {0xFF, 0x00, 0, 0, 0, 0, 0x02, 0, 0};
  EXPECT_FALSE(NameIndexBlock(tooMany.data(), static_cast<std::uint32_t>(tooMany.size())).IsValid());
  const Bytes backwards = {2, 0, 0, 0, 0, 0, 10, 0, 0, 0, 5, 0, 0, 0, 0x02, 0, 'A'};
  const NameIndexBlock b(backwards.data(), static_cast<std::uint32_t>(backwards.size()));
  // A block can be valid and still have bad bounds, which are judged one sub-block at a time.
  // Sub-block 0 ends at 10 and stays readable, sub-block 1 would run from 10 back to 5, and number
  // 2 is past a table of two.
  ASSERT_TRUE(b.IsValid());
  std::uint32_t begin = 0, end = 0;
  EXPECT_TRUE(b.GetSubBlock(0, begin, end));
  EXPECT_EQ(end, 10u);
  EXPECT_FALSE(b.GetSubBlock(1, begin, end));
  EXPECT_FALSE(b.GetSubBlock(2, begin, end));
  const Bytes huge = {1, 0, 0, 0, 0, 0, 0x01, 0x40, 0, 0, 0x02, 0, 'A'};
  EXPECT_FALSE(NameIndexBlock(huge.data(), static_cast<std::uint32_t>(huge.size())).GetSubBlock(0, begin, end));
  // A block without data and one shorter than its header are both refused.
  EXPECT_FALSE(NameIndexBlock(nullptr, 0).IsValid());
  EXPECT_FALSE(NameIndexBlock(backwards.data(), 2).IsValid());
}

}  // namespace
