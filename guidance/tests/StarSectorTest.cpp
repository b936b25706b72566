// Placing junction arms into the sixteen sectors of the pictogram: move costs, spreading crowded
// sectors and opening gaps between neighbouring arms.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guidance/junction/StarSector.h"

namespace {

struct Arm {
  int direction;
  int roadClass;
  int attributeFlag;
  int throughRoad;
};

class SectorBoard {
 public:
  explicit SectorBoard(const std::vector<Arm>& arms) {
    for (int k = 0; k < StarSector::kCount; ++k) sectors_[k].Bind(sectors_, k);
    int link = 1;
    for (const Arm& arm : arms) {
      auto item = std::make_unique<SectorItem>();
      item->link = link++;
      item->direction = static_cast<std::uint16_t>(arm.direction);
      item->roadClass = static_cast<std::uint8_t>(arm.roadClass);
      item->attributeFlag = static_cast<std::uint8_t>(arm.attributeFlag);
      item->throughRoad = static_cast<std::uint8_t>(arm.throughRoad);
      sectors_[item->Sector()].items.push_back(item.get());
      items_.push_back(std::move(item));
    }
  }

  // Spreads and, when that succeeded, opens the gaps, as the layer does.
  bool Place() {
    const bool spread = SpreadSectors(sectors_);
    if (spread) OpenSectorGaps(sectors_);
    return spread;
  }

  std::vector<int> Directions() const {
    std::vector<int> out;
    for (const auto& item : items_) out.push_back(item->direction);
    return out;
  }
  // The sector that holds each arm, by the sector lists (not by the direction).
  std::vector<int> HoldingSectors() const {
    std::vector<int> out;
    for (const auto& item : items_) {
      for (int k = 0; k < StarSector::kCount; ++k) {
        for (const SectorItem* held : sectors_[k].items) {
          if (held == item.get()) out.push_back(k);
        }
      }
    }
    return out;
  }

 private:
  StarSector sectors_[StarSector::kCount];
  std::vector<std::unique_ptr<SectorItem>> items_;
};

TEST(StarSectorTest, SectorOfDirection) {
  const struct {
    int degrees;
    int sector;
  } cases[] = {{0, 0}, {11, 0}, {12, 1}, {348, 15}, {349, 0}, {359, 0}, {170, 8}, {185, 8}, {191, 8}, {192, 9},
               {90, 4}, {270, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(c.sector, SectorItem::SectorOf(c.degrees));
  }
}

TEST(StarSectorTest, MoveCost) {
  const struct {
    const char* what;
    int roadClass, attributeFlag, throughRoad, shift, direction, move;
    int cost;
  } cases[] = {
      // 180 lies 11 degrees past the lower border of sector 8 and 11 before the upper one.
      {"major road up", 0, 1, 0, 0, 180, SectorItem::kUp, 8011},
      {"major road down", 0, 1, 0, 0, 180, SectorItem::kDown, 8011},
      {"minor through road without flag", 7, 0, 1, 0, 180, SectorItem::kUp, 1000 + 500 + 16384 + 11},
      {"border distance up", 4, 1, 0, 0, 185, SectorItem::kUp, 4000 + 6},
      {"border distance down", 0, 1, 0, 0, 170, SectorItem::kDown, 8000 + 1},
      {"moved twice may move a third time", 0, 1, 0, 44, 180, SectorItem::kUp, 8000 + 440 + 11},
      {"moved three times stays", 0, 1, 0, 66, 180, SectorItem::kUp, 32768 + 11},
      {"no turning back after moving up", 0, 1, 0, 22, 180, SectorItem::kDown, 32768},
      {"no turning back after moving down", 0, 1, 0, -22, 180, SectorItem::kUp, 32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SectorItem item;
    item.roadClass = static_cast<std::uint8_t>(c.roadClass);
    item.attributeFlag = static_cast<std::uint8_t>(c.attributeFlag);
    item.throughRoad = static_cast<std::uint8_t>(c.throughRoad);
    item.shift = static_cast<std::int16_t>(c.shift);
    item.direction = static_cast<std::uint16_t>(c.direction);
    EXPECT_EQ(c.cost, item.MoveCost(c.move));
  }
}

TEST(StarSectorTest, SpreadsCrowdedSectorsAndOpensGaps) {
  const struct {
    const char* what;
    std::vector<Arm> arms;
    std::vector<int> directions;  // after placing, in arm order
  } cases[] = {
      {"the minor of two straight-on arms moves; the gap pass moves it once more",
       {{0, 2, 1, 0}, {170, 0, 1, 0}, {185, 4, 1, 0}},
       {0, 170, 229}},
      {"an arm without the attribute-2 flag stays, the other moves twice",
       {{0, 2, 1, 0}, {170, 3, 1, 0}, {185, 3, 0, 0}},
       {0, 126, 185}},
      {"three arms in one sector: equal costs move down first",
       {{0, 2, 1, 0}, {175, 3, 1, 0}, {180, 3, 1, 0}, {185, 3, 1, 0}},
       {0, 131, 180, 229}},
      {"a move pushes the neighbour's arm on",
       {{0, 0, 1, 0}, {157, 0, 1, 0}, {180, 0, 1, 0}, {185, 0, 1, 0}, {200, 0, 1, 0}},
       {0, 135, 180, 207, 244}},
      {"sector 1 spreads only upwards, never into the approach",
       {{0, 0, 1, 0}, {20, 3, 1, 0}, {25, 3, 1, 0}},
       {0, 20, 69}},
      {"sector 15 spreads only downwards, never into the approach",
       {{0, 0, 1, 0}, {335, 3, 1, 0}, {340, 3, 1, 0}},
       {0, 291, 340}},
      {"the approach's sector: only 349-359 can move down and only 0-11 up",
       {{0, 0, 1, 0}, {355, 5, 1, 0}, {8, 5, 1, 0}},
       {0, 333, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SectorBoard board(c.arms);
    EXPECT_TRUE(board.Place());
    EXPECT_EQ(c.directions, board.Directions());
    // Every arm sits in the sector its direction names, one arm per sector.
    std::vector<int> sectors;
    for (int d : board.Directions()) sectors.push_back(SectorItem::SectorOf(d));
    EXPECT_EQ(sectors, board.HoldingSectors());
  }
}

TEST(StarSectorTest, BlockedNeighbourEndsTheSpreadInsteadOfRetryingForEver) {
  // Sector 13 holds two cheap arms, 14 and 15 one each; moving up would push 14's arm into 15,
  // which cannot pass its arm on; moving down costs too much (no attribute-2 flag on either side).
  SectorBoard board({{0, 0, 1, 0}, {270, 0, 0, 0}, {290, 0, 0, 0}, {295, 7, 1, 0}, {315, 7, 1, 0}, {338, 7, 1, 0}});
  EXPECT_FALSE(board.Place());
  // Nothing could move: the arms keep their sectors and the gap pass is skipped.
  EXPECT_EQ((std::vector<int>{0, 270, 290, 295, 315, 338}), board.Directions());
  EXPECT_EQ((std::vector<int>{0, 12, 13, 13, 14, 15}), board.HoldingSectors());
}

}  // namespace
