/*
 * Requests the shape of each junction arm from the map server and turns the answers into compass
 * directions plus an offset that makes them relative to the approach. Calculate can be called
 * again while the status is kCalculating: it waits for the junction links, submits one request per
 * arm, then tries to finish. Shapes that are there at once go straight to Process, later ones
 * reach it through OnRequestDone, and both paths lead to Finish, which settles the status once
 * processed_ has caught up with expected_.
 */
#include "guidance/junction/ArmShapeLayer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/LinkEnds.h"

void DeleteShapes(ShapeMap& map) {
  MapPosition position = map.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    ArmShapeRecord* record = nullptr;
    map.GetNextAssoc(position, link, record);
    // GetNextAssoc has already moved the position on, so deleting here does not disturb the walk;
    // RemoveAll then drops the dangling pointers.
    delete record;
  }
  map.RemoveAll();
}

ArmShapeLayer::~ArmShapeLayer() {
  // Pending requests write into the records, so they are withdrawn before the records go; Reset
  // keeps the same order.
  requests_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr);
  DeleteShapes(shapes_);
}

void ArmShapeLayer::Process(std::int32_t link, ArmShapeRecord* record) {
  ++processed_;
  std::int32_t known = 0;
  // A link that already has a direction gets the reverse entered under its TurnRound key: 270
  // gives (270 + 180) % 360 = 90.
  if (directions_.Lookup(link, known)) {
    directions_[TurnRound(link)] = (known + 180) % 360;
    return;
  }
  record->DerivePoints();
  int direction = 0;
  if (record->GetDirection(&direction)) directions_[link] = direction;
}

void ArmShapeLayer::Finish() {
  if (status_ == kError || step_ != 2 || processed_ < expected_) return;
  // Every arm has been looked at, also those too short to give a direction; the approach needs
  // one, as every other direction is measured from it.
  std::int32_t approach = 0;
  if (!directions_.Lookup(ArmKey(firstLink_), approach)) {
    status_ = kError;
    return;
  }
  // With an approach of 90 the offset is 270, so an arm at 270 becomes (270 + 270) % 360 = 180,
  // straight on. An approach of 0 gives 360, which the modulo in GetRelativeDirection removes.
  approachOffset_ = static_cast<std::uint16_t>(360 - approach);
  status_ = kCalculated;
}

int ArmShapeLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  JunctionLinksLayer* links = context_->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  if (step_ == 0) {
    const int status = links->Calculate();
    if (status == kError) status_ = kError;
    if (status != kCalculated) return status_;
    step_ = 1;
  }
  if (step_ == 1) {
    MapDataServer* server = context_->GetMapServer();
    const IntMap& arms = links->GetArms();
    const int count = arms.GetCount();
    DeleteShapes(shapes_);
    directions_.RemoveAll();
    shapes_.InitHashTable(static_cast<std::uint32_t>(count + count / 2), false);
    directions_.InitHashTable(static_cast<std::uint32_t>(count + count / 2), false);
    expected_ = count;
    processed_ = 0;
    MapPosition position = arms.GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      std::int32_t node = 0;
      arms.GetNextAssoc(position, link, node);
      auto* record = new ArmShapeRecord(node);
      // The request is handed pointers to the record's fields; as a heap object the record keeps
      // its address when the map changes.
      shapes_[link] = record;
      if (server == nullptr) {
        status_ = kError;
        continue;
      }
      // A result other than 0 means that the answer comes later through OnRequestDone; with 0 the
      // record is already filled or marked as failed.
      if (server->SubmitElementPath(static_cast<std::uint32_t>(link), &record->requestNode, &record->found, 0, 1, 1,
                                    &record->failed, &record->shape, &record->pointCount, &record->polylineCount, 0,
                                    context_->GetControllerInterface(), &record->requestId, RequesterValue(),
                                    static_cast<std::uintptr_t>(link)) != 0) {
        requests_.Add(record->requestId);
      } else if (record->failed != 0) {
        status_ = kError;
      } else {
        Process(link, record);
      }
    }
    step_ = 2;
  }
  Finish();
  return status_;
}

void ArmShapeLayer::OnRequestDone(int requestId, int /*unused*/, int value) {
  if (!requests_.Take(requestId)) return;
  ArmShapeRecord* record = nullptr;
  // The value is the link given at submission, and the id must also match the record now stored
  // under it.
  if (!shapes_.Lookup(ArmKey(value), record) || record->requestId != requestId) return;
  if (record->failed != 0) {
    status_ = kError;
    return;
  }
  Process(ArmKey(value), record);
  Finish();
}

bool ArmShapeLayer::GetRelativeDirection(std::int32_t link, int* degrees) const {
  std::int32_t direction = 0;
  if (!directions_.Lookup(ArmKey(link), direction)) return false;
  *degrees = (direction + approachOffset_) % 360;
  return true;
}

int ArmShapeLayer::IsSpreadJunction(bool* spread) {
  const int status = Calculate();
  if (status != kCalculated) return status;
  *spread = false;
  const MapPoint* first = nullptr;
  MapPosition position = shapes_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    ArmShapeRecord* record = nullptr;
    shapes_.GetNextAssoc(position, link, record);
    if (!record->HasPoints()) continue;
    const MapPoint& start = record->PointAt(0);
    // The first arm with points is the yardstick: against a start at x 100, an x of 107 is still
    // the same node and 108 is not.
    if (first == nullptr) {
      first = &start;
    } else if (std::abs(start.x - first->x) > kSpreadUnits || std::abs(start.y - first->y) > kSpreadUnits) {
      *spread = true;
    }
  }
  return status;
}

void ArmShapeLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  requests_.Withdraw(context_->GetMapServer());
  DeleteShapes(shapes_);
  directions_.RemoveAll();
  step_ = 0;
  approachOffset_ = 0;
  expected_ = 0;
  processed_ = 0;
}

void ArmShapeLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d of %d arms, offset %d", GetStatusName(status_), processed_, expected_,
                approachOffset_);
}
