// The shape of every arm of the junction, from its attach node outwards, and the arm's direction:
// from the attach node to the point 15 m along the shape.
#pragma once

#include <cstdint>

#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/ArmShapeRecord.h"
#include "guidance/junction/PendingRequests.h"

using ShapeMap = HashMap<std::int32_t, ArmShapeRecord*, IntKeyTraits>;
// Deletes every record and empties the map.
void DeleteShapes(ShapeMap& map);

class ArmShapeLayer : public GuidanceLayer {
 public:
  // Arms whose first points differ by more than this in x or y start at different nodes.
  static constexpr int kSpreadUnits = 7;

  explicit ArmShapeLayer(GuidanceContext* context) : GuidanceLayer(context) {}
  ~ArmShapeLayer() override;

  int Calculate();
  // The arm's direction relative to the approach, without calculation: 0 for the approach link,
  // about 180 straight on. False when the arm has no direction.
  bool GetRelativeDirection(std::int32_t link, int* degrees) const;
  // Status; with 2, whether the arms start at different points (a junction of several nodes).
  int IsSpreadJunction(bool* spread);

  // Arm link -> direction in degrees (0 north, clockwise).
  const IntMap& GetDirections() const { return directions_; }
  const ShapeMap& GetShapes() const { return shapes_; }
  int GetApproachOffset() const { return approachOffset_; }

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  void Process(std::int32_t link, ArmShapeRecord* record);
  void Finish();

  std::uint8_t step_ = 0;
  std::uint16_t approachOffset_ = 0;
  IntMap directions_;
  ShapeMap shapes_;
  int expected_ = 0;   // arms whose shape was asked for
  int processed_ = 0;  // arms whose shape has been looked at, with or without a direction
  PendingRequests requests_;
};
