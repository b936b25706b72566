/*
 * Copies a junction description, maintains its arm mask and counts roundabout exits from it.
 * CountExits relies on HasArm, which answers false outside 0..15, and on the exit sector and arm
 * mask having been filled first.
 */
#include "routing/ManoeuvreLanes.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const ManoeuvreLaneItem& item) {
  return os << "LaneItem(" << int(item.lane) << ", " << int(item.arm) << ", " << int(item.arrow) << ")";
}

void ManoeuvreLanes::Assign(const ManoeuvreLanes& other) {
  if (&other == this) return;
  exitSector = other.exitSector;
  armMask = other.armMask;
  junctionType = other.junctionType;
  point = other.point;
  lanes = other.lanes;
}

void ManoeuvreLanes::SetArmBit(int n) {
  if (n < 0 || n > 15) return;
  armMask = static_cast<std::uint16_t>(armMask | (1u << n));
}

bool ManoeuvreLanes::HasArm(int n) const { return n >= 0 && n <= 15 && (armMask & (1u << n)) != 0; }

int ManoeuvreLanes::CountExits() const {
  // Only the low byte decides, so a stored type of 258 counts as type 2.
  const int type = static_cast<std::uint8_t>(junctionType);
  if (type == kRoundabout) {
    int n = 0;
    for (int bit = exitSector; bit <= 15; ++bit) n += HasArm(bit) ? 1 : 0;
    return n;
  }
  if (type == kRoundaboutReverse) {
    // With arms in sectors 0, 4, 8 and 12, exit 8 counts 8 and 4 and gives 2. Exit 0 counts 12, 8
    // and 4, and the added 1 stands for sector 0 itself, which the loop never visits.
    const int from = exitSector == 0 ? 15 : exitSector;
    int n = 0;
    for (int bit = from > 15 ? 15 : from; bit >= 1; --bit) n += HasArm(bit) ? 1 : 0;
    return exitSector == 0 ? n + 1 : n;
  }
  return -1;
}

std::ostream& operator<<(std::ostream& os, const ManoeuvreLanes& l) {
  // std::hex stays in force on the stream, so std::dec has to follow before the next numbers.
  return os << "ManoeuvreLanes(type " << l.junctionType << ", exit " << l.exitSector << ", arms 0x" << std::hex
            << l.armMask << std::dec << ", " << l.point << ", lanes " << l.lanes.size() << ")";
}
