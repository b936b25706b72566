// The manoeuvre that the guidance announces at a route segment, and its manoeuvre code.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "routing/ManoeuvreLanes.h"

class ManoeuvreSignal {
 public:
  // Manoeuvre codes (GetCode).
  static constexpr int kStraightOn = 0;
  static constexpr int kBearRight = 1;        // exit sector 9 or 10
  static constexpr int kTurnRight = 2;        // 11..13, or 9/10 with no other arm in 9..15
  static constexpr int kSharpRight = 3;       // 14 or 15
  static constexpr int kSharpLeft = 4;        // 1 or 2
  static constexpr int kTurnLeft = 5;         // 3..5, or 6/7 with no other arm in 1..7
  static constexpr int kBearLeft = 6;         // 6 or 7
  static constexpr int kTurnBack = 7;         // exit sector 0
  static constexpr int kFirstCountedExit = 10;  // roundabout exit 1 (code = 9 + exit number)
  static constexpr int kCountedJunctionLeft = 25;
  static constexpr int kSpecialJunction = 26;
  static constexpr int kForkLeft = 28;        // arms exactly in 0, 7 and 9, exit 7
  static constexpr int kForkRight = 29;       // the same junction, exit 9
  static constexpr int kNoCode = 33;
  static constexpr std::uint16_t kForkMask = 641;  // sectors 0, 7 and 9

  ManoeuvreSignal() = default;

  bool IsSet() const { return isSet != 0; }
  bool IsEmpty() const { return isSet == 0; }
  int GetCode() const;

  std::uint32_t isSet = 0;         // not 0 when the segment carries a manoeuvre
  std::int32_t targetIndex = -1;   // segment the manoeuvre leads onto; -1 when none
  std::uint8_t resolved = 0;       // targetIndex and firstSegment are known
  std::int32_t firstSegment = -1;  // first segment after the manoeuvre without bit 0x20000
  std::uint8_t tagA = 0;           // segment tags counted by route progress
  std::uint8_t tagB = 0;
  ManoeuvreLanes junction;
};

std::ostream& operator<<(std::ostream& os, const ManoeuvreSignal& s);
