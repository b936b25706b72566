// The lanes of the approach at the junction: for each lane of the travel direction at the junction
// end of the approach link, the arrows painted on it with the arm each arrow leads to. The rule
// that creates the manoeuvre hands in the pictogram code of every arm and of the exit first; the
// lanes stay only when every arrow's arm has a code and some lane leads to the exit.
//
// Lane data of a link (its lane entries, ordered from the link's first node to its second): value
// A is the lane mask of travel from the first node to the second, value B that of the other way
// (bits 0-9 are lanes). Per item (arrow): the high code is the lane index, the low code the arrow
// kind, flag A clear marks an arrow of the second-to-first direction, and flag B tells that the
// value is the target link id; without it the value is an index into the links of the junction's
// first node.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"

struct LaneArrow {
  int link = 0;               // the arm the arrow leads to
  std::uint8_t armCode = 0;   // its pictogram code
  std::uint8_t lane = 0;      // lane number
  std::uint8_t arrowKind = 0; // 0-15, handed on unchanged

  friend bool operator==(const LaneArrow&, const LaneArrow&) = default;
};

std::ostream& operator<<(std::ostream& os, const LaneArrow& arrow);

class LaneLayer : public GuidanceLayer {
 public:
  explicit LaneLayer(GuidanceContext* context) : GuidanceLayer(context) {}

  void SetArmCode(std::int32_t link, int code);
  void SetExitCode(int code) { exitCode_ = static_cast<std::uint8_t>(code); }
  int Calculate();
  int GetLaneCount() const { return static_cast<int>(lanes_.size()); }
  // Null past the end.
  const LaneArrow* GetLaneItem(int index) const;

  void OnRequestDone(int /*requestId*/, int /*unused*/, int /*value*/) override {}
  void Reset(int firstLink, int nextLink) override;
  void Dump() override {}

 private:
  void Collect();

  std::uint8_t missingCode_ = 0;
  std::uint8_t exitCode_ = 0;
  std::uint8_t exitLanePresent_ = 0;
  std::vector<LaneArrow> lanes_;
  IntMap armCodes_;
};
