// Tells the screens that the vehicle is still on its way to the start of the route: `approaching`
// is set once the vehicle, not yet guided, is more than 200 m from the route, and cleared when
// guidance runs or the vehicle comes within 39 m. Also mirrors the active route request's
// approach signal.
#pragma once

#include <cstdint>

#include "guidance/notices/GuidanceRule.h"

class RouteRequestManager;

// Reads the approach signal byte of a route request (the request manager provides it).
class ApproachSignalSource {
 public:
  virtual ~ApproachSignalSource() = default;
  virtual std::uint8_t GetApproachSignal(RouteRequestManager* request) = 0;
};

class ApproachFlagRule : public GuidanceRule {
 public:
  static constexpr int kFarFromRoute = 200;
  static constexpr int kAtRoute = 39;

  // Without a source the approach signal reads 0.
  explicit ApproachFlagRule(ApproachSignalSource* source = nullptr) : source_(source) {}
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

 private:
  std::uint8_t latched_ = 0;
  ApproachSignalSource* source_;
};
