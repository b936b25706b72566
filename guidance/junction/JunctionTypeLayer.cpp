/*
 * Finds the node at the end of the approach link and turns its kind into a junction type. Examine
 * fetches the node and, in mode 1 with internal links listed, folds the kinds of their end nodes
 * into cachedType_ through AdjustType. Calculate reports cachedType_ if one is set, else the type
 * derived from the node itself. The internal links must therefore be added before the calculation,
 * and Invalidate or Reset is needed to have a finished result worked out again in mode 1.
 */
#include "guidance/junction/JunctionTypeLayer.h"

#include <cstdio>

#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/LinkEnds.h"

// DropNode is not used because it needs a context, which may be null here. Withdrawing comes
// first, as a request still out would write into the records.
JunctionTypeLayer::~JunctionTypeLayer() {
  pending_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr);
  MapDataServer::FreeResultArray(nodeRecord_);
  MapDataServer::FreeResultArray(scanRecord_);
}

// Kind 3 gives 3 with the approach off the roundabout, 10 with both links on it and 11 with only
// the approach on it; kind 4 gives 4, 10 and 12.
int JunctionTypeLayer::TypeOfKind(int kind, bool approachOnRoundabout, bool nextOnRoundabout) {
  if (kind < 0 || kind > 9) return -1;
  if (kind != 3 && kind != 4) return kind;
  if (!approachOnRoundabout) return kind;
  if (nextOnRoundabout) return kThroughRoundabout;
  return kind == 3 ? kLeavingRoundabout3 : kLeavingRoundabout4;
}

int JunctionTypeLayer::IsOnRoundabout(int link) {
  MapDataServer* server = context_->GetMapServer();
  if (link == -1 || server == nullptr) return -1;
  int failed = 0;
  int id = -1;
  // The one record serves both the approach and the next link, so the items of the previous query
  // are released first.
  linkInfo_.ReleaseItems();
  if (server->SubmitType8(static_cast<std::uint32_t>(ArmKey(link)), 0, &failed, &linkInfo_,
                          context_->GetControllerInterface(), &id, RequesterValue(), 0) != 0) {
    // The type is decided without the answer, which must not land in the record later.
    server->FinishRequest(id);
    return -1;
  }
  if (failed != 0) return -1;
  return linkInfo_.roundabout != 0 ? 1 : 0;
}

int JunctionTypeLayer::TypeOfNodeKind(int kind) {
  if (kind != 3 && kind != 4) return TypeOfKind(kind, false, false);
  // An approach whose record is not at hand counts as off the roundabout; a next link whose
  // record is not at hand as on it.
  const bool approachOn = IsOnRoundabout(firstLink_) == 1;
  // The next link is only looked up when the approach is on the roundabout, as its flag has no
  // effect otherwise. With no next link the answer is -1, which counts as on, so the type becomes
  // 10.
  const bool nextOn = approachOn && IsOnRoundabout(nextLink_) != 0;
  return TypeOfKind(kind, approachOn, nextOn);
}

// Node kinds 1, 2, 6 in this order give type 1, then 2, which 6 leaves alone; a following 3 or 4
// replaces it. Kind 0 and kinds above 9 change nothing.
void JunctionTypeLayer::AdjustType(int kind) {
  bool set = false;
  if (kind == 1 || (kind >= 5 && kind <= 9)) {
    set = cachedType_ == -1;
  } else if (kind == 2) {
    set = cachedType_ == -1 || cachedType_ == 1;
  } else if (kind == 3 || kind == 4) {
    set = true;
  }
  if (set) cachedType_ = TypeOfNodeKind(kind);
}

void JunctionTypeLayer::DropNode() {
  pending_.Withdraw(context_->GetMapServer());
  MapDataServer::FreeResultArray(nodeRecord_);
  MapDataServer::FreeResultArray(scanRecord_);
}

void JunctionTypeLayer::Examine() {
  DropNode();
  MapDataServer* server = context_->GetMapServer();
  if (firstLink_ == -1 || server == nullptr) {
    status_ = kError;
    return;
  }
  NavJobCallback* callback = context_->GetControllerInterface();
  failed_ = 0;
  if (server->SubmitLinkRequest(static_cast<std::uint32_t>(ArmKey(firstLink_)), TravelEndFlag(firstLink_), &failed_,
                                callback, &requestId_, &nodeRecord_, RequesterValue(), 0) != 0) {
    pending_.Add(requestId_);
    status_ = kCalculating;
    return;
  }
  if (failed_ != 0 || nodeRecord_ == nullptr) {
    status_ = kError;
    return;
  }
  status_ = kCalculated;
  // With internal links the approach's own node is folded in first. Without them cachedType_ stays
  // as it is, and Calculate derives the type from the node. Examine does not clear cachedType_, so
  // folding goes on from the value already there.
  if (internalLinks_.GetSize() > 0) AdjustType(nodeRecord_->nodeByte);
  if (mode_ != 1) return;
  for (int i = 0; i < internalLinks_.GetSize(); ++i) {
    for (std::uint8_t end : {std::uint8_t{1}, std::uint8_t{0}}) {
      MapDataServer::FreeResultArray(scanRecord_);
      if (server->SubmitLinkRequest(static_cast<std::uint32_t>(ArmKey(internalLinks_[i])), end, &failed_, callback,
                                    &requestId_, &scanRecord_, RequesterValue(), 0) != 0) {
        pending_.Add(requestId_);
        status_ = kCalculating;
        return;
      }
      if (failed_ != 0 || scanRecord_ == nullptr) {
        status_ = kError;
        return;
      }
      AdjustType(scanRecord_->nodeByte);
    }
  }
  MapDataServer::FreeResultArray(scanRecord_);
}

int JunctionTypeLayer::Calculate(int* type) {
  // A calculation that is waiting, finished or failed is not repeated in mode 1; mode 0 asks again
  // each time.
  if (status_ == kNotCalculated || mode_ == 0) Examine();
  if (status_ == kCalculated && nodeRecord_ != nullptr && type != nullptr) {
    *type = cachedType_ != -1 ? cachedType_ : TypeOfNodeKind(nodeRecord_->nodeByte);
  }
  return status_;
}

int JunctionTypeLayer::GetNode(int* node, int mode) {
  mode_ = static_cast<std::uint8_t>(mode);
  if (status_ != kCalculated || mode_ == 0) Calculate(nullptr);
  if (status_ == kCalculated && nodeRecord_ != nullptr && node != nullptr) *node = static_cast<int>(nodeRecord_->nodeId);
  // Back to 1 at once, because a mode left at 0 would make each later Calculate drop the node and
  // ask again.
  mode_ = 1;
  return status_;
}

void JunctionTypeLayer::Invalidate() {
  DropNode();
  cachedType_ = -1;
  mode_ = 1;
  // Without its node the layer has nothing to answer with: the next calculation asks again.
  status_ = kNotCalculated;
}

void JunctionTypeLayer::OnRequestDone(int requestId, int /*unused*/, int /*value*/) {
  if (!pending_.Take(requestId)) return;
  // Answered later: the junction is typed by the approach's node alone.
  MapDataServer::FreeResultArray(scanRecord_);
  // The node and scan requests share failed_, so a failed answer for an internal link's node also
  // ends in kError although the approach's node is at hand.
  status_ = failed_ != 0 || nodeRecord_ == nullptr ? kError : kCalculated;
}

void JunctionTypeLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  DropNode();
  cachedType_ = -1;
}

void JunctionTypeLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s node %d type %d", GetStatusName(status_),
                nodeRecord_ != nullptr ? static_cast<int>(nodeRecord_->nodeId) : -1, cachedType_);
}
