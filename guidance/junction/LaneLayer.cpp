/*
 * Builds the lane arrows for the approach link from the lane entry at its junction end. Collect
 * picks the lanes of the travel direction, resolves the link each arrow points to and looks up
 * that link's arm code. Calculate then keeps the list only as a whole: one link without a code, or
 * no arrow with the exit code, empties it. The arm codes must be set before Calculate, since a
 * finished result is not worked out again until Reset.
 */
#include "guidance/junction/LaneLayer.h"

#include <bit>
#include <ostream>

#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
constexpr unsigned kLaneBits = 0x3FF;  // lanes 0-9
constexpr int kMaxLanes = 10;
}  // namespace

std::ostream& operator<<(std::ostream& os, const LaneArrow& arrow) {
  return os << "LaneArrow{lane=" << int(arrow.lane) << " link=" << arrow.link << " code=" << int(arrow.armCode)
            << " kind=" << int(arrow.arrowKind) << "}";
}

// Cut to 8 bits to match the arrow's armCode, with which exitCode_ is compared: 300 is stored as
// 44.
void LaneLayer::SetArmCode(std::int32_t link, int code) { armCodes_[ArmKey(link)] = code & 0xFF; }

// The pointer leads into lanes_ and is no longer valid once Reset or Calculate changes the list.
const LaneArrow* LaneLayer::GetLaneItem(int index) const {
  if (index < 0 || index >= GetLaneCount()) return nullptr;
  return &lanes_[static_cast<std::size_t>(index)];
}

void LaneLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  lanes_.clear();
  armCodes_.RemoveAll();
  missingCode_ = 0;
  exitLanePresent_ = 0;
}

int LaneLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  Collect();
  // Having no lane data is a valid result too: the status is kCalculated and the list empty.
  status_ = kCalculated;
  if (missingCode_ != 0 || exitLanePresent_ == 0) lanes_.clear();
  return status_;
}

void LaneLayer::Collect() {
  auto* attributes = context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  auto* links = context_->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  if (attributes == nullptr || firstLink_ == -1) return;
  bool forward = false;
  const ManoeuvreCandidate* candidate = attributes->FindCandidate(firstLink_);
  if (candidate == nullptr || candidate->info.entries.empty()) return;
  attributes->IsForwardFromJunction(firstLink_, &forward);
  // The junction lies at the end of the link the vehicle reaches last: its first node when the
  // link is driven from its second node to its first.
  const RouteLaneEntry& entry = forward ? candidate->info.entries.front() : candidate->info.entries.back();
  // Going through 16 bits keeps a negative value from extending its sign; kLaneBits then leaves
  // the ten lanes.
  const unsigned maskA = static_cast<std::uint16_t>(entry.valueA);
  const unsigned maskB = static_cast<std::uint16_t>(entry.valueB);
  const unsigned mask = (forward ? maskB : maskA) & kLaneBits;
  if (mask == 0) return;
  const int total = std::popcount(maskA & kLaneBits) + std::popcount(maskB & kLaneBits);
  for (int i = 0; i < kMaxLanes; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    for (const RouteLaneItem& item : entry.items) {
      const bool secondToFirst = item.flagA == 0;
      // Items of other lanes or of the opposite direction are skipped. One lane may match several
      // items and then gives several arrows.
      if (item.codeHigh != i || secondToFirst != forward) continue;
      LaneArrow arrow;
      arrow.lane = static_cast<std::uint8_t>(forward ? total - i : i);
      arrow.arrowKind = item.codeLow;
      // With flagB set the item holds the link itself, else an index into the first node's links.
      // That list is filled by the junction links layer's walk, which is not started here; an
      // index beyond it gives -1.
      arrow.link = item.flagB != 0 ? static_cast<int>(item.value)
                                   : (links != nullptr ? links->GetFirstNodeLink(static_cast<int>(item.value)) : -1);
      std::int32_t code = 0;
      if (armCodes_.Lookup(ArmKey(arrow.link), code)) {
        arrow.armCode = static_cast<std::uint8_t>(code);
        if (arrow.armCode == exitCode_) exitLanePresent_ = 1;
      } else {
        missingCode_ = 1;
      }
      lanes_.push_back(arrow);
    }
  }
}
