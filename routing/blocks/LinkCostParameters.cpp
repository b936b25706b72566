#include "routing/blocks/LinkCostParameters.h"

#include <ostream>

#include "engine/LinkId.h"

namespace {

// Time penalties for levels 0 to 3 and level 4 (codes 5 and 6); the length penalty is 500 for a
// return onto the same link and 0 for every other turn.
struct PresetRow {
  std::int32_t time[4];
  std::int32_t level4;
};

constexpr PresetRow kPresets[LinkCostParameters::kTurnIndexes] = {
    {{60, 60, 60, 60}, 60},  // 0: back onto the same link
    {{6, 6, 6, 6}, 6},       // 1
    {{0, 2, 4, 6}, 6},       // 2
    {{0, 0, 2, 2}, 2},       // 3
    {{0, 0, 0, 2}, 2},       // 4
    {{0, 0, 4, 4}, 4},       // 5
    {{0, 6, 10, 10}, 10},    // 6
    {{10, 10, 12, 12}, 10},  // 7
    {{15, 15, 15, 15}, 15},  // 8: same sector, another link
};
constexpr std::int32_t kReturnDistance = 500;

}  // namespace

std::ostream& operator<<(std::ostream& os, const TurnPenalty& p) {
  return os << "(" << p.distance << ", " << p.time << ")";
}

LinkCostParameters::LinkCostParameters() {
  for (int k = 0; k < kTurnIndexes; ++k) rows_[k] = tables_[k].data();
}

bool LinkCostParameters::SetProfile(const LinkCostProfile* profile) {
  if (profile == nullptr) return false;
  const std::int32_t code = profile->code;
  if (code != 4 && code != 5 && code != 6) return false;
  for (int k = 0; k < kTurnIndexes; ++k) {
    const std::int32_t distance = k == 0 ? kReturnDistance : 0;
    for (int level = 0; level < 4; ++level) tables_[k][level] = {distance, kPresets[k].time[level]};
    tables_[k][4] = code == 4 ? TurnPenalty{} : TurnPenalty{distance, kPresets[k].level4};
    tables_[k][5] = TurnPenalty{};
  }
  // Turning back onto the same link costs the same on every level: free on the service roads and
  // paths of levels 4 and 5, a route would turn round in the first short stub it passes instead
  // of at the junction.
  for (int level = 4; level < kLevels; ++level) tables_[0][level] = {kReturnDistance, kPresets[0].level4};
  return true;
}

TurnPenalty LinkCostParameters::Get(int turnIndex, std::uint32_t level) const {
  if (turnIndex < 0 || turnIndex >= kTurnIndexes || level >= static_cast<std::uint32_t>(kLevels)) return {};
  return rows_[turnIndex][level];
}

TurnPenalty LinkCostParameters::Lookup(std::uint32_t linkA, int sectorA, std::uint32_t linkB, int sectorB) const {
  return Get(TurnIndex(linkA, sectorA, linkB, sectorB), link_id::RoadLevel(linkA));
}

const TurnPenalty* LinkCostParameters::GetRow(int turnIndex) const {
  return turnIndex < 0 || turnIndex >= kTurnIndexes ? nullptr : rows_[turnIndex];
}

std::uint32_t LinkCostParameters::PenalisedSpeed(std::uint32_t length, std::uint32_t speed, std::int32_t timePenalty) {
  if (timePenalty <= 0) return speed;
  const std::uint64_t l3 = std::uint64_t{length} * 3;
  const std::uint64_t v = speed == 0 ? 1 : speed;
  const std::uint64_t penalised = l3 / (l3 / v + static_cast<std::uint64_t>(timePenalty));
  return penalised == 0 ? 1 : static_cast<std::uint32_t>(penalised);
}
