// The index trees of two map region files written by the map file writer, searched through the
// real block cache: area searches, nearest searches, enumeration, the object B-tree, the POI and
// overview cursors and block sets, with pages that arrive at once or later from the host; and
// damaged index pages that must end a search without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/map/BlockCache.h"
#include "engine/map/BlockIndexSearch.h"
#include "engine/map/BlockSetLoader.h"
#include "engine/map/IndexRectCursor.h"
#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MapNameRecord.h"
#include "engine/map/ObjectIndexLookup.h"
#include "engine/map/PoiRecordReader.h"
#include "support/MapTestHost.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/PoiBlockWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The level with the full grid. A block id carries its level above the lowest 21 bits, so ids of
// this level have the form (2 << 21) | number.
constexpr std::uint32_t kLevel = 2;
constexpr std::uint32_t kCell = 1000;
constexpr std::uint32_t kLargest = 2048;  // the largest attribute part size both files declare

// One block of the grid: a road across its cell, named after the cell.
MapBlockParts CellBlock(int col, int row) {
  MapBlockWriter w;
  const int x = col * static_cast<int>(kCell), y = row * static_cast<int>(kCell);
  // The road runs through the middle of the cell and keeps 100 units away from its sides. For cell
  // 1/1 the nodes are (1100, 1500) and (1900, 1500), which the decoding test expects back.
  const int a = w.AddNode(x + 100, y + 500);
  const int b = w.AddNode(x + 900, y + 500);
  w.AddRoad(a, b, {.kind = 2, .name = "Cell " + std::to_string(col) + "/" + std::to_string(row)});
  w.SetNameCategory(2);
  MapBlockParts parts;
  // EXPECT is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_TRUE(w.Build(parts)) << w.Error();
  // The index gets the whole cell and not just the extent of the road. Edges are inclusive: cell
  // 1/1 covers 1000 to 1999 both ways, so neighbouring cells never share a coordinate and a search
  // inside one cell finds one block.
  parts.bounds = IntRect(x, y + static_cast<int>(kCell) - 1, x + static_cast<int>(kCell) - 1, y);
  return parts;
}

// Two files over a grid of 4 x 3 cells on level 2 (and a row of cells on level 0):
//
//   row 2   [A][A][B][B]       A: file 0 (ids from 100), B: file 1 (ids from 5000)
//   row 1   [A][A][B][B]       S: one border block that both files hold under the same id
//   row 0   [A][A][B][B]
//   col      0  1  2  3  4 (S, file 0 and file 1)
//
// Index pages hold at most 3 entries, so every tree has several levels and pages.
class MapIndexSearchTest : public testing::Test {
 protected:
  // Builds both files, records what each block should be found as, then opens the set and starts
  // the cache. The maps ids and blocks are the expected answers that the tests compare with.
  void SetUp() override {
    MapFileWriter files[2];
    for (int f = 0; f < 2; ++f) {
      MapFileWriter& w = files[f];
      w.SetRegion(3, 0);
      w.AddCountry(49);
      // Seven level-2 blocks per file at three to a page need at least three leaves, and so an
      // inner page above them.
      w.SetIndexPageCapacity(3);
      w.SetBlockIdBase(f == 0 ? 100 : 5000);
      w.SetLargestBlockSize(kLargest);
      w.SetLevelCount(3);
      // Only file 1 stores its POI blocks compressed, so the cursor test sees both forms.
      w.SetCompressedKinds(false, f == 1);
      for (int col = 2 * f; col < 2 * f + 2; ++col) {
        for (int row = 0; row < 3; ++row) {
          // The three flags vary independently over the grid: cell 1/1 has all parts compressed,
          // cell 0/1 only its attributes, cell 3/2 none. A mix-up of the flags of two parts then
          // shows in some cell.
          MapBlockOptions options;
          options.compressGeometry = (col + row) % 2 == 0;
          options.compressAttributes = row == 1;
          options.compressNames = col == 1;
          const std::uint32_t id = w.AddMapBlock(kLevel, CellBlock(col, row), options);
          ASSERT_NE(id, MapFileWriter::kNoBlockId);
          ids[id] = {f, col, row};
        }
        // A block on another level at row 5, which lies inside the large search rectangles. It
        // would turn up in the results if a search ignored the level.
        const std::uint32_t low = w.AddMapBlock(0, CellBlock(col, 5));
        ids[low] = {f, col, 5};
      }
      // The shared border block.
      ASSERT_NE(w.AddMapBlockWithId(kShared, CellBlock(4, 0)), MapFileWriter::kNoBlockId);
      // The range applies to the number without the level bits. The gap between 200 and 4000 lets
      // a test ask for a number that neither file covers. The shared block's number 150 lies in
      // the range of file 0 only.
      w.SetIdRange(f == 0 ? 100 : 4000, f == 0 ? 200 : 6000);
      // POIs and overview blocks.
      PoiBlockWriter poi(f * 2000, 0, 1);
      // The POIs stand at (300, 400) and (2300, 400), one in the area of each file.
      poi.Add({.category = static_cast<std::uint16_t>(10 + f), .x = f * 2000 + 300, .y = 400, .name = "Poi " + std::to_string(f)});
      Bytes poiBlock;
      IntRect poiBounds;
      ASSERT_TRUE(poi.Build(poiBlock, poiBounds)) << poi.Error();
      ASSERT_TRUE(w.AddPoiBlock(poiBlock, poiBounds));
      // The overview blocks sit on level 1, 40 bytes each, and split the x axis at 2000: file 0
      // covers 0 to 1999, file 1 covers 2000 to 3999.
      ASSERT_TRUE(w.AddOverviewBlock(1, Bytes(40, static_cast<std::uint8_t>(f + 1)), IntRect(f * 2000, 3000, f * 2000 + 1999, 0)));
      // Taken after the shared block was added as the last map block, so back() is that block. The
      // object index test relies on this.
      blocks[f] = w.Blocks();
    }
    // Searches are expected to report the shared block from file 0, the first of the two.
    ids[kShared] = {0, 4, 0};
    for (int f = 0; f < 2; ++f) h.files.AddFile(files[f].Build());
    h.Open();
    ASSERT_TRUE(h.set.GetInfo()->IsUsable());
    ASSERT_EQ(h.set.GetInfo()->largestBlockSize, kLargest);
    budget.SetBudget(4000000);
    Cache().Init();
  }

  // Finishes background reads until none is left.
  void Drive() {
    // A finished read can make a search ask for its next page, so one pass is not enough. The
    // guard ends the loop if reads keep coming, so that a faulty walk fails a test instead of
    // hanging it.
    for (int guard = 0; guard < 1000 && h.files.PendingReads() > 0; ++guard) {
      for (std::uint32_t f = 0; f < 2; ++f) h.files.CompleteRead(f);
    }
  }

  struct Cell {
    int file, col, row;
  };
  // Number 150 on level 2, that is 4194304 + 150 = 4194454.
  static constexpr std::uint32_t kShared = (kLevel << 21) | 150;
  std::map<std::uint32_t, Cell> ids;
  std::vector<MapFileWriter::IndexedBlock> blocks[2];
  // From here on the order of the members matters: each takes pointers to those above it, and
  // destruction runs the other way, so the cache goes before the reader, budget, locks and files
  // it uses.
  MapSetHarness h;
  TestMemoryPool pool{64u * 1024 * 1024};
  TestLock budgetLock, mainLock, releaseLock;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&h.set};
  // A cache without any page in it, so that every page is read again (and, with background reads,
  // arrives later).
  void FreshCache() {
    // The old cache is destroyed before the budget it works with is cleared. Searches bound to the
    // old cache hold a dangling pointer afterwards and have to be bound again or dropped.
    cache_.reset();
    budget.Clear();
    cache_ = std::make_unique<BlockCache>(&reader, &budget, &mainLock, &releaseLock);
    cache_->Init();
  }
  BlockCache& Cache() { return *cache_; }
  std::unique_ptr<BlockCache> cache_ = std::make_unique<BlockCache>(&reader, &budget, &mainLock, &releaseLock);
};

// Duplicates disappear in the set, so tests also compare the number of references found with the
// size of the set.
std::set<std::uint32_t> IdsOf(const BlockRefArray& refs) {
  std::set<std::uint32_t> out;
  for (const BlockRef& r : refs) out.insert(r.blockId);
  return out;
}

TEST_F(MapIndexSearchTest, AreaSearchesReturnEachBlockOnceAcrossBothFiles) {
  struct Case {
    const char* what;
    IntRect rect;
    bool background;
  };
  // The third rectangle spans x 1500 to 2500 and y 1200 to 1500. It touches cells 1/1 and 2/1
  // only, one from each file, so the search has to carry on from the first file into the second.
  const Case cases[] = {
      {"everything, cached reads", IntRect(-10, 10000, 10000, -10), false},
      {"everything, background reads", IntRect(-10, 10000, 10000, -10), true},
      {"the middle column pair", IntRect(1500, 1500, 2500, 1200), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without an empty cache the later cases would find their pages at once and never have to
    // wait.
    FreshCache();
    h.files.SetBackgroundReads(c.background);
    BlockIndexSearch search(&Cache(), h.set.GetInfo());
    BlockRefArray found;
    RecordingWaiter listener;
    // The start answers 1 when it has to wait for a page and 0 when it finished within the call.
    // The listener is called once in the first case and not at all in the second, so a caller must
    // handle both.
    const int started = search.StartInRect(kLevel, c.rect, &found, 7, &listener);
    Drive();
    EXPECT_EQ(started, c.background ? 1 : 0);
    ASSERT_EQ(listener.calls.size(), c.background ? 1u : 0u);
    if (c.background) {
      EXPECT_EQ(listener.calls[0].userValue, 7u);
    }
    std::set<std::uint32_t> expected;
    // The expected blocks are worked out from the grid alone, without the index: same level, and
    // cell bounds that meet the rectangle.
    for (const auto& [id, cell] : ids) {
      const IntRect bounds(cell.col * 1000, cell.row * 1000 + 999, cell.col * 1000 + 999, cell.row * 1000);
      if (MapBlockId::Level(id) == kLevel && bounds.Intersects(c.rect)) expected.insert(id);
    }
    EXPECT_EQ(IdsOf(found), expected);
    EXPECT_EQ(found.size(), expected.size()) << "no block twice, the shared one included";
    for (const BlockRef& r : found) {
      EXPECT_EQ(MapBlockId::Level(r.blockId), kLevel);
      // The key of the attribute part asks for the largest size the files declare and not for the
      // part's own size.
      EXPECT_EQ(r.attributeKey.storedSize, kLargest);
      EXPECT_EQ(r.geometryKey.fileIndex, r.blockId == kShared ? 0u : static_cast<std::uint32_t>(ids[r.blockId].file));
    }
  }
  // No page stays held.
  for (std::uint32_t f = 0; f < 2; ++f) {
    const MapIndexDirectory* dir = h.set.GetInfo()->GetEntries().GetAt(f)->GetDirectory();
    // A walk holds the pages on its way down. A count above 0 on the root would mean that the
    // search ended without giving one back.
    EXPECT_EQ(Cache().GetReferenceCount(BlockKey(f, dir->Word(IndexDirectoryWord::BlockRoot(kLevel)), kIndexPageSize)), 0);
  }
}

TEST_F(MapIndexSearchTest, NearestSearchesAnswerInOrderOfDistance) {
  struct Case {
    MapPoint point;
    std::uint32_t capacity;
  };
  // The first point lies in cell 1/1, so the squared distances are 0, then 250 * 250 = 62500 to
  // cell 1/2, 251 * 251 = 63001 to cell 0/1, and 125501 to cell 0/2. The last case asks for 20
  // blocks where only 13 exist.
  const Case cases[] = {{{1250, 1750}, 4}, {{3900, 2900}, 3}, {{-500, -700}, 1}, {{2600, 1400}, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point << " capacity " << c.capacity);
    for (bool background : {false, true}) {
      h.files.SetBackgroundReads(background);
      BlockIndexSearch search(&Cache(), h.set.GetInfo());
      std::vector<BlockRef> out(c.capacity);
      // Starts with a wrong value, so the test notices if the search does not write the count.
      std::uint32_t count = 99;
      RecordingWaiter listener;
      search.StartNearest(kLevel, c.point, out.data(), c.capacity, &count, 3, &listener);
      Drive();
      // The answer by brute force: every level-2 block by distance, the shared one once.
      std::vector<std::pair<std::uint64_t, std::uint32_t>> all;
      for (const auto& [id, cell] : ids) {
        if (MapBlockId::Level(id) != kLevel) continue;
        const IntRect bounds(cell.col * 1000, cell.row * 1000 + 999, cell.col * 1000 + 999, cell.row * 1000);
        all.emplace_back(bounds.SquaredDistanceTo(c.point.x, c.point.y), id);
      }
      std::sort(all.begin(), all.end());
      const std::uint32_t expectedCount = std::min<std::uint32_t>(c.capacity, static_cast<std::uint32_t>(all.size()));
      ASSERT_EQ(count, expectedCount) << "background " << background;
      std::uint64_t previous = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t d = out[i].bounds.SquaredDistanceTo(c.point.x, c.point.y);
        EXPECT_GE(d, previous);
        // Distances are compared and not ids, because equal distances may come in either order.
        // From (3900, 2900), cells 2/2 and 3/1 are both 901 away.
        EXPECT_EQ(d, all[i].first) << i;
        previous = d;
      }
      // The border block is in both trees at the same distance, so a missed duplicate would pass
      // the distance order and be caught only here.
      std::set<std::uint32_t> unique;
      for (std::uint32_t i = 0; i < count; ++i) unique.insert(out[i].blockId);
      EXPECT_EQ(unique.size(), count);
    }
  }
}

TEST_F(MapIndexSearchTest, EnumerationFollowsTheLeafChains) {
  h.files.SetBackgroundReads(true);
  BlockIndexSearch search(&Cache(), h.set.GetInfo());
  std::vector<BlockRef> out(100);
  std::uint32_t count = 0;
  RecordingWaiter listener;
  EXPECT_EQ(search.StartEnumerate(kLevel, out.data(), 100, &count, 0, &listener), 1);
  Drive();
  // Unlike the area search, enumeration does not merge the two files, so the shared block comes
  // twice: 7 + 7 = 14.
  EXPECT_EQ(count, 14u) << "six blocks per file and the shared block in each";
  EXPECT_EQ(listener.calls.size(), 1u);
  FreshCache();
  // FreshCache destroyed the cache this search pointed to, so it has to be bound to the new one
  // before its next start.
  search.Bind(&Cache(), h.set.GetInfo());
  // The array limit ends the walk after five blocks, in the middle of the first file's chain.
  EXPECT_EQ(search.StartEnumerate(kLevel, out.data(), 5, &count, 0, &listener), 1);
  Drive();
  EXPECT_EQ(count, 5u);
  // No tree on that level means no page to read: the start finishes at once and sets the count
  // back to 0.
  EXPECT_EQ(search.StartEnumerate(6, out.data(), 100, &count, 0, &listener), 0) << "a level without blocks";
  EXPECT_EQ(count, 0u);
}

TEST_F(MapIndexSearchTest, ObjectIndexFindsEveryBlockAcrossPagesArrivingLater) {
  h.files.SetBackgroundReads(true);
  for (int f = 0; f < 2; ++f) {
    for (const MapFileWriter::IndexedBlock& b : blocks[f]) {
      SCOPED_TRACE(testing::Message() << "file " << f << " id 0x" << std::hex << b.id);
      // Each lookup starts without cached pages, so that it has to wait and its page count covers
      // the whole way down.
      FreshCache();
      ObjectIndexLookup lookup(&Cache(), h.set.GetInfo());
      ObjectLocator locator;
      std::uint8_t found = 9;
      RecordingWaiter listener;
      EXPECT_EQ(lookup.Start(b.id, &locator, &found, 5, &listener), 1);
      // The start clears the result before any page has arrived, so a caller that looks too early
      // sees "not found" and not an old value.
      EXPECT_EQ(found, 0);
      Drive();
      ASSERT_EQ(listener.calls.size(), 1u);
      EXPECT_GE(lookup.GetPagesRequested(), 2u) << "an inner page and a leaf at least";
      ASSERT_EQ(found, 1);
      // The shared block is found in the first file that holds it.
      const std::uint32_t file = b.id == kShared ? 0u : static_cast<std::uint32_t>(f);
      // When the loop reaches the shared block of file 1, the offsets to expect are still those of
      // the copy in file 0.
      const MapFileWriter::IndexedBlock& expected = b.id == kShared ? blocks[0].back() : b;
      EXPECT_EQ(locator.id, b.id);
      // Part A is the attributes, part B the geometry and part C the names. Only the attribute key
      // uses the declared largest size; the others carry their stored size.
      EXPECT_EQ(locator.partA, BlockKey(file, expected.attributes.offset, kLargest, expected.attributes.compressed));
      EXPECT_EQ(locator.partA.compressed, expected.attributes.compressed);
      EXPECT_EQ(locator.partB, expected.geometry.Key(file));
      EXPECT_EQ(locator.partC, expected.names.Key(file));
      EXPECT_EQ(locator.partC.compressed, expected.names.compressed);
    }
  }
  // Ids that no file holds: outside every id range the lookup ends at once.
  h.files.SetBackgroundReads(false);
  // Reads now finish within the call, so the lookups below can do without a listener.
  ObjectIndexLookup lookup(&Cache(), h.set.GetInfo());
  ObjectLocator locator;
  std::uint8_t found = 9;
  // Number 3000 lies between the ranges 100 to 200 and 4000 to 6000, so no file is searched and no
  // page is requested.
  EXPECT_EQ(lookup.Start((kLevel << 21) | 3000, &locator, &found, 0, nullptr), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(lookup.GetPagesRequested(), 0u);
  // Number 5999 passes the range check of file 1, so the tree is walked down to a leaf before the
  // answer is no.
  EXPECT_EQ(lookup.Start((kLevel << 21) | 5999, &locator, &found, 0, nullptr), 0) << "in range, not in the tree";
  EXPECT_EQ(found, 0);
  EXPECT_GT(lookup.GetPagesRequested(), 0u);
}

TEST_F(MapIndexSearchTest, BlocksFoundLoadAsSetsAndDecodeBack) {
  BlockIndexSearch search(&Cache(), h.set.GetInfo());
  BlockRefArray found;
  // The rectangle lies well inside cell 1/1, whose three parts are all stored compressed.
  ASSERT_EQ(search.StartInRect(kLevel, IntRect(1100, 1900, 1200, 1100), &found, 0, nullptr), 0);
  ASSERT_EQ(found.size(), 1u);  // cell 1/1: compressed attributes and names
  ObjectIndexLookup lookup(&Cache(), h.set.GetInfo());
  ObjectLocator locator;
  std::uint8_t present = 0;
  // The area search gives keys for geometry and attributes only. The key of the names has to come
  // from the object index.
  ASSERT_EQ(lookup.Start(found[0].blockId, &locator, &present, 0, nullptr), 0);
  ASSERT_EQ(present, 1);
  EXPECT_EQ(locator.partA, found[0].attributeKey);
  EXPECT_EQ(locator.partB, found[0].geometryKey);

  // Switched on only now: the searches above ran without waiting, while the three blocks
  // themselves are not cached yet and have to arrive later.
  h.files.SetBackgroundReads(true);
  TestLock loaderLock;
  BlockSetLoader loader(&Cache(), &loaderLock);
  BlockLoadEntry entries[3] = {BlockLoadEntry(found[0].geometryKey), BlockLoadEntry(found[0].attributeKey),
                               BlockLoadEntry(locator.partC)};
  RecordingWaiter listener;
  ASSERT_EQ(loader.Load(entries, 3, 44, &listener, 0), 1);
  Drive();
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].userValue, 44u);
  EXPECT_EQ(listener.calls[0].result, std::uintptr_t{kMapDataReady});
  for (const BlockLoadEntry& e : entries) ASSERT_NE(e.data, nullptr) << e;

  const MapBlock block(entries[0].data, Cache().GetDataSize(entries[0].data));
  const MapAttributePart attrs(entries[1].data, Cache().GetDataSize(entries[1].data));
  ASSERT_TRUE(block.IsValid());
  ASSERT_TRUE(attrs.IsValid());
  // The key asked for up to 2048 bytes. The cache has to report the real length of the part,
  // because the decoders take their bounds from it.
  EXPECT_EQ(Cache().GetDataSize(entries[1].data), attrs.Size());
  std::vector<MapPoint> points;
  const auto entry = attrs.GetEntry(0);
  ASSERT_TRUE(entry.has_value());
  // The attribute entry names the range of nodes on the polyline, so geometry and attributes have
  // to belong to the same block for the points to come out right.
  ASSERT_TRUE(block.GetPolylinePoints(block.GetElementView(0).GetPolyline(0), entry->firstNode, entry->lastNode, points));
  EXPECT_EQ(points, (std::vector<MapPoint>{{1100, 1500}, {1900, 1500}}));
  MapNameRecord name;
  ASSERT_EQ(name.InitFromElement(entries[2].data, Cache().GetDataSize(entries[2].data), 0), 1);
  EXPECT_STREQ(name.GetPrimaryName(nullptr), "Cell 1/1");

  // A second load of the same set is served from the cache at once.
  BlockSetLoader again(&Cache(), &loaderLock);
  // The copies carry the same keys, so the second loader takes references of its own on the same
  // blocks.
  BlockLoadEntry copies[3] = {entries[0], entries[1], entries[2]};
  EXPECT_EQ(again.Load(copies, 3, 0, &listener, 0), 0);
  EXPECT_EQ(listener.calls.size(), 1u) << "no listener call for a set that was all there";
  // Both loaders have to release. The counts reach 0 only when each has given back its own
  // references.
  again.ReleaseAll();
  loader.ReleaseAll();
  for (const BlockLoadEntry& e : entries) EXPECT_EQ(Cache().GetReferenceCount(e.key), 0) << e;
}

TEST_F(MapIndexSearchTest, HalfLoadedSetsReleaseWhatArrivedAndWithdrawTheRest) {
  BlockIndexSearch search(&Cache(), h.set.GetInfo());
  BlockRefArray found;
  ASSERT_EQ(search.StartInRect(kLevel, IntRect(100, 900, 200, 100), &found, 0, nullptr), 0);
  ASSERT_EQ(found.size(), 1u);
  const std::uint8_t* held = nullptr;
  BlockHandle handle = 0;
  // The test holds its own reference to the geometry block, so the set finds one block present and
  // has to wait for the other.
  ASSERT_EQ(Cache().GetBlock(found[0].geometryKey, &held, &handle, 0, nullptr, BlockLoadTag{}), kMapDataReady);
  h.files.SetBackgroundReads(true);
  BlockSetLoader loader(&Cache(), nullptr);
  BlockLoadEntry entries[2] = {BlockLoadEntry(found[0].geometryKey), BlockLoadEntry(found[0].attributeKey)};
  RecordingWaiter listener;
  ASSERT_EQ(loader.Load(entries, 2, 0, &listener, 0), 1);
  EXPECT_EQ(loader.GetPresentCount(), 1u);
  // One reference belongs to the test and one to the loader.
  EXPECT_EQ(Cache().GetReferenceCount(entries[0].key), 2);
  // Called with one block present and one on its way: the first is released and the request for
  // the second is cancelled.
  loader.ReleaseOrCancel();
  EXPECT_EQ(Cache().GetReferenceCount(entries[0].key), 1) << "only the loader's reference went";
  EXPECT_EQ(Cache().GetReferenceCount(entries[1].key), 0) << "the pending block was withdrawn";
  // The host still finishes the read that was under way. Its arrival must not reach the listener
  // of a set that was given up.
  Drive();
  EXPECT_TRUE(listener.calls.empty());
  Cache().ReleaseByData(held);
}

TEST_F(MapIndexSearchTest, ASetWithABlockThatCannotBeReadStillEnds) {
  BlockIndexSearch search(&Cache(), h.set.GetInfo());
  BlockRefArray found;
  ASSERT_EQ(search.StartInRect(kLevel, IntRect(100, 900, 200, 100), &found, 0, nullptr), 0);
  ASSERT_EQ(found.size(), 1u);
  // The keys found stay usable because they name places in the file and not pages of the cache.
  // The search itself must not be used again.
  FreshCache();
  h.files.SetBackgroundReads(true);
  BlockSetLoader loader(&Cache(), nullptr);
  const std::uint32_t end = static_cast<std::uint32_t>(h.files.Bytes(0).size());
  // The key starts 10 bytes before the end of the file and asks for 100, so this read cannot
  // succeed.
  BlockLoadEntry entries[2] = {BlockLoadEntry(found[0].geometryKey), BlockLoadEntry(BlockKey(0, end - 10, 100))};
  RecordingWaiter listener;
  ASSERT_EQ(loader.Load(entries, 2, 9, &listener, 0), 1);
  Drive();
  ASSERT_EQ(listener.calls.size(), 1u) << "the listener hears of the set although one block failed";
  // One failed block decides the result of the whole set, so a caller has to look at each entry's
  // data to see which blocks it got.
  EXPECT_EQ(listener.calls[0].result, std::uintptr_t{kMapDataDamaged});
  EXPECT_NE(entries[0].data, nullptr);
  EXPECT_EQ(entries[1].data, nullptr);
  // Releasing has to cope with the entry whose data stayed null.
  loader.ReleaseAll();
  EXPECT_EQ(Cache().GetReferenceCount(entries[0].key), 0);
}

TEST_F(MapIndexSearchTest, NearestWithCapacityOneGivesTheSingleNearestBlock) {
  BlockIndexSearch search(&Cache(), h.set.GetInfo());
  BlockRef out[1];
  std::uint32_t count = 0;
  // The point lies on the inclusive top edge of cell 0/0, so its distance is 0, while cell 0/1
  // begins at y 1000 and is 1 away.
  ASSERT_EQ(search.StartNearest(kLevel, MapPoint(500, 999), out, 1, &count, 0, nullptr), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(out[0].bounds, IntRect(0, 999, 999, 0)) << "on the top edge of row 0, one unit from row 1";
}

TEST_F(MapIndexSearchTest, PoiAndOverviewCursorsGiveTheKeysOfTheirBlocks) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background);
    h.files.SetBackgroundReads(background);
    TestLock cursorLock;
    BlockRectCursor poi(&Cache(), h.set.GetInfo(), &cursorLock);
    BlockKeyArray keys;
    RecordingWaiter listener;
    // The rectangle covers both POIs. The keys are expected in the order of the files, since the
    // checks below use the file number as index.
    poi.Start(IntRect(0, 5000, 5000, 0), &keys, 1, &listener);
    Drive();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(keys[0].IsCompressed());
    EXPECT_TRUE(keys[1].IsCompressed()) << "file 1 stores its POI blocks compressed";
    for (std::uint32_t f = 0; f < 2; ++f) {
      const std::uint8_t* data = nullptr;
      BlockHandle handle = 0;
      int result = Cache().GetBlock(keys[f], &data, &handle, 0, &listener, BlockLoadTag{});
      // In the second round the block may still be cached from the first, so both a pending and a
      // ready answer are accepted. After a wait the result is asked for through the handle.
      if (result == kMapDataPending) {
        Drive();
        result = Cache().GetStatus(handle);
      }
      ASSERT_EQ(result, kMapDataReady);
      const PoiBlock block(data, Cache().GetDataSize(data));
      ASSERT_TRUE(block.IsValid());
      EXPECT_EQ(PoiBlockCategoryCode(block, 0), 10 + f);
      PoiRecordReader record;
      record.SetRecord(block.GetRecord(0), block);
      ASSERT_TRUE(record.Decode());
      EXPECT_STREQ(record.name, ("Poi " + std::to_string(f)).c_str());
      EXPECT_EQ(record.GetX(), static_cast<int>(f * 2000 + 300));
      Cache().ReleaseByData(data);
    }
    keys.clear();
    // The rectangle ends at x 2200 and y 450, while the POI of file 1 stands at (2300, 400).
    poi.Start(IntRect(2100, 500, 2200, 450), &keys, 1, &listener);
    Drive();
    EXPECT_TRUE(keys.empty()) << "the POI lies outside";

    OverviewIndexCursor overview(&Cache(), h.set.GetInfo(), &cursorLock);
    // The rectangle falls into the x range 2000 to 3999, so only the overview block of file 1 may
    // be reported.
    overview.Start(1, IntRect(2500, 100, 2600, 50), &keys, 1, &listener);
    Drive();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].fileIndex, 1u);
    EXPECT_EQ(keys[0].storedSize, 40u);
    keys.clear();
    EXPECT_EQ(overview.Start(0, IntRect(0, 5000, 5000, 0), &keys, 1, &listener), 0) << "no overview on level 0";
    EXPECT_TRUE(keys.empty());
  }
}

TEST_F(MapIndexSearchTest, CancelWithdrawsThePendingPageAndReleasesTheStack) {
  h.files.SetBackgroundReads(true);
  BlockIndexSearch search(&Cache(), h.set.GetInfo());
  BlockRefArray found;
  RecordingWaiter listener;
  ASSERT_EQ(search.StartInRect(kLevel, IntRect(-10, 10000, 10000, -10), &found, 0, &listener), 1);
  // At this point the walk holds the root and waits for a child, so Cancel has to do both: give
  // back the root and withdraw the request.
  h.files.CompleteRead(0);  // the root arrives, its first child is asked for
  search.Cancel();
  // Lets any read still at the host finish, to show that it no longer reaches the cancelled
  // search.
  Drive();
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_FALSE(search.IsRunning());
  const MapIndexDirectory* dir = h.set.GetInfo()->GetEntries().GetAt(0)->GetDirectory();
  EXPECT_EQ(Cache().GetReferenceCount(BlockKey(0, dir->Word(IndexDirectoryWord::BlockRoot(kLevel)), kIndexPageSize)), 0);
}

// The cache's main lock for the hand-over test: each time the searching thread leaves it while a
// read waits at the host, the host finishes that read on another thread before the searching
// thread goes on. So every page arrives right after GetBlock answered "pending", before the search
// has marked itself waiting.
class DeliverOnLeaveLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    // The lock can be taken again by the thread that holds it. The depth tells the outermost
    // Unlock from the inner ones.
    ++depth_;
    return 1;
  }
  int Unlock() override {
    // The depth is changed while the mutex is still held, because other threads use the same
    // counter.
    const bool left = --depth_ == 0;
    mutex_.unlock();
    // Called only after the mutex is free: the host thread needs this lock to deliver the page,
    // and the searching thread waits for it to end, so calling it earlier would deadlock. The
    // check of the thread keeps the host's own Unlock from starting another delivery.
    if (left && std::this_thread::get_id() == searcher && onLeave) onLeave();
    return 1;
  }
  std::thread::id searcher;
  std::function<void()> onLeave;

 private:
  std::recursive_mutex mutex_;
  int depth_ = 0;
};

TEST_F(MapIndexSearchTest, PageDeliveredBeforeTheSearchWaitsIsTakenUp) {
  h.files.SetBackgroundReads(true);
  FreshCache();
  DeliverOnLeaveLock handOverLock;
  // A cache of its own that uses the special lock as its main lock. It is declared after the lock
  // and so is destroyed before it.
  BlockCache cache(&reader, &budget, &handOverLock, &releaseLock);
  cache.Init();
  int early = 0;
  handOverLock.searcher = std::this_thread::get_id();
  handOverLock.onLeave = [&] {
    for (std::uint32_t f = 0; f < 2; ++f) {
      if (h.files.PendingReads() == 0) return;
      ++early;
      std::thread host([&] { h.files.CompleteRead(f); });
      // Joining makes the order certain: the page is in the cache before the searching thread
      // returns from Unlock.
      host.join();
    }
  };
  // Without a lock of their own: nothing else keeps the delivery away from the running walk.
  for (const MapFileWriter::IndexedBlock& b : blocks[1]) {
    SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << b.id);
    ObjectIndexLookup lookup(&cache, h.set.GetInfo());
    ObjectLocator locator;
    std::uint8_t found = 9;
    RecordingWaiter listener;
    // Every read is a background read, yet the answer is 0: the walk notices that its page has
    // already come and goes on. If it missed this, it would wait for a delivery that had already
    // happened and never finish.
    EXPECT_EQ(lookup.Start(b.id, &locator, &found, 5, &listener), 0) << "finished within the call";
    EXPECT_EQ(found, 1);
    EXPECT_EQ(locator.id, b.id);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(lookup.IsRunning());
  }
  BlockIndexSearch search(&cache, h.set.GetInfo());
  BlockRefArray found;
  // No listener is given, so a walk that stopped to wait would show as a return value of 1 and an
  // incomplete result.
  EXPECT_EQ(search.StartInRect(kLevel, IntRect(-10, 10000, 10000, -10), &found, 0, nullptr), 0);
  EXPECT_EQ(found.size(), 13u) << "every level-2 block of both files, the shared one once";
  // Proves that the hook really ran and the results above do not come from cached pages alone.
  EXPECT_GT(early, 0);
  // The cache is destroyed after the counter that the callback refers to, so an Unlock during its
  // destruction must not call it any more.
  handOverLock.onLeave = nullptr;
}

// ---- Damaged index pages

TEST(MapIndexDamageTest, DamagedPagesEndTheSearchWithoutACrash) {
  // One file whose level-2 tree has several pages; each case damages the bytes of one page.
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(49);
  // Two entries to a page spread the five blocks over at least three leaves with inner pages above
  // them, so there are child offsets and a leaf chain to damage.
  w.SetIndexPageCapacity(2);
  w.SetBlockIdBase(10);
  for (int col = 0; col < 5; ++col) w.AddMapBlock(kLevel, CellBlock(col, 0));
  const Bytes good = w.Build();
  const MapFileHeader header = MapFileHeader::Decode(good.data());
  MapIndexDirectory dir;
  // Roots and first leaves are found through the directory. The offsets in it count from the start
  // of the file, so they serve directly as indexes into the bytes.
  std::copy_n(good.begin() + header.directoryOffset, kMapIndexDirectorySize, dir.bytes.begin());
  const std::uint32_t root = dir.Word(IndexDirectoryWord::BlockRoot(kLevel));
  const std::uint32_t objectRoot = dir.Word(IndexDirectoryWord::kObjectRoot);
  const std::uint32_t firstLeaf = dir.Word(IndexDirectoryWord::BlockFirstLeaf(kLevel));
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // The offsets follow the page layouts. An inner page has its child count at byte 0 and the first
  // child's offset at byte 20, a leaf has the next leaf at byte 4 and its entry count at byte 8,
  // and an object page has its key count at byte 0 and the first child at byte 4. Directory words
  // are 4 bytes each. The pages that point to themselves check that a walk is bounded by something
  // other than the data.
  const Case cases[] = {
      {"inner child count beyond the page", [&](Bytes& b) { WriteU32Le(&b[root], 0x10000000); }},
      {"child offset beyond the file", [&](Bytes& b) { WriteU32Le(&b[root + 4 + 16], 0xFFFFFF00); }},
      {"child offset pointing at the root", [&](Bytes& b) { WriteU32Le(&b[root + 4 + 16], root); }},
      {"leaf entry count beyond the page", [&](Bytes& b) { WriteU32Le(&b[firstLeaf + 8], 9999); }},
      {"leaf chain looping back", [&](Bytes& b) { WriteU32Le(&b[firstLeaf + 4], firstLeaf); }},
      {"tree level count absurd", [&](Bytes& b) { WriteU32Le(&b[header.directoryOffset + 4 * IndexDirectoryWord::BlockLevels(kLevel)], 0xFFFFFFFF); }},
      {"root beyond the file", [&](Bytes& b) { WriteU32Le(&b[header.directoryOffset + 4 * IndexDirectoryWord::BlockRoot(kLevel)], 0x7FFFFFF0); }},
      {"object key count beyond the page", [&](Bytes& b) { WriteU32Le(&b[objectRoot], 0xFFFFFF); }},
      {"object child pointing at itself", [&](Bytes& b) { WriteU32Le(&b[objectRoot + 4], objectRoot); }},
      {"object levels absurd", [&](Bytes& b) { WriteU32Le(&b[header.directoryOffset], 1000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    c.damage(file);
    MapSetHarness h;
    h.files.AddFile(file);
    h.Open();
    // The damage lies in the pages or in directory words that opening does not check, so the file
    // opens normally and the searches are what meets it.
    ASSERT_TRUE(h.set.GetInfo()->IsUsable());
    TestMemoryPool pool{16u * 1024 * 1024};
    TestLock budgetLock, mainLock, releaseLock;
    MemoryBudgetCache budget{&pool, &budgetLock};
    MapFileReader reader{&h.set};
    // Each case has its own cache, so no page of an earlier case can stand in for a damaged one.
    BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
    budget.SetBudget(4000000);
    cache.Init();
    BlockIndexSearch search(&cache, h.set.GetInfo());
    BlockRefArray found;
    EXPECT_EQ(search.StartInRect(kLevel, IntRect(-10, 10000, 10000, -10), &found, 0, nullptr), 0);
    // Finding fewer blocks is accepted, since a damaged page may cost the part of the tree below
    // it. More than the five that exist would mean entries read from places that hold none, or
    // blocks reported twice.
    EXPECT_LE(found.size(), 5u);
    std::vector<BlockRef> out(10);
    std::uint32_t count = 0;
    EXPECT_EQ(search.StartNearest(kLevel, MapPoint(0, 0), out.data(), 10, &count, 0, nullptr), 0);
    EXPECT_LE(count, 5u);
    EXPECT_EQ(search.StartEnumerate(kLevel, out.data(), 10, &count, 0, nullptr), 0);
    // The limit is the size of the array and not 5, because a leaf chain that leads back to itself
    // can deliver the same blocks again until the array is full.
    EXPECT_LE(count, 10u);
    ObjectIndexLookup lookup(&cache, h.set.GetInfo());
    ObjectLocator locator;
    std::uint8_t present = 0;
    for (std::uint32_t id = 10; id < 15; ++id) {
      // Whether the block is found depends on the damage, so only the end of the lookup within the
      // call is required.
      EXPECT_EQ(lookup.Start((kLevel << 21) | id, &locator, &present, 0, nullptr), 0);
    }
  }
}

}  // namespace
