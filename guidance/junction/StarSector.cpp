/*
 * Spreads the arms of a junction over sixteen sectors so that, where possible, no two share one.
 * SpreadSectors visits the crowded sectors from straight on outwards. In each, Spread compares
 * moving the lowest arm down with moving the highest arm up, and MoveInto pushes any occupants
 * further on in the same direction. OpenSectorGaps looks only at the front item of a sector, so it
 * has to follow a successful spread. Each move updates the item's shift and direction, from which
 * MoveCost then prices the next one.
 */
#include "guidance/junction/StarSector.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {
// Sector arithmetic in hundredths of a degree.
constexpr int kSectorSize = 2250;
constexpr int kHalfSector = 1125;
constexpr int kMaxShift = 44;  // two moves; a third is still allowed, a fourth is not
constexpr int kSpreadRounds = 10;
// Straight on first, then outwards on both sides, the approach's own sector last.
constexpr int kSpreadOrder[StarSector::kCount] = {8, 9, 7, 10, 6, 11, 5, 12, 4, 13, 3, 14, 2, 15, 1, 0};

// The cost of moving a sector's only item into a direction when the two sectors beyond it in that
// direction exist and are free; impossible otherwise.
int FreeCost(const StarSector& sector, int direction) {
  const StarSector* first = sector.Neighbour(direction);
  const StarSector* second = first != nullptr ? first->Neighbour(direction) : nullptr;
  // The second free sector keeps the moved arm from landing next to another one. At the ends of
  // the chain it does not exist, so an arm in sector 14 cannot go up nor one in sector 2 down.
  if (sector.items.empty() || first == nullptr || second == nullptr) return SectorItem::kImpossible;
  if (!first->items.empty() || !second->items.empty()) return SectorItem::kImpossible;
  return sector.items.front()->MoveCost(direction);
}

void Remove(std::vector<SectorItem*>& items, SectorItem* item) {
  // The item must be in the list, because erasing the end iterator is undefined. Only the pointer
  // goes; the item lives on in the sector it moved to.
  items.erase(std::find(items.begin(), items.end(), item));
}
}  // namespace

int SectorItem::MoveCost(int moveDirection) const {
  // An arm keeps to the side it first moved to; otherwise it could swing back and forth between
  // two sectors.
  if ((moveDirection == kUp && shift < 0) || (moveDirection == kDown && shift > 0)) return kImpossible;
  const int moved = std::abs(static_cast<int>(shift));
  int cost = kImpossible;
  if (moved <= kMaxShift) {
    cost = 8000 - 1000 * roadClass + 10 * moved;
    if (throughRoad != 0) cost += 500;
    // This is half of kImpossible: when an arm and the occupant it would push both lack the flag,
    // their sum in Spread reaches the limit for road classes up to 8, and the move is refused.
    if (attributeFlag == 0) cost += 16384;
  }
  // The distance to the border the arm crosses, in whole degrees.
  const int position = ((direction * 100 + kHalfSector) % kSectorSize) / 100;
  // At direction 100 the position is 11125 % 2250 = 2125, so 21 degrees: moving up adds 1, moving
  // down 21, and the nearer border is cheaper.
  return cost + (moveDirection == kUp ? kStep - position : position);
}

// The half sector centres sector 0 on north: 348 gives 35925 / 2250 = 15, while 349 gives 16,
// which the modulo turns into 0. Degrees must not be negative.
int SectorItem::SectorOf(int degrees) { return ((degrees * 100 + kHalfSector) / kSectorSize) % StarSector::kCount; }

int SectorItem::Sector() const { return SectorOf(direction); }

StarSector* StarSector::Neighbour(int direction) const {
  if (sectors_ == nullptr) return nullptr;
  if (direction == SectorItem::kUp) return index_ == kCount - 1 ? nullptr : &sectors_[index_ + 1];
  if (index_ == 1) return nullptr;
  return index_ == 0 ? &sectors_[kCount - 1] : &sectors_[index_ - 1];
}

int StarSector::LargestCost(int direction) const {
  // This test comes before the one for a neighbour, so that an empty sector 15 or 1 can still take
  // an arm although nothing lies beyond it.
  if (items.empty()) return 0;
  if (Neighbour(direction) == nullptr) return SectorItem::kImpossible;
  int largest = 0;
  // All occupants would have to make room, so the dearest of them decides.
  for (const SectorItem* item : items) largest = std::max(largest, item->MoveCost(direction));
  return largest;
}

bool StarSector::MoveInto(SectorItem* item, int direction) {
  // The recursion runs on in one direction until a sector is free or the chain ends at 15 or 1.
  // Occupants that were moved on before a failure stay where they went.
  if (StarSector* beyond = Neighbour(direction)) {
    while (!items.empty() && beyond->MoveInto(items.back(), direction)) items.pop_back();
  }
  if (!items.empty()) return false;
  if (direction == SectorItem::kUp) {
    item->shift = static_cast<std::int16_t>(item->shift + SectorItem::kStep);
    item->direction = static_cast<std::uint16_t>((item->direction + SectorItem::kStep) % 360);
  } else {
    item->shift = static_cast<std::int16_t>(item->shift - SectorItem::kStep);
    // Turning back past north wraps round to the top of the circle.
    item->direction = static_cast<std::uint16_t>((item->direction + 360 - SectorItem::kStep) % 360);
  }
  // The sector is empty at this point, so a move never leaves its target crowded.
  items.push_back(item);
  return true;
}

bool StarSector::Spread() {
  while (IsCrowded()) {
    SectorItem* smallest = nullptr;
    SectorItem* largest = nullptr;
    for (SectorItem* item : items) {
      const int d = item->direction;
      // The approach's sector straddles north: only its left half can move down, its right half up.
      const bool mayBeSmallest = index_ != 0 || d >= 349;
      const bool mayBeLargest = index_ != 0 || d <= 11;
      // With arms at 350 and 5 in sector 0, 350 is the one that may go down into sector 15 and 5
      // the one that may go up into sector 1.
      if (mayBeSmallest && (smallest == nullptr || d < smallest->direction)) smallest = item;
      if (mayBeLargest && (largest == nullptr || d > largest->direction)) largest = item;
    }
    StarSector* next = Neighbour(SectorItem::kUp);
    StarSector* previous = Neighbour(SectorItem::kDown);
    const int costUp = largest != nullptr && next != nullptr
                           ? largest->MoveCost(SectorItem::kUp) + next->LargestCost(SectorItem::kUp)
                           : SectorItem::kImpossible;
    const int costDown = smallest != nullptr && previous != nullptr
                             ? smallest->MoveCost(SectorItem::kDown) + previous->LargestCost(SectorItem::kDown)
                             : SectorItem::kImpossible;
    if (costUp >= SectorItem::kImpossible && costDown >= SectorItem::kImpossible) return false;
    // One cost is below the limit here, so the cheaper side has both an arm and a neighbour, and
    // neither pointer used below is null. A tie goes down.
    const bool down = costDown <= costUp;
    SectorItem* moving = down ? smallest : largest;
    StarSector* target = down ? previous : next;
    // A neighbour that cannot be emptied would offer the same move again and again.
    if (!target->MoveInto(moving, down ? SectorItem::kDown : SectorItem::kUp)) return false;
    Remove(items, moving);
  }
  return true;
}

bool SpreadSectors(StarSector* sectors) {
  auto anyCrowded = [sectors] {
    return std::any_of(sectors, sectors + StarSector::kCount, [](const StarSector& s) { return s.IsCrowded(); });
  };
  for (int round = 0; round < kSpreadRounds && anyCrowded(); ++round) {
    for (int index : kSpreadOrder) {
      if (sectors[index].IsCrowded() && !sectors[index].Spread()) break;
    }
  }
  return !anyCrowded();
}

void OpenSectorGaps(StarSector* sectors) {
  for (int k = 1; k < StarSector::kCount; ++k) {
    StarSector& sector = sectors[k];
    if (sector.items.empty()) continue;
    SectorItem* item = sector.items.front();
    StarSector* next = sector.Neighbour(SectorItem::kUp);
    StarSector* previous = sector.Neighbour(SectorItem::kDown);
    if (next != nullptr && !next->items.empty()) {
      const int down = FreeCost(sector, SectorItem::kDown);
      // If the upper neighbour is cheaper to move, this arm stays, and the neighbour gets its turn
      // in the next pass through the check against its previous sector.
      if (down < SectorItem::kImpossible && down <= FreeCost(*next, SectorItem::kUp)) {
        if (previous->MoveInto(item, SectorItem::kDown)) Remove(sector.items, item);
        continue;
      }
    }
    if (previous != nullptr && !previous->items.empty()) {
      const int up = FreeCost(sector, SectorItem::kUp);
      if (up < SectorItem::kImpossible && up <= FreeCost(*previous, SectorItem::kDown)) {
        if (next->MoveInto(item, SectorItem::kUp)) Remove(sector.items, item);
      }
    }
  }
}

std::ostream& operator<<(std::ostream& os, const SectorItem& item) {
  return os << "{link " << item.link << ", dir " << item.direction << " (sector " << item.Sector() << "), shift "
            << item.shift << ", class " << static_cast<int>(item.roadClass) << ", through "
            << static_cast<int>(item.throughRoad) << ", attr2 " << static_cast<int>(item.attributeFlag) << "}";
}
