/*
 * Reduces the one-way arms of a junction to one entry per road. Calculate waits in turn for the
 * shape, attribute and name layers, and Pair then does all the work in one go. Pair makes an item
 * for each one-way arm and passes the items through three stages: dropping doubles, pairing by a
 * link reference, and pairing by direction and name. The done flag carries the outcome from stage
 * to stage, so that an arm settled early is not used again, while pairs_ collects the result.
 */
#include "guidance/junction/CarriagewayPairLayer.h"

#include <cstdio>
#include <ostream>

#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmNameLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/CircularDirections.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
constexpr std::uint32_t kPairBuckets = 10;
}

CarriagewayPairLayer::CarriagewayPairLayer(GuidanceContext* context) : GuidanceLayer(context) {
  pairs_.InitHashTable(kPairBuckets, false);
}

CarriagewayPairLayer::~CarriagewayPairLayer() { DeleteItems(); }

// The items are owned through plain pointers, so the list must not be cleared without deleting
// them first.
void CarriagewayPairLayer::DeleteItems() {
  for (CarriagewayItem* item : items_) delete item;
  items_.clear();
}

bool CarriagewayPairLayer::IsApproach(const CarriagewayItem& item) const { return item.link == ArmKey(firstLink_); }

void CarriagewayPairLayer::EnterPair(const CarriagewayItem& a, const CarriagewayItem& b) {
  // The approach is tested first, so it becomes the key even though it enters the junction. The
  // caller passes one leaving and one entering arm, so in the last branch it is b that leaves.
  if (IsApproach(a)) {
    pairs_[a.link] = b.link;
  } else if (IsApproach(b)) {
    pairs_[b.link] = a.link;
  } else if (a.leaving != 0) {
    pairs_[a.link] = b.link;
  } else {
    pairs_[b.link] = a.link;
  }
}

bool CarriagewayPairLayer::Pair() {
  if (firstLink_ == -1) return false;
  auto* attributes = context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  auto* shapes = context_->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  auto* names = context_->LayerAs<ArmNameLayer>(GuidanceLayerKind::kArmName);
  auto* links = context_->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  // A gap in the data clears this flag but does not stop the pairing; Calculate then reports
  // kError while pairs_ keeps what was found.
  bool complete = true;

  // Two-way arms stand for themselves; one-way arms are to be paired.
  MapPosition position = attributes->GetCandidates().GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    ManoeuvreCandidate* candidate = nullptr;
    attributes->GetCandidates().GetNextAssoc(position, link, candidate);
    if (candidate->flowClass == ManoeuvreCandidate::kNotAttached ||
        candidate->flowClass == ManoeuvreCandidate::kBothWays) {
      pairs_[link] = -1;
      continue;
    }
    auto* item = new CarriagewayItem;
    items_.push_back(item);
    item->link = link;
    std::int32_t direction = 0;
    if (shapes->GetDirections().Lookup(link, direction)) {
      item->direction = static_cast<std::uint16_t>(direction);
    } else {
      complete = false;
    }
    item->leaving = candidate->flowClass == ManoeuvreCandidate::kLeaving ? 1 : 0;
    // When no attach node is found, this value matches neither end and farNode stays 0.
    int attach = -1;
    links->GetAttachNode(link, &attach);
    const RouteLinkInfo& info = candidate->info;
    if (static_cast<std::uint32_t>(attach) == info.firstNode) {
      item->farNode = static_cast<int>(info.secondNode);
    } else if (static_cast<std::uint32_t>(attach) == info.secondNode) {
      item->farNode = static_cast<int>(info.firstNode);
    }
    if (info.linkKind != 0) {
      item->referenceKind = info.attributeKind;
      if (info.attributeKind == CarriagewayItem::kSameBlock) {
        // The partner shares all but the low eight bits of the link: 0x12305 with an attribute
        // byte of 0x1A gives 0x1231A.
        item->reference = static_cast<int>((static_cast<std::uint32_t>(link) & ~0xFFu) | info.attributeByte);
      } else if (info.attributeKind == CarriagewayItem::kFullLink) {
        item->reference = static_cast<int>(info.furtherValue);
      }
    }
    item->length = static_cast<int>(info.length);
  }

  // Two carriageways that lead into the junction from the same node: one is enough.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    CarriagewayItem& a = *items_[i];
    if (a.leaving != 0) continue;
    for (std::size_t j = i + 1; j < items_.size(); ++j) {
      CarriagewayItem& b = *items_[j];
      if (b.leaving != 0 || b.farNode != a.farNode) continue;
      // Of several such arms one survives. An ordinary arm gives way to a later one, but the
      // approach stays and the others are dropped instead, wherever it stands in the list. A
      // dropped arm gets no entry in pairs_.
      if (!IsApproach(a)) {
        a.done = 1;
        break;
      }
      if (!IsApproach(b)) b.done = 1;
    }
  }

  // Partners that the map data names.
  for (CarriagewayItem* a : items_) {
    // It is enough that one of the two arms names the other, since each item gets its turn as a.
    // Arms left over go on to the match by direction and name.
    if (a->done != 0 || a->referenceKind != CarriagewayItem::kFullLink) continue;
    for (CarriagewayItem* b : items_) {
      if (b == a || b->done != 0 || b->leaving == a->leaving || b->link != ArmKey(a->reference)) continue;
      a->done = 1;
      b->done = 1;
      EnterPair(*a, *b);
      break;
    }
  }

  // Partners by direction and name.
  const NameMatchOptions options(1, 1, 0);
  const IntMap& directions = shapes->GetDirections();
  for (std::size_t j = 0; j < items_.size(); ++j) {
    CarriagewayItem& a = *items_[j];
    if (a.done != 0) continue;
    CarriagewayItem* match = nullptr;
    bool ambiguous = false;
    // Starting after j is enough: an earlier item is either done or has already been tried against
    // this one. The first match in list order is taken, not the closest in angle.
    for (std::size_t k = j + 1; k < items_.size() && match == nullptr; ++k) {
      CarriagewayItem& b = *items_[k];
      if (b.done != 0 || b.leaving == a.leaving) continue;
      // Directions of 350 and 20 are 30 apart, so such arms can match across north.
      const int apart = CircularDistance(a.direction, b.direction);
      if (apart >= kMatchAngle) continue;
      bool same = false;
      if (names->SameName(b.link, a.link, &same, options) != kCalculated) {
        complete = false;
        continue;
      }
      if (!same) continue;
      match = &b;
      a.done = 1;
      b.done = 1;
      // A third arm exactly between the two could as well belong to either.
      MapPosition other = directions.GetStartPosition();
      while (other != nullptr) {
        std::int32_t link = 0;
        std::int32_t direction = 0;
        directions.GetNextAssoc(other, link, direction);
        if (link == a.link || link == b.link) continue;
        // The two distances add up to apart just when the third arm lies on the shorter arc, ends
        // included. Between 350 and 20, an arm at 5 gives 15 + 15 = 30 and is ambiguous; one at 40
        // gives 50 + 20 = 70 and is not.
        if (CircularDistance(direction, a.direction) + CircularDistance(direction, b.direction) == apart) {
          ambiguous = true;
        }
      }
    }
    if (match == nullptr) {
      pairs_[a.link] = -1;
    } else if (ambiguous) {
      // Both arms are marked done, so the loop will not come back to the partner and its own entry
      // has to be made here.
      pairs_[a.link] = -1;
      // The branches below choose the key by the same rule as EnterPair.
      pairs_[match->link] = -1;
    } else if (IsApproach(a)) {
      pairs_[a.link] = match->link;
    } else if (!IsApproach(*match) && a.leaving != 0) {
      pairs_[a.link] = match->link;
    } else {
      pairs_[match->link] = a.link;
    }
  }
  return complete;
}

int CarriagewayPairLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  // True only when the other layer has finished. An error is taken over as this layer's own;
  // otherwise the status stays kCalculating and the caller has to call again.
  auto wait = [this](int status) {
    if (status == kError) status_ = kError;
    return status == kCalculated;
  };
  // step_ remembers which layers have finished, so a repeated call resumes at the one still being
  // waited for.
  if (step_ == 0) {
    if (!wait(context_->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape)->Calculate())) return status_;
    step_ = 1;
  }
  if (step_ == 1) {
    if (!wait(context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute)->Calculate())) return status_;
    step_ = 2;
  }
  if (step_ == 2) {
    if (!wait(context_->LayerAs<ArmNameLayer>(GuidanceLayerKind::kArmName)->Calculate())) return status_;
    step_ = 3;
  }
  pairs_.RemoveAll();
  DeleteItems();
  status_ = Pair() ? kCalculated : kError;
  return status_;
}

void CarriagewayPairLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  step_ = 0;
  pairs_.RemoveAll();
  DeleteItems();
}

void CarriagewayPairLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d roads, %d one-way arms", GetStatusName(status_), pairs_.GetCount(),
                static_cast<int>(items_.size()));
}

std::ostream& operator<<(std::ostream& os, const CarriagewayItem& item) {
  return os << "{link " << item.link << ", dir " << item.direction << (item.leaving != 0 ? ", leaving" : ", entering")
            << ", far node " << item.farNode << (item.done != 0 ? ", done}" : "}");
}
