/*
 * Collects the arms of a junction into a map from link number to attach node, using the walk of
 * the base class. Calculate starts the walk or carries it on; EnterFirstNode, IsInternal and OnArm
 * are called back from it. Late answers are only stored, so Calculate has to be called again after
 * them before the arms are complete. AdoptArms bypasses the walk by filling the map directly.
 */
#include "guidance/junction/JunctionLinksLayer.h"

#include <cstdio>

#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
constexpr std::uint32_t kArmBuckets = 19;
}

JunctionLinksLayer::JunctionLinksLayer(GuidanceContext* context) : JunctionExpansion(context) {
  arms_.InitHashTable(kArmBuckets, false);
}

int JunctionLinksLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError || !requests_.IsEmpty()) return status_;
  return Resume();
}

bool JunctionLinksLayer::GetAttachNode(std::int32_t link, int* node) const {
  std::int32_t value = 0;
  if (!arms_.Lookup(ArmKey(link), value)) return false;
  *node = value;
  return true;
}

int JunctionLinksLayer::GetFirstNodeLink(int index) const {
  if (index < 0 || index >= firstNodeLinks_.GetSize()) return -1;
  return firstNodeLinks_[index];
}

void JunctionLinksLayer::SetInsideLink(int link) { insideLink_ = ArmKey(link); }

// Adopted arms count as calculated, so Calculate returns at once and no walk runs. The list of
// first node links is not filled here.
void JunctionLinksLayer::AdoptArms(const IntMap& arms) {
  if (!arms_.IsEmpty()) {
    Reset(firstLink_, nextLink_);
    return;
  }
  MapPosition position = arms.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    std::int32_t node = 0;
    arms.GetNextAssoc(position, link, node);
    arms_[link] = node;
  }
  status_ = kCalculated;
}

void JunctionLinksLayer::CopyFirstNodeLinks() {
  firstNodeLinks_.RemoveAll();
  for (int i = 0; i < nodeLinks_->GetSize(); ++i) firstNodeLinks_.Add(static_cast<std::int32_t>((*nodeLinks_)[i]));
}

// The ids are copied because the walk frees nodeLinks_ when it leaves this node, while
// GetFirstNodeLink is still asked by index afterwards.
bool JunctionLinksLayer::EnterFirstNode() {
  int node = -1;
  if (TypeLayer()->GetNode(&node, 1) == kCalculated) currentNode_ = node;
  CopyFirstNodeLinks();
  return true;
}

bool JunctionLinksLayer::IsInternal(std::int32_t link, const ManoeuvreCandidate& candidate) const {
  return candidate.info.passOver != 0 || ArmKey(link) == insideLink_;
}

// For a link from node 12 to node 30, the walk at 30 attaches it at once; at 12 the start node has
// to be requested too. Repeated calls overwrite the same entry, so a resumed walk adds no
// duplicates.
JunctionExpansion::Answer JunctionLinksLayer::OnArm(std::int32_t link, std::uint32_t endNode) {
  if (static_cast<int>(endNode) == currentNode_) {
    arms_[ArmKey(link)] = static_cast<std::int32_t>(endNode);
    return kAnswered;
  }
  std::uint32_t startNode = 0;
  const Answer answer = RequestNode(link, TravelStartFlag(link), &startNode);
  if (answer == kAnswered) arms_[ArmKey(link)] = static_cast<std::int32_t>(startNode);
  return answer;
}

void JunctionLinksLayer::OnRequestDone(int requestId, int /*unused*/, int value) {
  // A late answer is kept, and the next calculation carries the walk on once none is out: ending
  // the walk here, with one node's links attached to a node that may not be known yet and without
  // the arms beyond the links inside the junction, lost the junction's manoeuvre.
  bool failed = false;
  // The result needs no check here: on a failed answer KeepLateAnswer has already set kError and
  // withdrawn the rest.
  KeepLateAnswer(requestId, value, &failed);
}

// The inside link set by SetInsideLink is kept across a reset.
void JunctionLinksLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  DropWalk();
  arms_.RemoveAll();
  pendingInternal_.RemoveAll();
  doneInternal_.RemoveAll();
  firstNodeLinks_.RemoveAll();
  currentNode_ = -1;
  pendingCount_ = 0;
}

void JunctionLinksLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d arms, %d internal links", GetStatusName(status_), arms_.GetCount(),
                doneInternal_.GetSize());
}
