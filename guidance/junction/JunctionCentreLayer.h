// One centre point for the junction: where the lines of its arms cross (arms that run nearly
// parallel contribute the midpoint of their starts instead), or, at a roundabout, the mean of the
// ring's shape points.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MapPoint.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/PendingRequests.h"

class JunctionCentreLayer : public GuidanceLayer {
 public:
  // Candidates this close to the mean start point (in x and in y, borders included) count.
  static constexpr int kCandidateWindow = 20;

  explicit JunctionCentreLayer(GuidanceContext* context);
  ~JunctionCentreLayer() override;

  // The centre of arms given by their shapes (arms with fewer than 2 points take no part); false
  // when no arm has a shape.
  static bool CentreOfArms(const std::vector<const ArmShapeRecord*>& arms, MapPoint* centre);

  int Calculate();
  const MapPoint& GetCentre() const { return centre_; }

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  int ArmMethod();
  int RoundaboutMethod();

  std::uint8_t step_ = 0;
  int pending_ = 0;
  MapPoint centre_;
  ShapeMap ringShapes_;
  PendingRequests requests_;
};
