/*
 * Notes which of the next link's two nodes the junction walk touches. Calculate reads those nodes
 * first, because Reach ignores everything until they are known, and then runs the walk, which
 * reports nodes through EnterFirstNode, OnArm and OnInternalEnd. If the nodes are 12 and 30, both
 * must be reported before IsOutsideJunction turns false. A walk that has to wait is not carried
 * on.
 */
#include "guidance/junction/JunctionSpanLayer.h"

#include <cstdio>

#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"

int JunctionSpanLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError || !requests_.IsEmpty()) return status_;
  status_ = kError;
  if (firstLink_ == -1) return status_;
  hasNodes_ = false;
  reachedA_ = 0;
  reachedB_ = 0;
  MapDataServer* server = Server();
  // Without a next link or its record at hand, hasNodes_ stays false; the walk still runs, but the
  // next link counts as outside.
  if (nextLink_ != -1 && server != nullptr) {
    ManoeuvreCandidate next;
    int id = -1;
    if (server->SubmitType8(static_cast<std::uint32_t>(ArmKey(nextLink_)), 0, &next.failed, &next.info,
                            context_->GetControllerInterface(), &id, RequesterValue(), 0) != 0) {
      // Only an answer at hand counts; a later one would land in a record that is gone.
      server->FinishRequest(id);
    } else if (next.failed == 0) {
      nodeA_ = next.info.firstNode;
      nodeB_ = next.info.secondNode;
      hasNodes_ = true;
    }
  }
  return Expand();
}

bool JunctionSpanLayer::EnterFirstNode() {
  JunctionTypeLayer* type = TypeLayer();
  int node = -1;
  // Mode 0 makes the type layer ask for the node afresh. Invalidate then drops that node, any type
  // cached with it and a request still out, so the next type calculation starts anew.
  const int status = type->GetNode(&node, 0);
  type->Invalidate();
  if (status == kCalculated) {
    currentNode_ = node;
    Reach(static_cast<std::uint32_t>(node));
  }
  return true;
}

bool JunctionSpanLayer::IsInternal(std::int32_t /*link*/, const ManoeuvreCandidate& candidate) const {
  return candidate.info.passOver != 0;
}

JunctionExpansion::Answer JunctionSpanLayer::OnArm(std::int32_t /*link*/, std::uint32_t endNode) {
  // An arm that points away from the current node is passed over without asking for its start
  // node, which saves a request that might wait.
  if (static_cast<int>(endNode) == currentNode_) Reach(endNode);
  return kAnswered;
}

void JunctionSpanLayer::Reach(std::uint32_t node) {
  if (!hasNodes_) return;
  if (node == nodeA_) reachedA_ = 1;
  if (node == nodeB_) reachedB_ = 1;
}

void JunctionSpanLayer::OnRequestDone(int requestId, int /*unused*/, int value) {
  bool failed = false;
  // False means a request that is not ours or a layer already in kError; the status then stays.
  if (!TakeLateAnswer(requestId, value, &failed)) return;
  status_ = failed ? kError : kCalculated;
  // A walk that had to wait proves nothing about the next link.
  reachedA_ = 0;
  reachedB_ = 0;
}

void JunctionSpanLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  DropWalk();
  reachedA_ = 0;
  reachedB_ = 0;
  hasNodes_ = false;
  pendingInternal_.RemoveAll();
  doneInternal_.RemoveAll();
  currentNode_ = -1;
  pendingCount_ = 0;
}

void JunctionSpanLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: next link nodes reached %d %d", GetStatusName(status_), reachedA_,
                reachedB_);
}
