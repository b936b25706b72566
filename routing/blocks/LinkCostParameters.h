// The turn penalties of the route search: for each kind of turn between two links at a node
// (turn index 0 to 8) and each road level 0 to 5 of the entered link, a length penalty and a
// time penalty. Filled by profile code 4, 5 or 6; every value is 0 before that.
//
// Turn index: (sector of the entered link - sector of the left link) mod 8, where the sectors are
// the links' 3-bit heading sectors at the node; a difference of 0 is index 0 for a return onto
// the same link (direction bit ignored) and 8 for another link in the same sector.
//
// The tables have six levels: a link on level 6 or 7 has no penalties (Lookup answers 0 and 0
// rather than reading past the tables).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "engine/LinkId.h"

// The record the calculator passes to SetProfile: the profile code is its second field.
struct LinkCostProfile {
  std::int32_t value = 0;
  std::int32_t code = 0;
};

struct TurnPenalty {
  std::int32_t distance = 0;  // added to the transition's length cost
  std::int32_t time = 0;      // added to the entered link's travel time
  friend bool operator==(const TurnPenalty&, const TurnPenalty&) = default;
};

std::ostream& operator<<(std::ostream& os, const TurnPenalty& p);

class LinkCostParameters {
 public:
  static constexpr int kTurnIndexes = 9;
  static constexpr int kLevels = 6;

  LinkCostParameters();
  virtual ~LinkCostParameters() = default;

  // Codes 4, 5 and 6 fill the presets and answer true; any other code or no record leaves the
  // tables as they are and answers false.
  bool SetProfile(const LinkCostProfile* profile);

  // The pair of a turn index and level; zero outside the tables.
  TurnPenalty Get(int turnIndex, std::uint32_t level) const;
  // The turn index of entering link a (heading sector sectorA) from link b (sector sectorB): the
  // sector difference, and in the same sector 0 back onto the link itself, 8 onto another link.
  // Worked out without branches: the route search works it out for every successor, whose
  // sectors and links would mispredict a branch every other time.
  static int TurnIndex(std::uint32_t linkA, int sectorA, std::uint32_t linkB, int sectorB) {
    const auto sector = static_cast<unsigned>(sectorA - sectorB) & 7u;
    const unsigned other = link_id::ElementId(linkA) != link_id::ElementId(linkB) ? 1u : 0u;
    return static_cast<int>(sector | (static_cast<unsigned>(sector == 0) & other) << 3);
  }
  // The penalty of entering link a from link b: the pair of the turn index at a's road level
  // (link id >> 29).
  TurnPenalty Lookup(std::uint32_t linkA, int sectorA, std::uint32_t linkB, int sectorB) const;

  // The speed of a link of length L after a time penalty t: the travel time 3L / speed grows by t
  // and the speed is derived again, 3L / (3L / speed + t), never below 1. Without a penalty the
  // speed stays. A speed of 0 (a profile or link without speeds) counts as 1 instead of dividing
  // by it.
  static std::uint32_t PenalisedSpeed(std::uint32_t length, std::uint32_t speed, std::int32_t timePenalty);

  // Row k of the pointer table: the six pairs of turn index k.
  const TurnPenalty* GetRow(int turnIndex) const;

 private:
  std::array<std::array<TurnPenalty, kLevels>, kTurnIndexes> tables_{};
  std::array<const TurnPenalty*, kTurnIndexes> rows_{};
};
