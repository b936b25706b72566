// Every arm's direction relative to the approach (0 the approach, about 180 straight on) as seen
// from the junction centre, so that a junction spread over several nodes still looks like one
// star of arms; a road of two carriageways counts as one arm.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/ArmAngle.h"

class ArmDirectionLayer : public GuidanceLayer {
 public:
  explicit ArmDirectionLayer(GuidanceContext* context);
  ~ArmDirectionLayer() override = default;

  int Calculate();
  // Arm link -> direction relative to the approach.
  const IntMap& GetDirections() const { return directions_; }

  void OnRequestDone(int /*requestId*/, int /*unused*/, int /*value*/) override {}
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  int OrdinaryJunction();
  int Roundabout();
  // Appends the arm with the angle at which it lies seen from the junction centre.
  void AddArm(std::int32_t link);
  void Resolve(int threshold);
  void MakeRelative();

  std::uint8_t step_ = 0;
  std::uint8_t method_ = 0;  // 0 ordinary junction, 1 roundabout
  std::uint8_t useMidPoints_ = 0;
  IntMap directions_;
  std::vector<ArmAngle> angles_;
};
