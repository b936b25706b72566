/*
 * Chooses the formula for route step costs and applies the full cost rules, for the steps the
 * header's inlined plain way does not take. A seed step enters through Evaluate, which refuses
 * closed links and tags the current one, then goes through LinkCost to FullPairCost or the plain
 * way; pedestrians and bicycles branch off to PairCostOtherModes. The paths share the tag bit in
 * the blocks' labels, so the order in which pairs are evaluated affects the results. SetMode and
 * SetProfileCode belong before the first cost, as both change what it is computed from.
 */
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
struct RecordSide {
  std::uint32_t own = 0;
  std::uint32_t against = 0;
  std::uint32_t directed = 0;
  std::uint16_t attributes = 0;
  std::uint32_t* label = nullptr;  // null when the block has no label array

  // A one-way link counts as having information: one speed is zero, the other is not. Both zero
  // means nothing is known, which is not the same as closed.
  bool HasSpeedInfo() const { return own != 0 || against != 0; }
  bool HasTag() const { return label != nullptr && (*label & search_label::kTag) != 0; }
  // Const because it writes through the pointer: the tag lands in the block's label and outlives
  // this side.
  void Tag() const {
    if (label != nullptr) *label |= search_label::kTag;
  }
  bool Has(std::uint8_t flag) const { return ((attributes >> 8) & flag) != 0; }
};

// A block's speed table takes precedence over the record. Record bytes 2 and 3 of 0x05 and 0x19
// form 0x1905, which gives own 50 and against 5.
RecordSide Read(const std::uint8_t* record, const RoutingBlock* block, std::uint32_t link) {
  RecordSide s;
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

}  // namespace

std::ostream& operator<<(std::ostream& os, const LinkCostResult& r) {
  return os << "{cost " << r.cost << (r.forbidden ? ", forbidden" : "") << "}";
}

// Without options the mode and factor stay as they were. The shifts 4, 6 and 8 give the factors
// 1368, 2472 and 6888.
std::int32_t LinkCostEvaluator::SetMode() {
  const RouteOptions* options = profile_ ? profile_->GetOptions() : nullptr;
  if (options == nullptr) return estimateFactor_;
  if (options->naviMode == RouteOptions::kPedestrian || options->naviMode == RouteOptions::kBicycle) {
    mode_ = 0;
    estimateFactor_ = 1000;
    return estimateFactor_;
  }
  // Modes 1 to 3 share one formula in Finish, so the shift alone sets the weight of time: length
  // 1000 at speed 50 costs 1320 with shift 4 and 6120 with shift 8. An unlisted value keeps the
  // earlier mode and shift.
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

bool LinkCostEvaluator::SetProfileCode(const LinkCostProfile* code) {
  const bool set = parameters_.SetProfile(code);
  // Copied even when the code is refused, so that turns_ agrees with whatever parameters_ now
  // holds.
  CopyTurns();
  return set;
}

bool LinkCostEvaluator::Evaluate(const LinkPair& pair, LinkCostResult* out) const {
  const RecordSide current = Read(pair.currentRecord, pair.currentBlock, pair.currentLink);
  const std::int32_t naviMode = profile_ ? profile_->GetNaviMode() : RouteOptions::kCar;
  if (profile_ != nullptr && profile_->IsMotorVehicle()) {
    // Tagging has to come before LinkCost: FullPairCost forbids a step from a successor with
    // speeds into a current link that has neither speeds nor tag.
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

void LinkCostEvaluator::CopyTurns() {
  for (int k = 0; k < LinkCostParameters::kTurnIndexes; ++k) {
    for (std::uint32_t level = 0; level < 8; ++level) turns_[k][level] = parameters_.Get(k, level);
  }
}

// Without options the result is not a motor vehicle, so FullPairCost passes the pair to
// PairCostOtherModes. Mode 4 is kept off the plain way because PlainPairCost has the blended
// formula built in.
LinkCostEvaluator::ProfileValues LinkCostEvaluator::ReadProfile() const {
  ProfileValues v;
  const RouteOptions* options = profile_ != nullptr ? profile_->GetOptions() : nullptr;
  v.motorVehicle = options != nullptr && options->IsMotorVehicle();
  v.naviMode = options != nullptr ? options->naviMode : RouteOptions::kCar;
  v.maximumSpeed = v.motorVehicle ? profile_->GetMaximumSpeed() : 0;
  v.avoidMask = profile_ ? profile_->GetAvoidMask() : 0;
  v.plainModes = v.motorVehicle && mode_ >= 1 && mode_ <= 3;
  return v;
}

bool LinkCostEvaluator::LinkCost(const LinkPair& pair, LinkCostResult* out) const {
  PairCost(CurrentSide(pair.currentRecord, pair.currentBlock, pair.currentLink), pair.successorRecord, pair.successorBlock,
           pair.successorLink, out);
  return true;
}

void LinkCostEvaluator::FullPairCost(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                     const RoutingBlock* successorBlock, std::uint32_t successorLink,
                                     LinkCostResult* out) const {
  if (!current.motorVehicle) return PairCostOtherModes(current, successorRecord, successorBlock, successorLink, out);
  std::uint32_t own = 0, against = 0;
  SuccessorSpeeds(successorRecord, successorBlock, successorLink, &own, &against);
  const std::uint32_t directed = link_id::IsReversed(successorLink) ? against : own;
  const bool successorHasSpeed = own != 0 || against != 0;
  const std::uint8_t successorFlags = successorRecord[5];
  // The successor's label only where a rule tags it.
  const auto tagSuccessor = [&] { Tag(successorBlock, successorLink); };
  // Read afresh at every use: tagging the successor tags the current link when they are one.
  const auto currentHasTag = [&] { return HasTag(current); };
  const bool currentHasSpeed = current.own != 0 || current.against != 0;
  const std::uint8_t currentFlags = static_cast<std::uint8_t>(current.attributes >> 8);

  std::uint64_t length = current.length;
  std::uint64_t v = 0;
  if (successorHasSpeed && directed == 0) return Forbid(out);
  if (currentHasSpeed) {
    // Evaluate refuses a closed current link before it gets here; a direct call must refuse
    // it too instead of dividing by its speed.
    if (current.directed == 0) return Forbid(out);
    v = current.directed;
  } else {
    if (successorHasSpeed && !currentHasTag()) return Forbid(out);
    // Passes the tag on link by link, so that a stretch without speeds stays usable from a tagged
    // seed onwards.
    if (!successorHasSpeed && currentHasTag()) tagSuccessor();
    // Makes unknown links dear: length 200 becomes 1200 at speed 3, which with shift 4 costs 7600
    // before any turn penalty.
    length += 1000;
    v = static_cast<std::uint64_t>(defaultSpeed_);
  }
  // An untagged current link is not forbidden here but gets a fixed length of 65535, replacing the
  // real one and any surcharge.
  if ((currentFlags & MapAttributeEntry::kFlagTagAttribute) == 0) {
    if ((successorFlags & MapAttributeEntry::kFlagTagAttribute) != 0 && !currentHasTag())
      length = 65535;
    else if ((successorFlags & MapAttributeEntry::kFlagTagAttribute) == 0 && currentHasTag())
      tagSuccessor();
  }
  if (v > current.maximumSpeed) v = current.maximumSpeed;
  // Without options the maximum speed is 0; no cost may divide by it.
  if (v == 0) v = 1;
  const std::uint32_t level = link_id::RoadLevel(successorLink);
  // Comes after the speed cap, since a turn's time is folded into a lower speed: length 300 at
  // speed 50 takes 18, a penalty of 12 makes it 30, and the speed drops to 30.
  if (level < 7 && link_id::RoadLevel(current.link) < 7) AddTurn(Turn(current, successorRecord, successorLink), &length, &v);
  Finish(current, successorRecord, length, v, out);
}

// Uses neither tags nor turn penalties. In mode 0, which SetMode picks for these travellers,
// Finish ignores the speed and the weighted length is the cost, before avoided attributes.
void LinkCostEvaluator::PairCostOtherModes(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                           const RoutingBlock* successorBlock, std::uint32_t successorLink,
                                           LinkCostResult* out) const {
  std::uint32_t own = 0, against = 0;
  SuccessorSpeeds(successorRecord, successorBlock, successorLink, &own, &against);
  const std::uint32_t directed = link_id::IsReversed(successorLink) ? against : own;
  const bool successorHasSpeed = own != 0 || against != 0;
  const std::uint8_t successorFlags = successorRecord[5];
  const bool currentHasSpeed = current.own != 0 || current.against != 0;
  const std::uint8_t currentFlags = static_cast<std::uint8_t>(current.attributes >> 8);
  std::uint64_t length = current.length;
  std::uint64_t v = 0;
  // The refusal works one way: a flagged successor may not lead into an unflagged current link,
  // while the reverse is allowed.
  if ((currentFlags & MapAttributeEntry::kFlagNonMotor) == 0) {
    if ((successorFlags & MapAttributeEntry::kFlagNonMotor) != 0) {
      Forbid(out);
      return;
    }
    length += 1000;
  }
  // The surcharge is already in the length and is scaled with it: 500 on an unflagged level 1 link
  // becomes 3000.
  switch (link_id::RoadLevel(current.link)) {
    case 0:
    case 1:
      length *= 2;
      break;
    case 2:
      length += length / 2;
      break;
    case 5:
      if (current.naviMode == RouteOptions::kBicycle) length *= 4;
      break;
    default:
      break;
  }
  // Bicycles respect a successor closed in its direction of travel; pedestrians may walk against
  // it.
  if (current.naviMode == RouteOptions::kBicycle) {
    if (successorHasSpeed && directed == 0) {
      Forbid(out);
      return;
    }
    v = profile_ ? profile_->SpeedFor(0xFFFFFFFFu, !currentHasSpeed) : 1;
  } else {
    v = profile_ ? static_cast<std::uint64_t>(profile_->GetPedestrianSpeed()) : 1;
  }
  if (v == 0) v = 1;
  Finish(current, successorRecord, length, v, out);
}
