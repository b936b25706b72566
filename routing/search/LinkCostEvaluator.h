// The cost of one step of the route search: a link (the current one) together with the link
// travelled just before it (the successor; the search runs from the targets against the
// direction of travel). The cost is one non-negative integer from the current link's length and
// speed, the optimisation mode, the turn penalties of the cost tables and the avoided
// attributes; a transition that cannot be driven is forbidden.
//
// Modes: 0 length; 1 to 3 length blended with time, L + (L << shift) / v; 4 time, 3L / v.
//
// Tag rules for motor vehicles: a label of a link without speed information carries the tag,
// and so do the links reached from it that also lack speed information (or the tag attribute):
// a route may leave such a stretch towards real roads but must not enter it from them.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/LinkId.h"
#include "engine/map/MapAttributeEntry.h"
#include "routing/blocks/LinkCostParameters.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/SearchCostLabel.h"

class RouteProfile;

struct LinkPair {
  const std::uint8_t* currentRecord = nullptr;    // 8-byte link record
  const std::uint8_t* successorRecord = nullptr;
  RoutingBlock* currentBlock = nullptr;
  RoutingBlock* successorBlock = nullptr;
  std::uint32_t currentLink = 0;
  std::uint32_t successorLink = 0;
};

// The current link's side of its transitions, read once for all successors of the link: its
// speeds and attributes, its label (whose tag bit is read afresh at every use, as a successor's
// rules may set it), length and departure sector, and the profile's values the rules ask for.
// Whether the link's transitions take the plain way (see LinkCostEvaluator::PlainPairCost), and
// its speed there, are worked out with it.
struct LinkCostSide {
  const std::uint8_t* record = nullptr;
  std::uint32_t* label = nullptr;  // null when the block has no label array
  std::uint32_t link = 0;
  std::uint32_t own = 0;
  std::uint32_t against = 0;
  std::uint32_t directed = 0;
  std::uint32_t length = 0;
  std::uint32_t maximumSpeed = 0;
  std::uint32_t avoidMask = 0;
  std::int32_t naviMode = 0;
  std::uint16_t attributes = 0;
  std::uint8_t departureSector = 0;
  bool motorVehicle = false;
  bool plain = false;
  // The plain way's speed (the link's, capped by the profile's maximum) and whether its tag
  // attribute rules apply (the link lacks the tag attribute).
  std::uint32_t plainSpeed = 1;
  bool tagRules = false;
};

// Quotients by a speed. The cost rules divide by a speed (1 to 127) for every successor the
// search evaluates; below 2^24 a dividend is divided by a multiplication with the speed's
// rounded-up reciprocal 2^31 / v and a shift, which gives the exact quotient (the rounding error
// of the reciprocal, under v / 2^31, times a dividend below 2^24 stays under 1 / v) and takes a
// fraction of a division's time. Anything else is divided.
namespace speed_quotient {
constexpr int kShift = 31;
constexpr std::uint64_t kDividendLimit = std::uint64_t{1} << 24;
constexpr std::uint32_t kSpeeds = 128;
struct Reciprocals {
  std::uint64_t of[kSpeeds] = {};
  constexpr Reciprocals() {
    for (std::uint64_t v = 1; v < kSpeeds; ++v) of[v] = ((std::uint64_t{1} << kShift) + v - 1) / v;
  }
};
inline constexpr Reciprocals kReciprocals;
// n / v for v > 0.
inline std::uint64_t Divide(std::uint64_t n, std::uint64_t v) {
  if (v < kSpeeds && n < kDividendLimit) return (n * kReciprocals.of[v]) >> kShift;
  return n / v;
}
}  // namespace speed_quotient

struct LinkCostResult {
  std::int32_t cost = 0;
  std::uint8_t forbidden = 0;
  friend bool operator==(const LinkCostResult&, const LinkCostResult&) = default;
};

std::ostream& operator<<(std::ostream& os, const LinkCostResult& r);

class LinkCostEvaluator {
 public:
  LinkCostEvaluator() { CopyTurns(); }
  virtual ~LinkCostEvaluator() = default;

  void SetProfile(RouteProfile* profile) { profile_ = profile; }
  // The mode from the profile's options; answers the estimate factor.
  std::int32_t SetMode();
  // Fills the turn penalty tables; false when the code is not 4, 5 or 6.
  bool SetProfileCode(const LinkCostProfile* code);

  // The full evaluation of the search's seed steps: also refuses a current link whose direction
  // of travel is closed and tags the current link (see above). Answers true.
  bool Evaluate(const LinkPair& pair, LinkCostResult* out) const;
  // The cost of the pair; forbidden transitions answer cost -1 with the flag set.
  bool LinkCost(const LinkPair& pair, LinkCostResult* out) const;

  // The search's per-link split of LinkCost: the current link's side once, then each successor.
  // PairCost(CurrentSide(current), successor) answers what LinkCost answers for the pair. The
  // motor vehicles' rules run for every successor the search evaluates: defined below, where the
  // link expander inlines them.
  LinkCostSide CurrentSide(const std::uint8_t* record, const RoutingBlock* block, std::uint32_t link) const {
    return CurrentSide(record, block, link, ReadProfile());
  }
  // The profile's values a current side holds, read once for the links of a search step.
  struct ProfileValues {
    std::uint32_t maximumSpeed = 0;
    std::uint32_t avoidMask = 0;
    std::int32_t naviMode = 0;
    bool motorVehicle = false;
    // A motor vehicle in the modes 1 to 3: its links may take the plain way.
    bool plainModes = false;
  };
  ProfileValues ReadProfile() const;
  // CurrentSide with the profile's values at hand.
  LinkCostSide CurrentSide(const std::uint8_t* record, const RoutingBlock* block, std::uint32_t link,
                           const ProfileValues& profile) const {
    LinkCostSide s;
    ReadCurrentSide(record, block, link, profile, &s);
    return s;
  }
  // The same into *s, every field written (the search's every link: inline, in place).
  [[gnu::always_inline]] inline void ReadCurrentSide(const std::uint8_t* record, const RoutingBlock* block,
                                                     std::uint32_t link, const ProfileValues& profile,
                                                     LinkCostSide* s) const;
  void PairCost(const LinkCostSide& current, const std::uint8_t* successorRecord, const RoutingBlock* successorBlock,
                std::uint32_t successorLink, LinkCostResult* out) const {
    PairCostInline(current, successorRecord, successorBlock, successorLink, out);
  }
  // The same, always inlined: the search's successor pass.
  [[gnu::always_inline]] inline void PairCostInline(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                                    const RoutingBlock* successorBlock, std::uint32_t successorLink,
                                                    LinkCostResult* out) const;

  const LinkCostParameters& GetParameters() const { return parameters_; }
  std::int32_t GetMode() const { return mode_; }
  std::int32_t GetTimeShift() const { return timeShift_; }
  std::int32_t GetEstimateFactor() const { return estimateFactor_; }

 private:
  static void Forbid(LinkCostResult* out) {
    out->cost = -1;
    out->forbidden = 1;
  }
  // A transition that can be driven, at that cost: a cost is a non-negative int32, the largest
  // standing for any longer way.
  static void Allow(std::uint64_t cost, LinkCostResult* out) {
    out->cost = cost > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(cost);
    out->forbidden = 0;
  }
  // The successor's speeds (from its block's speed table when there is one, else its record).
  static void SuccessorSpeeds(const std::uint8_t* record, const RoutingBlock* block, std::uint32_t link,
                              std::uint32_t* own, std::uint32_t* against);
  // PairCost's usual case, in fewer steps: a motor vehicle, the current link with speed
  // information, open in its direction, at a road level below 7, without avoided attributes, in
  // the modes 1 to 3, and the successor without a speed table. The same rules as PairCost's.
  [[gnu::always_inline]] void PlainPairCost(const LinkCostSide& current, const std::uint8_t* successorRecord, const RoutingBlock* successorBlock,
                     std::uint32_t successorLink, LinkCostResult* out) const;
  // The turn penalty of entering the successor from the current link (road level below 7 for both).
  [[gnu::always_inline]] inline TurnPenalty Turn(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                                 std::uint32_t successorLink) const;
  // A turn penalty added to the transition's length and, through its time, to its speed.
  [[gnu::always_inline]] static inline void AddTurn(const TurnPenalty& turn, std::uint64_t* length, std::uint64_t* v);
  static void Tag(const RoutingBlock* block, std::uint32_t link) {
    if (block != nullptr && block->labels != nullptr) block->labels[link_id::DirectedIndex(link)] |= search_label::kTag;
  }
  static bool HasTag(const LinkCostSide& current) {
    return current.label != nullptr && (*current.label & search_label::kTag) != 0;
  }
  // PairCost by the full rules: every mode and case (out of line, so that the search's successor
  // pass stays small around the plain way).
  void FullPairCost(const LinkCostSide& current, const std::uint8_t* successorRecord, const RoutingBlock* successorBlock,
                    std::uint32_t successorLink, LinkCostResult* out) const;
  // PairCost for pedestrians and bicycles.
  void PairCostOtherModes(const LinkCostSide& current, const std::uint8_t* successorRecord,
                          const RoutingBlock* successorBlock, std::uint32_t successorLink, LinkCostResult* out) const;
  // The cost of the transition from its length and speed: the mode's formula and the avoided
  // attributes.
  void Finish(const LinkCostSide& current, const std::uint8_t* successorRecord, std::uint64_t length, std::uint64_t v,
              LinkCostResult* out) const;

  std::int32_t defaultSpeed_ = 3;
  RouteProfile* profile_ = nullptr;
  std::int32_t mode_ = 0;
  std::int32_t timeShift_ = 0;
  std::int32_t estimateFactor_ = 0;
  LinkCostParameters parameters_;
  // The parameters' turn penalties by turn index and road level (levels 6 and 7: none), copied
  // whenever the parameters change so that a successor's cost reads them without a call.
  TurnPenalty turns_[LinkCostParameters::kTurnIndexes][8] = {};
  void CopyTurns();
};

inline void LinkCostEvaluator::ReadCurrentSide(const std::uint8_t* record, const RoutingBlock* block, std::uint32_t link,
                                               const ProfileValues& profile, LinkCostSide* s) const {
  // Read into locals first: the record's bytes are read once, not again after every store.
  std::uint32_t own = 0, against = 0;
  SuccessorSpeeds(record, block, link, &own, &against);
  const bool reversed = link_id::IsReversed(link);
  const std::uint32_t directed = reversed ? against : own;
  const std::uint16_t attributes = static_cast<std::uint16_t>(record[4] | (record[5] << 8));
  const std::uint32_t length = MapAttributeEntry::Decode(record).Length();
  // The heading sector where the link leaves the node between it and its successor: its start
  // (bits 5-7) when travelled along its drawing order, its end (bits 2-4) when against it. Shifted
  // by the direction rather than chosen by a branch: the directions of the links the search meets
  // follow no pattern a branch predictor could learn.
  const auto departureSector = static_cast<std::uint8_t>((record[4] >> (5 - 3 * static_cast<unsigned>(reversed))) & 7);
  const std::uint32_t v = directed < profile.maximumSpeed ? directed : profile.maximumSpeed;
  s->record = record;
  s->label = block != nullptr && block->labels != nullptr ? &block->labels[link_id::DirectedIndex(link)] : nullptr;
  s->link = link;
  s->own = own;
  s->against = against;
  s->directed = directed;
  s->length = length;
  s->maximumSpeed = profile.maximumSpeed;
  s->avoidMask = profile.avoidMask;
  s->naviMode = profile.naviMode;
  s->attributes = attributes;
  s->departureSector = departureSector;
  s->motorVehicle = profile.motorVehicle;
  // Open in its direction: it has speed information.
  s->plain = profile.plainModes && directed != 0 && link_id::RoadLevel(link) < 7 && (attributes & profile.avoidMask) == 0;
  s->plainSpeed = v == 0 ? 1 : v;
  s->tagRules = ((attributes >> 8) & MapAttributeEntry::kFlagTagAttribute) == 0;
}

inline void LinkCostEvaluator::SuccessorSpeeds(const std::uint8_t* record, const RoutingBlock* block,
                                               std::uint32_t link, std::uint32_t* own, std::uint32_t* against) {
  const std::uint32_t element = link_id::IndexInBlock(link);
  if (block != nullptr && block->speedTable != nullptr) {
    *own = block->speedTable[element] & 0x7Fu;
    *against = block->speedTable[RoutingBlock::kAgainst + element] & 0x7Fu;
  } else {
    const std::uint32_t w1 = static_cast<std::uint32_t>(record[2] | (record[3] << 8));
    *own = (w1 >> 7) & 0x7Fu;
    *against = w1 & 0x7Fu;
  }
}

inline void LinkCostEvaluator::Finish(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                      std::uint64_t length, std::uint64_t v, LinkCostResult* out) const {
  std::uint64_t cost = 0;
  switch (mode_) {
    case 0:
      cost = length;
      break;
    case 1:
    case 2:
    case 3:
      cost = length + speed_quotient::Divide(length << timeShift_, v);
      break;
    case 4:
      cost = speed_quotient::Divide(3 * length, v);
      break;
    default:
      cost = 0;
      break;
  }
  const std::uint32_t avoided = current.attributes & current.avoidMask;
  if (avoided != 0) {
    const std::uint32_t successorAttributes = static_cast<std::uint32_t>(successorRecord[4] | (successorRecord[5] << 8));
    cost *= (successorAttributes & avoided) != 0 ? 8 : 16;
  }
  Allow(cost, out);
}

inline void LinkCostEvaluator::PairCostInline(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                              const RoutingBlock* successorBlock, std::uint32_t successorLink,
                                              LinkCostResult* out) const {
  if (current.plain && (successorBlock == nullptr || successorBlock->speedTable == nullptr))
    return PlainPairCost(current, successorRecord, successorBlock, successorLink, out);
  FullPairCost(current, successorRecord, successorBlock, successorLink, out);
}

inline TurnPenalty LinkCostEvaluator::Turn(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                           std::uint32_t successorLink) const {
  // The turn from the successor (its arrival sector: its end's, bits 2-4, along its drawing order,
  // its start's, bits 5-7, against it) into the current link, the direction picked by a shift.
  const unsigned reversed = link_id::IsReversed(successorLink) ? 1u : 0u;
  const auto arrival = static_cast<int>((successorRecord[4] >> (2 + 3 * reversed)) & 7u);
  const int turnIndex = LinkCostParameters::TurnIndex(successorLink, arrival, current.link, current.departureSector);
  return turns_[turnIndex][link_id::RoadLevel(successorLink)];
}

inline void LinkCostEvaluator::AddTurn(const TurnPenalty& turn, std::uint64_t* length, std::uint64_t* v) {
  if (turn.time > 0) {
    const std::uint64_t time = speed_quotient::Divide(3 * *length, *v) + static_cast<std::uint64_t>(turn.time);
    *v = 3 * *length / time;
    *v += *v == 0 ? 1 : 0;
  }
  if (turn.distance > 0) *length += static_cast<std::uint64_t>(turn.distance);
}

inline void LinkCostEvaluator::PlainPairCost(const LinkCostSide& current, const std::uint8_t* successorRecord,
                                             const RoutingBlock* successorBlock, std::uint32_t successorLink,
                                             LinkCostResult* out) const {
  // Both speeds in bits 0-13 of the record's second word: own in 7-13, against in 0-6.
  const std::uint32_t speeds = static_cast<std::uint32_t>(successorRecord[2] | (successorRecord[3] << 8)) & 0x3FFFu;
  const std::uint32_t directed = (speeds >> (link_id::IsReversed(successorLink) ? 0 : 7)) & 0x7Fu;
  // A successor with speed information that is closed in its direction of travel.
  if (speeds != 0 && directed == 0) return Forbid(out);
  std::uint64_t length = current.length;
  std::uint64_t v = current.plainSpeed;
  if (current.tagRules) {
    if ((successorRecord[5] & MapAttributeEntry::kFlagTagAttribute) != 0) {
      if (!HasTag(current)) length = 65535;
    } else if (HasTag(current)) {
      Tag(successorBlock, successorLink);
    }
  }
  if (link_id::RoadLevel(successorLink) < 7) AddTurn(Turn(current, successorRecord, successorLink), &length, &v);
  Allow(length + speed_quotient::Divide(length << timeShift_, v), out);
}
