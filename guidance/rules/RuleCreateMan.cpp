/*
 * Turns the placed arms of the current junction into a queued manoeuvre. Execute takes the arms
 * from the star layer and the junction type from its own layer, then reduces each arm's angle to a
 * pictogram sector, marking the one that carries the exit link. The same sectors are handed to the
 * lane layer, whose arrows are read back once every arm has been visited. A roundabout entry
 * queues a second manoeuvre for leaving it, directly after the first.
 */
#include "guidance/rules/RuleCreateMan.h"

#include <memory>

#include "engine/LinkId.h"
#include "guidance/controller/Manoeuvre.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LaneLayer.h"
#include "guidance/junction/PredictedLinkLayer.h"
#include "guidance/junction/RoundaboutLayer.h"
#include "guidance/junction/StarSectorLayer.h"
#include "guidance/rules/RuleSupport.h"

namespace {
// Several junction types share one pictogram family. Types outside the listed values, including
// the -1 that Execute uses when the type could not be calculated, give kNone.
int JunctionKind(int type) {
  switch (type) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
      return ManoeuvreLanes::kJunction;
    case 3:
      return ManoeuvreLanes::kRoundabout;
    case 4:
      return ManoeuvreLanes::kRoundaboutReverse;
    default:
      return ManoeuvreLanes::kNone;
  }
}

// 1 when the route's link at the index is travelled in its own direction.
std::uint8_t ForwardAt(GuidanceContext* context, int index) {
  // If the search leaves link at -1, the result is 1, so an unknown link counts as forward.
  std::int32_t link = -1;
  context->FindLinkFrom(index, &link);
  return link != -1 && link_id::IsReversed(static_cast<std::uint32_t>(link)) ? 0 : 1;
}

// Takes ownership; without a queue the manoeuvre is destroyed on return.
void Append(GuidanceContext* context, std::unique_ptr<Manoeuvre> manoeuvre) {
  if (ManoeuvreQueue* queue = context->GetQueue()) queue->Append(std::move(manoeuvre));
}
}  // namespace

int RuleCreateMan::Execute(GuidanceContext* context) {
  auto* star = context->LayerAs<StarSectorLayer>(GuidanceLayerKind::kStarSector);
  auto* types = context->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
  if (star == nullptr || types == nullptr) return kFailed;
  const int status = star->Calculate();
  if (status == GuidanceLayer::kError) return kFailed;
  if (status != GuidanceLayer::kCalculated) return kNotReady;
  const auto& items = star->GetItems();
  if (items.IsEmpty()) return kFailed;
  // An unknown type does not stop the rule: the manoeuvre is still queued with its arms, but gets
  // no lanes.
  int type = -1;
  if (types->Calculate(&type) != GuidanceLayer::kCalculated) type = -1;

  auto manoeuvre = std::make_unique<Manoeuvre>();
  manoeuvre->routeIndex = context->GetManoeuvreIndex();
  manoeuvre->forward = ForwardAt(context, manoeuvre->routeIndex);
  const int kind = JunctionKind(type);
  manoeuvre->junction.junctionType = kind;
  if (context->IsNewRoute()) {
    // Cleared only after the star layer has delivered, so a run that ended in kNotReady leaves the
    // flag for a later one.
    context->SetNewRoute(false);
    manoeuvre->firstOfRoute = 1;
    auto* predicted = context->LayerAs<PredictedLinkLayer>(GuidanceLayerKind::kPredictedLink);
    manoeuvre->predictedLink =
        predicted != nullptr && predicted->GetStatus() == GuidanceLayer::kCalculated ? predicted->GetPredictedLink() : -1;
  }

  auto* roundabout = context->LayerAs<RoundaboutLayer>(GuidanceLayerKind::kRoundabout);
  const bool enteringRoundabout = kind == ManoeuvreLanes::kRoundabout || kind == ManoeuvreLanes::kRoundaboutReverse;
  std::int32_t exit = -1;
  if (enteringRoundabout) {
    exit = roundabout != nullptr && roundabout->GetExitState() != RoundaboutLayer::kNoExit ? roundabout->GetExitLink() : 0;
  } else {
    exit = NextLink(context);
  }

  auto* lanes = context->LayerAs<LaneLayer>(GuidanceLayerKind::kLane);
  // Stays 0, the approach's own sector, when no arm matches the exit link.
  manoeuvre->junction.exitSector = 0;
  for (MapPosition position = items.GetStartPosition(); position != nullptr;) {
    std::int32_t key = 0;
    SectorItem* item = nullptr;
    items.GetNextAssoc(position, key, item);
    const bool isExit = SameLink(item->link, exit);
    int angle = item->direction;
    // Leaving a roundabout is drawn in a fixed shape: the exit at 270 or 90 degrees, the approach
    // at 0 and any other arm straight ahead, whatever their real angles.
    if (type == JunctionTypeLayer::kLeavingRoundabout3 || type == JunctionTypeLayer::kLeavingRoundabout4) {
      if (isExit) {
        angle = type == JunctionTypeLayer::kLeavingRoundabout3 ? 270 : 90;
      } else if (angle != 0) {
        angle = 180;
      }
    }
    // For example, 100 degrees gives (400 + 45) / 90 = 4, and 350 gives 16, which wraps to 0.
    const int code = DirectionCode(angle);
    if (lanes != nullptr) lanes->SetArmCode(item->link, code);
    manoeuvre->junction.SetArmBit(code);
    if (isExit) {
      if (lanes != nullptr) lanes->SetExitCode(code);
      manoeuvre->junction.exitSector = static_cast<std::uint16_t>(code);
    }
  }
  // Must follow the loop, which supplies the arm and exit codes to the lane layer.
  if (kind == ManoeuvreLanes::kJunction && lanes != nullptr && lanes->Calculate() == GuidanceLayer::kCalculated) {
    for (int i = 0; i < lanes->GetLaneCount(); ++i) {
      const LaneArrow* arrow = lanes->GetLaneItem(i);
      manoeuvre->junction.AddLaneItem({arrow->lane, arrow->armCode, arrow->arrowKind});
    }
  }
  Append(context, std::move(manoeuvre));

  if (enteringRoundabout) {
    auto leave = std::make_unique<Manoeuvre>();
    leave->routeIndex = roundabout != nullptr ? roundabout->GetExitIndex() : context->GetJunctionEndIndex();
    leave->forward = ForwardAt(context, leave->routeIndex);
    leave->junction.junctionType = ManoeuvreLanes::kJunctionAlt;
    // The leaving picture is built without star data: sectors 8 and 0 plus the exit, 12 for
    // kRoundabout or 4 for the reverse kind.
    const int exitCode = kind == ManoeuvreLanes::kRoundabout ? DirectionCode(270) : DirectionCode(90);
    leave->junction.SetArmBit(DirectionCode(180));
    leave->junction.SetArmBit(DirectionCode(0));
    leave->junction.SetArmBit(exitCode);
    leave->junction.exitSector = static_cast<std::uint16_t>(exitCode);
    Append(context, std::move(leave));
  }
  return kDone;
}
