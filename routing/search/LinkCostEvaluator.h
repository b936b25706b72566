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

struct LinkCostResult {
  std::int32_t cost = 0;
  std::uint8_t forbidden = 0;
  friend bool operator==(const LinkCostResult&, const LinkCostResult&) = default;
};

std::ostream& operator<<(std::ostream& os, const LinkCostResult& r);

class LinkCostEvaluator {
 public:
  LinkCostEvaluator() = default;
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
};
