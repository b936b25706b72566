// The sixteen direction sectors of the junction pictogram and the arms placed into them. Sector k
// covers the relative directions [k x 22.5 - 11.25, k x 22.5 + 11.25) degrees: sector 0 is the
// approach, sector 8 straight on. Where several arms fall into one sector, arms are moved into
// neighbouring sectors one sector (22 degrees) at a time, the arms that matter least for the
// picture first, until every sector holds at most one arm.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

class SectorItem {
 public:
  // Move directions.
  static constexpr int kUp = 0;    // into the next sector, index + 1
  static constexpr int kDown = 1;  // into the previous sector, index - 1
  // A move cost at or above this is impossible.
  static constexpr int kImpossible = 32768;
  // Degrees an arm turns by one move.
  static constexpr int kStep = 22;

  SectorItem() = default;
  virtual ~SectorItem() = default;

  // What moving the arm one sector in a direction costs: arms of important roads, through roads
  // and arms without the attribute-2 flag cost more, and so does each move already made.
  int MoveCost(int direction) const;
  // The sector of the item's current direction.
  int Sector() const;
  // The sector of a relative direction in degrees.
  static int SectorOf(int degrees);

  int link = 0;
  std::int16_t shift = 0;       // degrees moved so far: +22 per move up, -22 per move down
  std::uint16_t direction = 0;  // relative to the approach, moved with the shift
  std::uint8_t roadClass = 0;
  std::uint8_t throughRoad = 0;
  std::uint8_t attributeFlag = 0;
};

class StarSector {
 public:
  static constexpr int kCount = 16;

  StarSector() = default;
  virtual ~StarSector() = default;
  StarSector(const StarSector&) = delete;
  StarSector& operator=(const StarSector&) = delete;

  // Binds the sector to its array (kCount sectors) and its index.
  void Bind(StarSector* all, int index) {
    sectors_ = all;
    index_ = index;
  }
  int GetIndex() const { return index_; }
  bool IsCrowded() const { return items.size() > 1; }

  // The neighbour in a direction, or null: 15 has no next sector and 1 no previous one, and the
  // previous sector of 0 is 15, so that no arm is ever moved into the approach's sector.
  StarSector* Neighbour(int direction) const;
  // 0 for an empty sector; impossible without a neighbour in the direction; else the largest
  // move cost of the items.
  int LargestCost(int direction) const;
  // Moves an item into this sector from its neighbour on the other side: this sector's own items
  // are pushed on first (last item first); false, and the item not taken, when the sector could
  // not be emptied.
  bool MoveInto(SectorItem* item, int direction);
  // Moves arms out of a crowded sector until it holds one; false when no move is possible.
  bool Spread();

  std::vector<SectorItem*> items;  // not owned

 private:
  StarSector* sectors_ = nullptr;
  int index_ = 0;
};

// Spreads every crowded sector of the array, in at most 10 rounds from straight on outwards;
// true when no sector is crowded afterwards.
bool SpreadSectors(StarSector* sectors);
// Opens gaps between arms in neighbouring sectors where two free sectors lie beyond: an arm moves
// away from its neighbour when that is not dearer than moving the neighbour.
void OpenSectorGaps(StarSector* sectors);

std::ostream& operator<<(std::ostream& os, const SectorItem& item);
