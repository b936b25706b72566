// The junction description of a manoeuvre: junction type, the direction sectors of its arms, the
// arm taken, the manoeuvre point and the lane items that the guidance copies.
//
// Direction sectors divide the circle into 16: sector 0 is the arm the vehicle comes from, sector
// 8 the straight continuation, 1..7 and 9..15 the two sides.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/MapPoint.h"

// Three lane codes (lane number, arm code, arrow kind) as the guidance copies them.
struct ManoeuvreLaneItem {
  std::uint8_t lane = 0;
  std::uint8_t arm = 0;
  std::uint8_t arrow = 0;
  bool operator==(const ManoeuvreLaneItem&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ManoeuvreLaneItem& item);

class ManoeuvreLanes {
 public:
  // Junction types.
  static constexpr int kNone = 0;
  static constexpr int kJunction = 1;
  static constexpr int kRoundabout = 2;         // exits counted from the exit sector upwards
  static constexpr int kRoundaboutReverse = 3;  // exits counted from the exit sector downwards
  static constexpr int kCountedJunction = 4;    // the code counts arms
  static constexpr int kSpecial = 5;
  static constexpr int kJunctionAlt = 16;

  ManoeuvreLanes() = default;
  virtual ~ManoeuvreLanes() = default;
  // Copies exitSector, armMask, junctionType and point and makes new copies of all lane items.
  ManoeuvreLanes(const ManoeuvreLanes& other) { Assign(other); }
  ManoeuvreLanes& operator=(const ManoeuvreLanes& other) {
    Assign(other);
    return *this;
  }

  // Assigning to itself changes nothing.
  void Assign(const ManoeuvreLanes& other);
  // Sets bit n of the arm mask for n in 0..15; other values are ignored.
  void SetArmBit(int n);
  bool HasArm(int n) const;
  // Roundabout exits: type 2 counts the arms from the exit sector up to sector 15; type 3 counts
  // from the exit sector (15 for sector 0) down to sector 1, plus 1 for exit sector 0. -1 for
  // other types.
  int CountExits() const;
  void AddLaneItem(const ManoeuvreLaneItem& item) { lanes.push_back(item); }
  const std::vector<ManoeuvreLaneItem>& GetLaneItems() const { return lanes; }
  bool HasLaneItems() const { return !lanes.empty(); }
  void ClearLaneItems() { lanes.clear(); }

  std::uint16_t exitSector = 0;  // direction sector (0..15) of the arm taken
  std::uint16_t armMask = 0;     // bit n: the junction has an arm in sector n
  std::int32_t junctionType = 0; // read as a byte
  MapPoint point;                // the manoeuvre point
  std::vector<ManoeuvreLaneItem> lanes;
};

std::ostream& operator<<(std::ostream& os, const ManoeuvreLanes& lanes);
