// The routing data of writer-made blocks as route calculation reads it through RoutingBlock:
// link records, speeds and their override table, links and nodes across block borders and road
// levels, neighbour lists and turn restriction masks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockPool.h"
#include "support/RoutingGrid.h"
#include "support/RoutingMapCheck.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

// Level 0, cells of 2000:        Level 1 (one cell):
//
//   n0 --- n1 --- n2 --- n3        n0 ===================== n3
//   |  block X  |  block Y  |
//   x: 0    1000   2000   3000
//
// The link n1 -> n2 lies in X (its first node's cell) and ends at a node of Y; the level-1 link
// starts at n0 (a node of X) and ends at n3 (a node of Y).
class RoutingDataTest : public testing::Test {
 protected:
  void SetUp() override {
    net.SetCellSize(0, 2000);
    net.SetCellSize(1, 100000);
    grid = AddGrid(net, {.cols = 4, .rows = 1, .spacing = 1000, .road = {.speedOwn = 50, .speedAgainst = 30}});
    motorway = net.AddLink(grid.Node(0, 0), grid.Node(3, 0), 1, {.speedOwn = 110, .speedAgainst = 0, .toll = true});
    net.ForbidTurn(grid.Node(1, 0), grid.H(0, 0), grid.H(1, 0));
    ASSERT_TRUE(map.Build(net)) << map.Error();
    loader.SetBlockCache(map.Cache());
    ASSERT_TRUE(loader.CreateList(map.Pool()));
  }
  void TearDown() override { loader.DestroyList(); }

  RoutingBlock* Load(std::uint32_t blockId) {
    RoutingBlock* b = pool.Take();
    b->InitForUse(map.Pool(), map.RefOf(blockId));
    EXPECT_EQ(b->blockId, blockId);
    EXPECT_TRUE(loader.Acquire(b, nullptr, nullptr));
    return b;
  }
  std::uint32_t Element(int link) const { return link_id::IndexInBlock(net.GetLinkId(link)); }

  RoutingNetworkWriter net;
  Grid grid;
  int motorway = -1;
  RoutingMap map;
  RoutingBlockPool pool{map.Pool()};
  RoutingBlockLoader loader;
};

TEST_F(RoutingDataTest, LinksAndNodesAcrossTheBlockBorder) {
  const std::uint32_t x = net.GetBlockIdAt(0, 0, 0), y = net.GetBlockIdAt(0, 2000, 0);
  ASSERT_NE(x, y);
  EXPECT_EQ(link_id::BlockId(net.GetLinkId(grid.H(1, 0))), x);
  EXPECT_EQ(link_id::BlockId(net.GetLinkId(grid.H(2, 0))), y);
  RoutingBlock* bx = Load(x);
  RoutingBlock* by = Load(y);

  // n1 -> n2 ends at a node of Y, named by its full id.
  EXPECT_EQ(bx->GetStartNodeId(Element(grid.H(1, 0))), net.GetNodeId(grid.Node(1, 0)));
  EXPECT_EQ(bx->GetEndNodeId(Element(grid.H(1, 0))), net.GetNodeId(grid.Node(2, 0)));
  EXPECT_EQ(net.GetNodeBlockId(grid.Node(2, 0)), y);

  // The record of n2 in Y: its own link n2 -> n3, then the link of X.
  const MapNodeRecord n2 = by->GetNodeRecord(net.GetNodeId(grid.Node(2, 0)) & 0xFF);
  ASSERT_TRUE(n2.IsValid());
  ASSERT_EQ(n2.LocalCount(), 1);
  EXPECT_EQ(n2.LocalLink(0), Element(grid.H(2, 0)));
  ASSERT_EQ(n2.ExternalCount(), 1);
  EXPECT_EQ(n2.ExternalLink(0), net.GetLinkId(grid.H(1, 0)));

  // Neighbour lists both ways (the level-1 block shares n0 and n3).
  const std::uint32_t top = link_id::BlockId(net.GetLinkId(motorway));
  EXPECT_EQ(bx->GetPart().GetNeighbourIds(), (std::vector<std::uint32_t>{y, top}));
  EXPECT_EQ(by->GetPart().GetNeighbourIds(), (std::vector<std::uint32_t>{x, top}));
  EXPECT_EQ(bx->blockFlag, 1u);
}

TEST_F(RoutingDataTest, LinkOfAnotherLevelMeetsAtTheLowerLevelsNodes) {
  const std::uint32_t id = net.GetLinkId(motorway);
  EXPECT_EQ(link_id::RoadLevel(id), 1u);
  RoutingBlock* top = Load(link_id::BlockId(id));
  RoutingBlock* bx = Load(net.GetBlockIdAt(0, 0, 0));
  EXPECT_EQ(top->GetStartNodeId(Element(motorway)), net.GetNodeId(grid.Node(0, 0)));
  EXPECT_EQ(top->GetEndNodeId(Element(motorway)), net.GetNodeId(grid.Node(3, 0)));
  const MapNodeRecord n0 = bx->GetNodeRecord(net.GetNodeId(grid.Node(0, 0)) & 0xFF);
  ASSERT_EQ(n0.ExternalCount(), 1);
  EXPECT_EQ(n0.ExternalLink(0), id);
  const std::optional<MapAttributeEntry> r = top->GetLinkRecord(Element(motorway));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Length(), 3000u);
  EXPECT_TRUE(r->flags & MapAttributeEntry::kFlagToll);
}

TEST_F(RoutingDataTest, ForbiddenTurnClearsOneBitOfTheMask) {
  RoutingBlock* bx = Load(net.GetBlockIdAt(0, 0, 0));
  const MapNodeRecord n1 = bx->GetNodeRecord(net.GetNodeId(grid.Node(1, 0)) & 0xFF);
  ASSERT_EQ(n1.LinkCount(), 2u);  // n0 -> n1 and n1 -> n2, both in X
  EXPECT_EQ(n1.LocalLink(0), Element(grid.H(0, 0)));
  EXPECT_EQ(n1.Mask(0), 0x1);  // from n0 -> n1 only back onto itself
  EXPECT_EQ(n1.Mask(1), 0x3);
}

TEST_F(RoutingDataTest, SpeedsFromRecordsAndTheOverrideTable) {
  RoutingBlock* bx = Load(net.GetBlockIdAt(0, 0, 0));
  const std::uint32_t link = net.GetLinkId(grid.H(0, 0));
  const std::uint32_t e = link_id::IndexInBlock(link);
  EXPECT_EQ(bx->GetDirectedSpeed(link), 50);
  EXPECT_EQ(bx->GetDirectedSpeed(link | link_id::kDirectionBit), 30);
  EXPECT_EQ(bx->speedTable, nullptr);

  struct Step {
    bool lower;  // LowerSpeed, else SetSpeed
    bool against;
    std::uint8_t value;
    std::uint8_t own, back;  // speeds afterwards
  } steps[] = {
      {true, false, 70, 50, 30},  // a cap above the speed changes nothing
      {true, false, 20, 20, 30},
      {true, false, 40, 20, 30},  // keeps the smaller value
      {false, true, 90, 20, 90},
      {false, false, 0, 0, 90},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.lower ? "lower " : "set ") << (s.against ? "against " : "own ") << int(s.value));
    ASSERT_TRUE(s.lower ? bx->LowerSpeed(e, s.against, s.value) : bx->SetSpeed(e, s.against, s.value));
    std::uint8_t own = 0, back = 0;
    ASSERT_TRUE(bx->GetSpeeds(e, own, back));
    EXPECT_EQ(own, s.own);
    EXPECT_EQ(back, s.back);
  }
  ASSERT_NE(bx->speedTable, nullptr);
  // The other links keep the speeds of their records.
  EXPECT_EQ(bx->GetDirectedSpeed(net.GetLinkId(grid.H(1, 0))), 50);
  EXPECT_EQ(bx->speedTable[256 + Element(grid.H(1, 0))], 30);
  // An element beyond the table changes nothing.
  EXPECT_FALSE(bx->SetSpeed(256, false, 5));
}

TEST_F(RoutingDataTest, BlockWithoutDataHasNoRecordsAndNoSpeedTable) {
  RoutingBlock* b = pool.Take();
  b->InitForUse(map.Pool(), map.RefOf(net.GetBlockIdAt(0, 0, 0)));
  EXPECT_FALSE(b->HasData());
  EXPECT_EQ(b->GetLinkCount(), 0u);
  EXPECT_FALSE(b->GetLinkRecord(0));
  EXPECT_EQ(b->GetLinkRecordBytes(0), nullptr);
  EXPECT_EQ(b->GetDirectedSpeed(0), 0);
  EXPECT_FALSE(b->CreateSpeedTable());
  EXPECT_FALSE(b->LowerSpeed(0, false, 10));
  EXPECT_FALSE(b->SetSpeed(0, true, 10));
  EXPECT_EQ(b->speedTable, nullptr);
  EXPECT_FALSE(b->GetStartNodeId(0));
}

}  // namespace

namespace {

TEST(RoutingNetworkWriterTest, RefusesWhatABlockCannotHold) {
  RoutingNetworkWriter net;
  const int a = net.AddNode(0, 0), b = net.AddNode(10, 0);
  EXPECT_EQ(net.AddLink(a, a, 0, {}), -1);  // no loop onto one node
  EXPECT_EQ(net.AddLink(a, 7, 0, {}), -1);
  EXPECT_EQ(net.AddLink(a, b, 8, {}), -1);  // levels 0-7
  // 256 links in one cell.
  for (int i = 0; i < 256; ++i) ASSERT_GE(net.AddLink(a, b, 0, {}), 0);
  MapFileWriter file;
  EXPECT_FALSE(net.Write(file));
  EXPECT_NE(net.Error().find("255 links"), std::string::npos) << net.Error();
  // Smaller cells spread them: each node starts its own links.
  RoutingNetworkWriter spread;
  spread.SetCellSize(0, 100);
  int previous = spread.AddNode(0, 0);
  for (int i = 1; i <= 300; ++i) {
    const int next = spread.AddNode(i * 100, 0);
    ASSERT_GE(spread.AddLink(previous, next, 0, {}), 0);
    previous = next;
  }
  MapFileWriter ok;
  EXPECT_TRUE(spread.Write(ok)) << spread.Error();
  EXPECT_EQ(spread.GetBlocks().size(), 301u);
}

}  // namespace

namespace {

// A grid on level 0 with blocks of 2 x 2 nodes, a coarser grid on level 1 over every second node
// and a few level-7 roads: every link across a block or level border is found from both sides.
TEST(RoutingDataConsistencyTest, WriterMadeGridIsConsistentAcrossBordersAndLevels) {
  RoutingNetworkWriter net;
  net.SetCellSize(0, 2000);
  net.SetCellSize(1, 5000);
  net.SetCellSize(7, 3000);
  const Grid g = AddGrid(net, {.cols = 8, .rows = 7, .spacing = 1000});
  for (int r = 0; r < 7; r += 2) {
    for (int c = 0; c + 2 < 8; c += 2) net.AddLink(g.Node(c, r), g.Node(c + 2, r), 1, {.speedOwn = 90, .speedAgainst = 0});
  }
  net.AddLink(g.Node(0, 0), g.Node(5, 5), 7, {});
  net.AddLink(g.Node(5, 5), g.Node(7, 6), 7, {});
  RoutingMap map;
  ASSERT_TRUE(map.Build(net, 2)) << map.Error();
  const RoutingCheckResult r = CheckRoutingData(map, {0, 1, 7});
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.blocks, net.GetBlocks().size());
  EXPECT_EQ(r.links, 2u * 8 * 7 - 8 - 7 + 4 * 3 + 2);
  EXPECT_GT(r.crossingLinks, 20u);
}

}  // namespace

// The search's raw record reads agree with the checked reader for every element, also when the
// data ends inside the record table (a record cut by the end is absent, the ones before it are not)
// and when it is too short to be a part at all.
TEST_F(RoutingDataTest, RawRecordsAgreeWithTheCheckedReaderForCutData) {
  RoutingBlock* bx = Load(net.GetBlockIdAt(0, 0, 0));
  ASSERT_TRUE(bx->HasData());
  const std::uint32_t size = bx->linkTableSize;
  const std::uint32_t count = bx->GetLinkCount();
  ASSERT_GE(count, 2u);
  const std::uint32_t tableEnd = bx->GetPart().EntryTableOffset() + count * MapAttributeEntry::kSize;
  ASSERT_LE(tableEnd, size);
  ASSERT_GT(tableEnd - MapAttributeEntry::kSize, MapAttributePart::kMinSize);
  RoutingBlock* b = pool.Take();
  b->InitForUse(map.Pool(), map.RefOf(bx->blockId));
  const struct {
    std::uint32_t size;
    std::uint32_t present;  // records expected
  } cases[] = {
      {size, count},
      {tableEnd, count},
      {tableEnd - 1, count - 1},
      {tableEnd - MapAttributeEntry::kSize, count - 1},
      {MapAttributePart::kMinSize - 1, 0},
      {0, 0},
  };
  for (const auto& c : cases) {
    b->SetRoutingData(bx->linkTable, c.size);
    std::uint32_t present = 0;
    for (std::uint32_t e = 0; e <= count; ++e) {
      const std::uint8_t* raw = b->GetLinkRecordBytes(e);
      const std::optional<MapAttributeEntry> checked = b->GetLinkRecord(e);
      ASSERT_EQ(raw != nullptr, checked.has_value()) << "size " << c.size << " element " << e;
      if (raw == nullptr) continue;
      ++present;
      EXPECT_EQ(raw, bx->linkTable + bx->GetPart().EntryTableOffset() + e * MapAttributeEntry::kSize);
    }
    EXPECT_EQ(present, c.present) << "size " << c.size;
  }
  b->SetRoutingData(nullptr, 0);
  pool.Return(b);
}
