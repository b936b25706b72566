// Pair numbers for the arms that carry one road through the junction: where exactly two roads of
// one road class meet the junction, with equal attribute-2 flags, they get a common number.
#pragma once

#include <cstdint>

#include "foundation/GrowableArray.h"
#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"

class ThroughRoadLayer : public GuidanceLayer {
 public:
  explicit ThroughRoadLayer(GuidanceContext* context);
  ~ThroughRoadLayer() override;

  int Calculate();
  // Status; on 2 whether the link has a pair number.
  int IsPaired(std::int32_t link, bool* paired);
  // Status (3 when either link is -1); on 2 whether the approach and the next link share a number.
  int ApproachAndNextPaired(bool* paired);
  // Status; on 2 whether the approach link has a pair number.
  int IsApproachPaired(bool* paired);
  // The link's pair number, or -1.
  int GetPairNumber(std::int32_t link) const;
  const IntMap& GetPairNumbers() const { return pairNumbers_; }

  void OnRequestDone(int /*requestId*/, int /*unused*/, int /*value*/) override {}
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  void DeleteGroups();

  std::uint8_t step_ = 0;
  std::uint8_t nextPair_ = 0;
  HashMap<std::int32_t, IntArray*, IntKeyTraits> groups_;  // road class -> arms
  IntMap pairNumbers_;
};
