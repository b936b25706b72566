// The index trees and indexed blocks of the map file writer, checked on the bytes: page sizes,
// leaf chains, rectangles that cover their children, the object B-tree's key rule, the block id
// rules and the padding that lets every attribute part be read with the largest size.
#include <gtest/gtest.h>

#include <set>

#include "engine/map/BlockRef.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileHeader.h"
#include "engine/map/MapIndexPage.h"
#include "tools/mapwriter/IndexTreeWriter.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a block of one 10-unit road between two nodes. The check is EXPECT because a fatal ASSERT
// cannot be used in a function that returns a value.
MapBlockParts Road(int x) {
  MapBlockWriter w;
  w.AddRoad(w.AddNode(x, 0), w.AddNode(x + 10, 0), {});
  MapBlockParts parts;
  EXPECT_TRUE(w.Build(parts));
  return parts;
}

TEST(IndexTreeWriterTest, RectTreePagesChainTheirLeavesAndCoverTheirChildren) {
  std::vector<RectTreeEntry> entries;
  for (int i = 0; i < 7; ++i) {
    // The top is the larger y: entry 2 is (200, 52, 250, 2). The bytes repeat the rectangle at 0
    // and carry the id at 16, where the leaf walk below reads it.
    RectTreeEntry e{IntRect(100 * i, 50 + i, 100 * i + 50, i), Bytes(BlockIndexEntry::kSize, 0)};
    WriteRect(e.bytes.data(), e.bounds);
    WriteU32Le(e.bytes.data() + 16, static_cast<std::uint32_t>(i));
    entries.push_back(e);
  }
  const std::uint32_t base = 1000;
  Bytes pages = Bytes(kIndexPageSize, 0xEE);  // pages of another tree already laid out
  // With two entries to a page, seven entries fill leaves of 2, 2, 2 and 1. Layout offsets count
  // from base, the offset of the first byte of pages, so the filler page moves the first leaf one
  // page up.
  const IndexTreeLayout layout = IndexTreeWriter(2).WriteRectTree(RectTreeKind::kBlock, entries, base, pages);
  // 4 leaves, 2 inner pages, 1 root.
  EXPECT_EQ(pages.size(), 8u * kIndexPageSize);
  EXPECT_EQ(layout.levels, 3u);
  EXPECT_EQ(layout.firstLeaf, base + kIndexPageSize);
  EXPECT_EQ(layout.root, base + 7 * kIndexPageSize);
  EXPECT_EQ(layout.rootSize, kIndexPageSize);
  auto page = [&](std::uint32_t offset) { return pages.data() + (offset - base); };
  std::vector<std::uint32_t> ids;
  // The chain ends at a next offset of 0, which no page here can have because base is 1000. Leaf
  // entries follow a 12-byte head and take 32 bytes each.
  for (std::uint32_t leaf = layout.firstLeaf; leaf != 0; leaf = ReadU32Le(page(leaf) + RectLeafPage::kNextAt)) {
    const std::uint32_t n = RectLeafCount(page(leaf), kIndexPageSize, RectTreeKind::kBlock);
    for (std::uint32_t i = 0; i < n; ++i) ids.push_back(ReadU32Le(page(leaf) + 12 + 32 * i + 16));
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6}));
  const std::uint8_t* root = page(layout.root);
  ASSERT_EQ(RectInnerCount(root, kIndexPageSize), 2u);
  // Root entries take 20 bytes each after a 4-byte head. The first covers blocks 0 to 3, so its
  // top is their largest, 53, and its bottom their smallest, 0; the second covers blocks 4 to 6.
  const IntRect all = RectAt(root + 4);
  EXPECT_EQ(all, IntRect(0, 53, 350, 0));
  EXPECT_EQ(RectAt(root + 24), IntRect(400, 56, 650, 4));
  EXPECT_TRUE(IndexTreeWriter().WriteRectTree(RectTreeKind::kPoi, {}, 0, pages).levels == 0);
}

TEST(IndexTreeWriterTest, ObjectTreeKeysSendEachIdToItsChild) {
  std::vector<ObjectTreeEntry> entries;
  // The ids come unsorted; the writer has to order them before it cuts leaves, or no key could
  // separate the children.
  for (std::uint32_t id : {50u, 10u, 40u, 20u, 30u}) {
    ObjectTreeEntry e{id, Bytes(ObjectIndexEntry::kSize, 0)};
    WriteU32Le(e.bytes.data(), id);
    entries.push_back(e);
  }
  Bytes pages;
  const IndexTreeLayout layout = IndexTreeWriter(2).WriteObjectTree(entries, 0, pages);
  // Leaves {10,20} {30,40} {50}; root keys 30 and 50.
  EXPECT_EQ(layout.levels, 2u);
  const std::uint8_t* root = pages.data() + layout.root;
  ASSERT_EQ(ObjectInnerCount(root, kIndexPageSize), 2u);
  EXPECT_EQ(ReadU32Le(root + 8), 30u);
  EXPECT_EQ(ReadU32Le(root + 16), 50u);
  struct Case {
    std::uint32_t id;
    std::uint32_t child;
  };
  for (const Case c : {Case{10, 0}, Case{20, 0}, Case{29, 0}, Case{30, 1}, Case{40, 1}, Case{49, 1}, Case{50, 2},
                       Case{99, 2}}) {
    SCOPED_TRACE(c.id);
    // The child is the number of keys not above the id, since each key is the lowest id of the
    // child to its right: 29 passes no key and goes to child 0, 30 passes one. Child offsets lie
    // at 4, 12 and 20, keys at 8 and 16.
    std::uint32_t child = 0;
    while (child < 2 && ReadU32Le(root + 8 + 8 * child) <= c.id) ++child;
    EXPECT_EQ(child, c.child);
    const std::uint8_t* leaf = pages.data() + ReadU32Le(root + 4 + 8 * child);
    bool holds = false;
    for (std::uint32_t i = 0; i < ObjectLeafCount(leaf, kIndexPageSize); ++i) holds |= ReadU32Le(leaf + 4 + 20 * i) == c.id;
    // 29, 49 and 99 are not stored: each still leads to one child, whose leaf lacks it.
    EXPECT_EQ(holds, c.id % 10 == 0 && c.id <= 50) << "every stored id lies in the child its key sends it to";
  }
}

TEST(MapIndexWriterTest, BlockIdsCarryTheirLevelAndStayInTheFilesRange) {
  MapFileWriter w;
  // A block's number has 19 bits, so this base leaves two, 0x7FFFE and 0x7FFFF. The level goes in
  // from bit 21: level 3 with the first number gives 0x67FFFE.
  w.SetBlockIdBase(0x7FFFE);
  EXPECT_EQ(w.AddMapBlock(3, Road(0)), (3u << 21) | 0x7FFFE);
  EXPECT_EQ(w.AddMapBlock(7, Road(20)), (7u << 21) | 0x7FFFF);
  EXPECT_EQ(w.AddMapBlock(1, Road(40)), MapFileWriter::kNoBlockId) << "the file's id space is used up";
  // Numbers are free again from here, so the level alone causes the next refusal.
  w.SetBlockIdBase(5);
  EXPECT_EQ(w.AddMapBlock(8, Road(40)), MapFileWriter::kNoBlockId) << "no level 8";
  for (const auto& b : w.Blocks()) EXPECT_EQ(b.id & (3u << 19), 0u) << "bits 19-20 stay clear";

  // Far more than these one-road blocks need, so Build has to pad the file behind the last
  // attribute part.
  w.SetLargestBlockSize(100000);
  const Bytes file = w.Build();
  const MapFileHeader header = MapFileHeader::Decode(file.data());
  EXPECT_EQ(header.largestBlockSize, 100000u);
  EXPECT_EQ(header.levelCount, 8u);
  MapIndexDirectory dir;
  std::copy_n(file.begin() + header.directoryOffset, kMapIndexDirectorySize, dir.bytes.begin());
  // The base is 5 by now, yet the range comes from the blocks stored, and its words leave out the
  // level bits.
  EXPECT_EQ(dir.Word(IndexDirectoryWord::kLowestId), 0x7FFFEu);
  EXPECT_EQ(dir.Word(IndexDirectoryWord::kHighestId), 0x7FFFFu);
  EXPECT_EQ(dir.Word(IndexDirectoryWord::BlockLevels(3)), 1u);
  EXPECT_EQ(dir.Word(IndexDirectoryWord::BlockRoot(0)), 0u) << "no tree for a level without blocks";
  EXPECT_EQ(dir.Word(IndexDirectoryWord::kObjectLevels), 1u);
  for (const auto& b : w.Blocks()) {
    EXPECT_GE(file.size(), std::uint64_t{b.attributes.offset} + header.largestBlockSize)
        << "an attribute part read with the largest size stays inside the file";
  }
}

}  // namespace
