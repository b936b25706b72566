// The location cursor over records read from writer-made location tables: one location's records,
// from one table or from two map files, joined into chains and flattened into link lists.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/tests/support/TmcTableMap.h"
#include "traffic/tmc/LocationCursor.h"
#include "traffic/tmc/LocationRecordRef.h"

namespace {

using tmctable::RoadBlock;
using tmctable::WrittenTable;

// A link on a road block of the level, named by its element.
TmcLinkSpec L(std::uint32_t level, std::uint8_t element, bool point = false) {
  return TmcLinkSpec{RoadBlock(level, 300 + level), element, true, point};
}

// The d-list as "element[*]" (a star for a flagged link), primary links before the bar.
std::string List(const LocationCursor& cursor, int d) {
  std::ostringstream out;
  for (std::uint32_t i = 0; i < cursor.LinkCount(d); ++i) {
    std::uint32_t link = 0;
    cursor.LinkAt(d, i, link);
    if (i == static_cast<std::uint32_t>(cursor.PrimaryCount(d))) out << "| ";
    out << (link & 0xFF) << ' ';
  }
  if (cursor.LinkCount(d) == static_cast<std::size_t>(cursor.PrimaryCount(d))) out << '|';
  return out.str();
}

TmcLocationSpec Location(std::uint16_t code, std::vector<TmcLinkSpec> one, std::uint8_t p1,
                         std::vector<TmcLinkSpec> zero = {}, std::uint8_t p0 = 0) {
  TmcLocationSpec loc;
  loc.code = code;
  loc.links[1] = std::move(one);
  loc.links[0] = std::move(zero);
  loc.primary[1] = p1;
  loc.primary[0] = p0;
  return loc;
}

class Records {
 public:
  // One record per location of the table, in the table's order.
  explicit Records(const WrittenTable& table) {
    for (const TmcTableParts::Placed& p : table.parts.placed) {
      auto record = std::make_unique<LocationRecordRef>();
      record->code = p.code;
      record->location = table.View(p.code);
      records.push_back(std::move(record));
    }
  }
  std::vector<std::unique_ptr<LocationRecordRef>> records;
};

TEST(LocationCursorTest, ASingleRecord) {
  TmcTableSpec spec;
  spec.locations = {Location(5, {L(2, 1, true), L(2, 2), L(2, 3), L(2, 4)}, 2, {L(2, 9), L(2, 8)}, 1)};
  const WrittenTable table(spec);
  ASSERT_TRUE(table.ok);
  Records r(table);
  LocationCursor cursor;
  EXPECT_FALSE(cursor.AssembleChains());
  cursor.AddRecord(nullptr);
  cursor.AddRecord(r.records[0].get());
  EXPECT_EQ(cursor.CurrentRecord(), r.records[0].get());
  ASSERT_TRUE(cursor.AssembleChains());
  // Own links in reverse entry order, then the others in reverse entry order.
  EXPECT_EQ(List(cursor, 1), "2 1 | 4 3 ");
  EXPECT_EQ(List(cursor, 0), "9 | 8 ");
  std::uint32_t link = 0;
  ASSERT_TRUE(cursor.FirstLink(1, link));
  EXPECT_EQ(link & 0xFF, 2u);
  ASSERT_TRUE(cursor.LastPrimaryLink(1, link));
  EXPECT_EQ(link & 0xFF, 1u);
  ASSERT_TRUE(cursor.FirstUnflaggedLink(1, link));
  EXPECT_EQ(link & 0xFF, 2u);
  EXPECT_FALSE(cursor.LinkAt(1, 4, link));
  EXPECT_TRUE(cursor.LinkAt(1, 256 + 3, link)) << "the index counts as 8 bits";
  EXPECT_EQ(link & 0xFF, 3u);
  EXPECT_EQ(link & TmcLocationView::kLinkDirectionBit, 0u) << "along the drawing order: bit 27 clear";

  TrafficMessageDetail detail;
  EXPECT_TRUE(cursor.AddFlaggedLinks(1, detail));
  ASSERT_EQ(detail.links.GetSize(), 1);
  EXPECT_EQ(detail.links[0] & 0xFF, 1u);
  EXPECT_TRUE(cursor.AddAllLinks(0, detail));
  EXPECT_EQ(detail.links.GetSize(), 3);
  std::int32_t block = 0;
  EXPECT_TRUE(detail.blocks.Lookup(static_cast<std::int32_t>(RoadBlock(2, 302)), block));
  EXPECT_EQ(block, static_cast<std::int32_t>(RoadBlock(2, 302)));

  LocationCursor copy;
  copy.CopyFrom(cursor);
  EXPECT_EQ(List(copy, 1), List(cursor, 1));
  cursor.Reset();
  EXPECT_EQ(cursor.CurrentRecord(), nullptr);
  EXPECT_EQ(cursor.LinkCount(1), 0u);
  EXPECT_FALSE(cursor.FirstUnflaggedLink(1, link));
}

// Level-7 links at the record's ends order the chain: entry 0 alone (type 0), both ends (2), the
// last own entry alone (1), neither (3); a record without own links in a direction stays out.
TEST(LocationCursorTest, RecordTypesFollowEachOtherInTheirOrder) {
  TmcTableSpec spec;
  spec.locations = {
      Location(1, {L(2, 10), L(2, 11)}, 2),         // neither end on level 7
      Location(2, {L(2, 20), L(7, 21)}, 2),         // the last own entry
      Location(3, {L(7, 30), L(7, 31)}, 2),         // both
      Location(4, {L(7, 40), L(2, 41)}, 2),         // entry 0
      Location(6, {L(2, 60)}, 0, {L(2, 61)}, 1),    // no own links in direction 1
  };
  const WrittenTable table(spec);
  ASSERT_TRUE(table.ok);
  Records r(table);
  LocationCursor cursor;
  for (auto& record : r.records) cursor.AddRecord(record.get());
  ASSERT_TRUE(cursor.AssembleChains());
  EXPECT_EQ(cursor.ChainOrder(1), (std::vector<std::size_t>{3, 2, 1, 0}));
  EXPECT_EQ(List(cursor, 1), "41 40 31 30 21 20 11 10 |");
  EXPECT_EQ(cursor.ChainOrder(0), (std::vector<std::size_t>{4}));
  EXPECT_EQ(List(cursor, 0), "61 |");
}

// One location in two map files: each file's record holds the link at their border, so the
// record whose last own link is the other's first follows it, in whichever order they came.
TEST(LocationCursorTest, RecordsOfTwoFilesAreJoined) {
  TmcTableSpec west;
  TmcTableSpec east;
  west.locations = {Location(9, {L(2, 1), L(2, 2), L(2, 7)}, 2)};
  east.locations = {Location(9, {L(3, 5), L(2, 1), L(3, 8)}, 2)};
  west.locations[0].inOtherFiles = east.locations[0].inOtherFiles = true;
  const WrittenTable first(west);
  const WrittenTable second(east);
  ASSERT_TRUE(first.ok && second.ok);
  Records a(first);
  Records b(second);
  for (const bool eastFirst : {false, true}) {
    SCOPED_TRACE(eastFirst);
    LocationCursor cursor;
    cursor.AddRecord(eastFirst ? b.records[0].get() : a.records[0].get());
    cursor.AddRecord(eastFirst ? a.records[0].get() : b.records[0].get());
    ASSERT_TRUE(cursor.AssembleChains());
    EXPECT_EQ(List(cursor, 1), "2 1 1 5 | 7 8 ");
    EXPECT_EQ(cursor.LinkCount(0), 0u);
  }
}

TEST(LocationCursorTest, ReleaseBlocksGivesBackEveryHeldBlockOnce) {
  tmctable::TableMap map({tmctable::Road(3)});
  ASSERT_TRUE(map.written);
  map.Open();
  const tmctable::Descriptor d = *map.Find(63);
  const BlockKey key = *map.LocationBlock(d, 0);
  LocationRecordRef own;
  LocationRecordRef shared;
  const std::uint8_t* data = nullptr;
  BlockHandle handle = 0;
  ASSERT_EQ(map.stack->cache.GetBlock(key, &data, &handle, 0, nullptr, {}), 0);
  const std::uint32_t size = map.stack->cache.GetDataSize(data);
  ASSERT_TRUE(own.location.Open(data, size, 0));
  ASSERT_TRUE(shared.location.Open(data, size, 1));
  own.key = shared.key = key;
  shared.shared = 1;
  LocationCursor cursor;
  cursor.AddRecord(&own);
  cursor.AddRecord(&shared);
  EXPECT_EQ(map.stack->cache.GetReferenceCount(key), 1);
  cursor.ReleaseBlocks(&map.stack->cache);
  EXPECT_EQ(map.stack->cache.GetReferenceCount(key), 0);
  EXPECT_FALSE(own.HoldsBlock());
  EXPECT_TRUE(shared.HoldsBlock());
  cursor.ReleaseBlocks(&map.stack->cache);  // nothing more to give back
  EXPECT_EQ(map.stack->cache.GetReferenceCount(key), 0);
}

}  // namespace
