/*
 * Works out the direction of each junction arm and turns the results so that the approach lies at
 * 0. Calculate picks a method from the junction type: roundabouts and spread junctions measure
 * arms from the junction centre and settle them through Resolve, while a junction at one point
 * uses the arms' own shape directions. Each method waits for the layers it needs, and step_
 * remembers how far it got between calls.
 */
#include "guidance/junction/ArmDirectionLayer.h"

#include <cstdio>

#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/CarriagewayPairLayer.h"
#include "guidance/junction/CircularDirections.h"
#include "guidance/junction/JunctionCentreLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
constexpr std::uint32_t kDirectionBuckets = 19;
constexpr int kJunctionThreshold = 60;
// Lower than for ordinary junctions, so a roundabout arm is pulled towards its centre angle at a
// smaller difference.
constexpr int kRoundaboutThreshold = 20;
// The angle of an arm whose position cannot be told.
constexpr int kUnknownAngle = 180;
}  // namespace

ArmDirectionLayer::ArmDirectionLayer(GuidanceContext* context) : GuidanceLayer(context) {
  directions_.InitHashTable(kDirectionBuckets, false);
}

// Needs the shapes and the centre to be calculated. The arm keeps kUnknownAngle when its shape is
// absent, failed or empty, or lacks a required mid point; it is still appended, so it still gets a
// place in the order.
void ArmDirectionLayer::AddArm(std::int32_t link) {
  const ArmShapeLayer* shapes = context_->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  const MapPoint& centre = context_->LayerAs<JunctionCentreLayer>(GuidanceLayerKind::kJunctionCentre)->GetCentre();
  int angle = kUnknownAngle;
  ArmShapeRecord* record = nullptr;
  if (shapes->GetShapes().Lookup(ArmKey(link), record) && record->failed == 0 && record->HasPoints()) {
    const bool mid = method_ == 0 || useMidPoints_ != 0;
    // The mid point exists only where the shape has a far point.
    if (!mid || record->GetPointCount() >= 2) {
      const MapPoint& target = mid ? record->midPoint : record->PointAt(0);
      const int dx = target.x - centre.x;
      const int dy = target.y - centre.y;
      // A target exactly on the centre has no direction from it.
      if (dx != 0 || dy != 0) angle = DirectionFromVector(dx, dy);
    }
  }
  angles_.emplace_back(link, angle);
}

void ArmDirectionLayer::Resolve(int threshold) {
  const ArmShapeLayer* shapes = context_->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  ResolveArmAngles(angles_, threshold, shapes->GetDirections());
  // ResolveArmAngles has sorted angles_, so results are stored by link and not by position.
  for (const ArmAngle& angle : angles_) directions_[angle.link] = angle.direction;
  MakeRelative();
}

void ArmDirectionLayer::MakeRelative() {
  std::int32_t approach = 0;
  // Without an entry for the approach there is nothing to turn by, and the directions stay as they
  // are.
  if (!directions_.Lookup(ArmKey(firstLink_), approach)) return;
  MapPosition position = directions_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    std::int32_t direction = 0;
    directions_.GetNextAssoc(position, link, direction);
    // With the approach at 90, an arm at 270 becomes (270 + 270) % 360 = 180, and the approach
    // itself becomes 0. Adding 360 first keeps the sum from going negative. The approach was
    // copied before the loop, so rewriting its entry does not disturb the other arms.
    directions_[link] = ((360 - approach) + direction) % 360;
  }
}

int ArmDirectionLayer::OrdinaryJunction() {
  auto* pairs = context_->LayerAs<CarriagewayPairLayer>(GuidanceLayerKind::kCarriagewayPair);
  auto* shapes = context_->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  if (step_ == 0) {
    const int status = pairs->Calculate();
    if (status == kError) status_ = kError;
    if (status != kCalculated) return status_;
    bool spread = false;
    // The pairs are ready here, so the spread test must answer at once; a status other than
    // calculated is an error.
    if (shapes->IsSpreadJunction(&spread) != kCalculated) {
      status_ = kError;
      return status_;
    }
    // Stored so that a call repeated while the centre is pending resumes at the centre.
    step_ = spread ? 1 : 2;
  }
  if (step_ == 1) {
    const int status = context_->LayerAs<JunctionCentreLayer>(GuidanceLayerKind::kJunctionCentre)->Calculate();
    if (status == kError) status_ = kError;
    if (status != kCalculated) return status_;
    angles_.clear();
    MapPosition position = pairs->GetPairs().GetStartPosition();
    while (position != nullptr) {
      std::int32_t arm = 0;
      std::int32_t partner = 0;
      pairs->GetPairs().GetNextAssoc(position, arm, partner);
      AddArm(arm);
    }
    Resolve(kJunctionThreshold);
    status_ = kCalculated;
    return status_;
  }
  // All arms start at one point: their own directions, one per road.
  const IntMap& own = shapes->GetDirections();
  MapPosition position = pairs->GetPairs().GetStartPosition();
  while (position != nullptr) {
    std::int32_t arm = 0;
    std::int32_t partner = 0;
    pairs->GetPairs().GetNextAssoc(position, arm, partner);
    std::int32_t d = 0;
    std::int32_t e = 0;
    // An arm without a direction of its own gets no entry in the result.
    if (!own.Lookup(arm, d)) continue;
    // Carriageways at 170 and 190 give one arm at 180. Without a partner, or when the partner has
    // no direction, the arm's own direction stands.
    directions_[arm] = partner != -1 && own.Lookup(ArmKey(partner), e) ? CircularMean(d, e) : d;
  }
  MakeRelative();
  status_ = kCalculated;
  return status_;
}

int ArmDirectionLayer::Roundabout() {
  auto* shapes = context_->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  if (step_ == 0) {
    const int status = shapes->Calculate();
    if (status == kError) status_ = kError;
    if (status != kCalculated) return status_;
    step_ = 1;
  }
  const int status = context_->LayerAs<JunctionCentreLayer>(GuidanceLayerKind::kJunctionCentre)->Calculate();
  if (status == kError) status_ = kError;
  if (status != kCalculated) return status_;
  // Clears first because AddArm only appends, and it runs twice when angles coincide. Taking the
  // arms from the shape directions means ResolveArmAngles finds an own direction for each.
  auto addAll = [this, shapes] {
    angles_.clear();
    MapPosition position = shapes->GetDirections().GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      std::int32_t direction = 0;
      shapes->GetDirections().GetNextAssoc(position, link, direction);
      AddArm(link);
    }
  };
  addAll();
  // Arms that join the ring at one node lie at one angle from the centre: their mid points,
  // further out, tell them apart.
  if (HasEqualCentreAngles(angles_)) {
    useMidPoints_ = 1;
    addAll();
    // Cleared again so that the next roundabout calculation starts from the first points.
    useMidPoints_ = 0;
  }
  Resolve(kRoundaboutThreshold);
  status_ = kCalculated;
  return status_;
}

int ArmDirectionLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  int type = -1;
  const int typeStatus = context_->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType)->Calculate(&type);
  if (typeStatus == kError) status_ = kError;
  if (typeStatus != kCalculated) return status_;
  // step_ is shared by both methods, so the type must stay the same between calls until Reset.
  method_ = type == 3 || type == 4 ? 1 : 0;
  return method_ == 1 ? Roundabout() : OrdinaryJunction();
}

void ArmDirectionLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  step_ = 0;
  method_ = 0;
  useMidPoints_ = 0;
  // Only the entries go; the table was sized once in the constructor.
  directions_.RemoveAll();
  angles_.clear();
}

void ArmDirectionLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d directions, method %d", GetStatusName(status_), directions_.GetCount(),
                method_);
}
