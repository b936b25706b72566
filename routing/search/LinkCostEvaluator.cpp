#include "routing/search/LinkCostEvaluator.h"

#include <ostream>

#include "engine/LinkId.h"
#include "engine/map/MapAttributeEntry.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/RouteProfile.h"
#include "routing/search/SearchCostLabel.h"

namespace {

// One side of a pair as the rules read it.
struct Side {
  std::uint32_t own = 0;
  std::uint32_t against = 0;
  std::uint32_t directed = 0;
  std::uint16_t attributes = 0;
  std::uint32_t* label = nullptr;  // null when the block has no label array

  bool HasSpeedInfo() const { return own != 0 || against != 0; }
  bool HasTag() const { return label != nullptr && (*label & search_label::kTag) != 0; }
  void Tag() const {
    if (label != nullptr) *label |= search_label::kTag;
  }
  bool Has(std::uint8_t flag) const { return ((attributes >> 8) & flag) != 0; }
};

Side Read(const std::uint8_t* record, const RoutingBlock* block, std::uint32_t link) {
  Side s;
  const std::uint32_t element = link_id::IndexInBlock(link);
  if (block != nullptr && block->speedTable != nullptr) {
    s.own = block->speedTable[element];
    s.against = block->speedTable[RoutingBlock::kAgainst + element];
  } else {
    const std::uint16_t w1 = static_cast<std::uint16_t>(record[2] | (record[3] << 8));
    s.own = (w1 >> 7) & 0x7F;
    s.against = w1 & 0x7F;
  }
  s.own &= 0x7F;
  s.against &= 0x7F;
  s.directed = link_id::IsReversed(link) ? s.against : s.own;
  s.attributes = static_cast<std::uint16_t>(record[4] | (record[5] << 8));
  if (block != nullptr && block->labels != nullptr) s.label = &block->labels[link_id::DirectedIndex(link)];
  return s;
}

std::uint32_t LengthOf(const std::uint8_t* record) {
  return MapAttributeEntry::Decode(record).Length();
}

// The heading sectors of a turn at the node between the successor (which arrives there) and the
// current link (which leaves it): the end of a link travelled along its drawing order, its start
// when travelled against it.
int ArrivalSector(const std::uint8_t* record, std::uint32_t link) {
  return link_id::IsReversed(link) ? (record[4] >> 5) & 7 : (record[4] >> 2) & 7;
}
int DepartureSector(const std::uint8_t* record, std::uint32_t link) {
  return link_id::IsReversed(link) ? (record[4] >> 2) & 7 : (record[4] >> 5) & 7;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const LinkCostResult& r) {
  return os << "{cost " << r.cost << (r.forbidden ? ", forbidden" : "") << "}";
}

std::int32_t LinkCostEvaluator::SetMode() {
  const RouteOptions* options = profile_ ? profile_->GetOptions() : nullptr;
  if (options == nullptr) return estimateFactor_;
  if (options->naviMode == RouteOptions::kPedestrian || options->naviMode == RouteOptions::kBicycle) {
    mode_ = 0;
    estimateFactor_ = 1000;
    return estimateFactor_;
  }
  switch (options->optimisation) {
    case 0:
      mode_ = 1;
      timeShift_ = 4;
      break;
    case 1:
      mode_ = 3;
      timeShift_ = 8;
      break;
    case 2:
      mode_ = 2;
      timeShift_ = 6;
      break;
    default:
      break;
  }
  estimateFactor_ = 23 * (1 << timeShift_) + 1000;
  return estimateFactor_;
}

bool LinkCostEvaluator::SetProfileCode(const LinkCostProfile* code) { return parameters_.SetProfile(code); }

bool LinkCostEvaluator::Evaluate(const LinkPair& pair, LinkCostResult* out) const {
  const Side current = Read(pair.currentRecord, pair.currentBlock, pair.currentLink);
  const std::int32_t naviMode = profile_ ? profile_->GetNaviMode() : RouteOptions::kCar;
  if (profile_ != nullptr && profile_->IsMotorVehicle()) {
    if (!current.HasSpeedInfo()) {
      current.Tag();
    } else if (current.directed == 0) {
      Forbid(out);
      return true;
    }
    if (!current.Has(MapAttributeEntry::kFlagTagAttribute)) current.Tag();
  }
  if (naviMode == RouteOptions::kBicycle && current.HasSpeedInfo() && current.directed == 0) {
    Forbid(out);
    return true;
  }
  return LinkCost(pair, out);
}

bool LinkCostEvaluator::LinkCost(const LinkPair& pair, LinkCostResult* out) const {
  const Side current = Read(pair.currentRecord, pair.currentBlock, pair.currentLink);
  const Side successor = Read(pair.successorRecord, pair.successorBlock, pair.successorLink);
  const std::int32_t naviMode = profile_ ? profile_->GetNaviMode() : RouteOptions::kCar;
  std::uint64_t length = LengthOf(pair.currentRecord);
  std::uint64_t v = 0;

  if (profile_ != nullptr && profile_->IsMotorVehicle()) {
    if (successor.HasSpeedInfo() && successor.directed == 0) {
      Forbid(out);
      return true;
    }
    if (current.HasSpeedInfo()) {
      // Evaluate refuses a closed current link before it gets here; a direct call must refuse
      // it too instead of dividing by its speed.
      if (current.directed == 0) {
        Forbid(out);
        return true;
      }
      v = current.directed;
    } else {
      if (successor.HasSpeedInfo() && !current.HasTag()) {
        Forbid(out);
        return true;
      }
      if (!successor.HasSpeedInfo() && current.HasTag()) successor.Tag();
      length += 1000;
      v = static_cast<std::uint64_t>(defaultSpeed_);
    }
    if (!current.Has(MapAttributeEntry::kFlagTagAttribute)) {
      if (successor.Has(MapAttributeEntry::kFlagTagAttribute) && !current.HasTag())
        length = 65535;
      else if (!successor.Has(MapAttributeEntry::kFlagTagAttribute) && current.HasTag())
        successor.Tag();
    }
    const std::uint64_t maximum = profile_->GetMaximumSpeed();
    if (v > maximum) v = maximum;
    // Without options the maximum speed is 0; no cost may divide by it.
    if (v == 0) v = 1;
    if (link_id::RoadLevel(pair.successorLink) < 7 && link_id::RoadLevel(pair.currentLink) < 7) {
      const TurnPenalty turn =
          parameters_.Lookup(pair.successorLink, ArrivalSector(pair.successorRecord, pair.successorLink),
                             pair.currentLink, DepartureSector(pair.currentRecord, pair.currentLink));
      if (turn.time > 0) {
        const std::uint64_t time = 3 * length / v + static_cast<std::uint64_t>(turn.time);
        v = 3 * length / time;
        if (v == 0) v = 1;
      }
      if (turn.distance > 0) length += static_cast<std::uint64_t>(turn.distance);
    }
  } else {
    if (!current.Has(MapAttributeEntry::kFlagNonMotor)) {
      if (successor.Has(MapAttributeEntry::kFlagNonMotor)) {
        Forbid(out);
        return true;
      }
      length += 1000;
    }
    switch (link_id::RoadLevel(pair.currentLink)) {
      case 0:
      case 1:
        length *= 2;
        break;
      case 2:
        length += length / 2;
        break;
      case 5:
        if (naviMode == RouteOptions::kBicycle) length *= 4;
        break;
      default:
        break;
    }
    if (naviMode == RouteOptions::kBicycle) {
      if (successor.HasSpeedInfo() && successor.directed == 0) {
        Forbid(out);
        return true;
      }
      v = profile_ ? profile_->SpeedFor(0xFFFFFFFFu, !current.HasSpeedInfo()) : 1;
    } else {
      v = profile_ ? static_cast<std::uint64_t>(profile_->GetPedestrianSpeed()) : 1;
    }
    if (v == 0) v = 1;
  }

  std::uint64_t cost = 0;
  switch (mode_) {
    case 0:
      cost = length;
      break;
    case 1:
    case 2:
    case 3:
      cost = length + (length << timeShift_) / v;
      break;
    case 4:
      cost = 3 * length / v;
      break;
    default:
      cost = 0;
      break;
  }
  const std::uint32_t avoid = profile_ ? profile_->GetAvoidMask() : 0;
  const std::uint32_t avoided = current.attributes & avoid;
  if (avoided != 0) cost *= (successor.attributes & avoided) != 0 ? 8 : 16;
  // A cost is a non-negative int32; the largest stands for any longer way.
  out->cost = cost > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(cost);
  out->forbidden = 0;
  return true;
}
