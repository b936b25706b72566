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

#include "routing/blocks/LinkCostParameters.h"

class RouteProfile;
class RoutingBlock;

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
};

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
  // PairCost(CurrentSide(current), successor) answers what LinkCost answers for the pair.
  LinkCostSide CurrentSide(const std::uint8_t* record, const RoutingBlock* block, std::uint32_t link) const;
  void PairCost(const LinkCostSide& current, const std::uint8_t* successorRecord, const RoutingBlock* successorBlock,
                std::uint32_t successorLink, LinkCostResult* out) const;

  const LinkCostParameters& GetParameters() const { return parameters_; }
  std::int32_t GetMode() const { return mode_; }
  std::int32_t GetTimeShift() const { return timeShift_; }
  std::int32_t GetEstimateFactor() const { return estimateFactor_; }

 private:
  static void Forbid(LinkCostResult* out) {
    out->cost = -1;
    out->forbidden = 1;
  }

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
