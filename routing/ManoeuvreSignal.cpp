/*
 * Turns the junction description of a segment's manoeuvre into one manoeuvre code. GetCode
 * dispatches on the low byte of the junction type: plain junctions are coded by exit sector and
 * then corrected by the arm mask, roundabouts by their exit count, and counted junctions by the
 * arms passed over. A signal that is not set gives straight on, while a set one with junction type
 * 0 gives no code.
 */
#include "routing/ManoeuvreSignal.h"

#include <ostream>

namespace {
int JunctionCode(int a, std::uint16_t b) {
  int c = 0;
  if (a > 15) return ManoeuvreSignal::kNoCode;
  switch (a) {
    case 0: c = 7; break;
    case 1: case 2: c = 4; break;
    case 3: case 4: case 5: c = 5; break;
    case 6: c = 6; break;
    case 7: c = b == ManoeuvreSignal::kForkMask ? 28 : 6; break;
    case 8: c = 0; break;
    case 9: c = b == ManoeuvreSignal::kForkMask ? 29 : 1; break;
    case 10: c = 1; break;
    case 11: case 12: case 13: c = 2; break;
    default: c = 3; break;  // 14 and 15
  }
  // The masks select sectors 1..7 and 9..15. Exit 7 with arms 0 and 7 leaves only bit 7 under
  // 0xFE, so bear left becomes turn left; with another arm at 5 it stays a bear. Fork codes 28 and
  // 29 pass both tests unchanged.
  const unsigned d = 1u << a;
  // A bear whose side has no other arm is a plain turn.
  if (c == 6 && (b & 0xFEu) == d) c = 5;
  if (c == 1 && (b & 0xFE00u) == d) c = 2;
  return c;
}

int CountedJunctionCode(int a, std::uint16_t b) {
  if (a >= 5 && a <= 7) return ManoeuvreSignal::kCountedJunctionLeft;
  int k = 0;
  if (a >= 8 && a <= 10) {
    // Counts the arms between the exit and sector 11: exit 8 with arms at 9 and 11 gives k = 2,
    // code 12.
    for (int bit = a + 1; bit <= 11; ++bit) k += (b >> bit) & 1u;
  } else if (a < 5) {
    // Counts the arms from sector 1 up to the one before the exit: exit 4 with arms at 1 and 3
    // also gives 12.
    for (int bit = 1; bit <= a - 1; ++bit) k += (b >> bit) & 1u;
  }
  return k <= 3 ? 10 + k : ManoeuvreSignal::kNoCode;
}
}  // namespace

int ManoeuvreSignal::GetCode() const {
  if (isSet == 0) return kStraightOn;
  const int a = static_cast<std::uint8_t>(junction.exitSector);
  const std::uint16_t b = junction.armMask;
  switch (static_cast<std::uint8_t>(junction.junctionType)) {
    case ManoeuvreLanes::kJunction:
    case ManoeuvreLanes::kJunctionAlt:
      return JunctionCode(a, b);
    case ManoeuvreLanes::kRoundabout:
    case ManoeuvreLanes::kRoundaboutReverse: {
      const int n = junction.CountExits();
      // The limit of 15 keeps exit codes in 10..24, below the code 25 of a counted junction.
      return n >= 1 && n <= 15 ? 9 + n : kNoCode;
    }
    case ManoeuvreLanes::kNone:
      return kNoCode;
    case ManoeuvreLanes::kCountedJunction:
      return CountedJunctionCode(a, b);
    case ManoeuvreLanes::kSpecial:
      return kSpecialJunction;
    default:
      return kStraightOn;
  }
}

std::ostream& operator<<(std::ostream& os, const ManoeuvreSignal& s) {
  return os << "ManoeuvreSignal(set " << s.isSet << ", target " << s.targetIndex << ", first " << s.firstSegment
            << ", tags " << int(s.tagA) << "/" << int(s.tagB) << ", " << s.junction << ")";
}
