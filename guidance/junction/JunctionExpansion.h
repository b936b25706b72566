// The walk over a junction that may consist of several nodes joined by links inside it (links
// whose record carries the pass-over attribute): from the node at the end of the approach link,
// every link of the node is examined; links inside the junction are followed to their far node,
// every other link is an arm of the junction. The junction links layer collects the arms; the
// junction span layer only notes which nodes the walk reaches.
//
// The walk runs as far as the map data is at hand. A request that has to wait stops it; the junction
// links layer keeps every answer that arrives later (Resume carries the walk on with them once
// none is out), while the junction span layer finishes with the first late answer.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "engine/mapserver/MapRequestResults.h"
#include "foundation/GrowableArray.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/ManoeuvreCandidate.h"
#include "guidance/junction/PendingRequests.h"

class JunctionTypeLayer;
class MapDataServer;

class JunctionExpansion : public GuidanceLayer {
 public:
  ~JunctionExpansion() override;

  int GetCurrentNode() const { return currentNode_; }
  const IntArray& GetDoneInternal() const { return doneInternal_; }
  int GetPendingRequestCount() const { return requests_.Count(); }

 protected:
  explicit JunctionExpansion(GuidanceContext* context) : GuidanceLayer(context) {}

  // Runs the walk from the approach link; the status.
  int Expand();
  // Carries the walk on after answers that arrived later: from the first node once its links are
  // known, else at the current node, reusing every answer (requests already answered are not made
  // again). The status.
  int Resume();
  // Keeps an answer that arrived later for Resume: false when the layer was not waiting for it;
  // *failed tells whether it failed (the layer then gives up: what is still out is withdrawn).
  bool KeepLateAnswer(int requestId, int value, bool* failed);
  // What a request gave: answered (the node in *node), waiting or failed.
  enum Answer { kAnswered, kWaiting, kFailed };

  // The first node is known (its links are in nodeLinks_): sets currentNode_; false stops the walk
  // with the status as set.
  virtual bool EnterFirstNode() = 0;
  // Whether a link of the current node lies inside the junction.
  virtual bool IsInternal(std::int32_t link, const ManoeuvreCandidate& candidate) const = 0;
  // An arm of the current node whose end node (in its own direction) is endNode.
  virtual Answer OnArm(std::int32_t link, std::uint32_t endNode) = 0;
  // The node at the end of an internal link in its own direction.
  virtual void OnInternalEnd(std::uint32_t /*node*/) {}

  // The node at one end of a link (1 first node, 0 second node).
  Answer RequestNode(std::int32_t link, std::uint8_t end, std::uint32_t* node);
  // Gives back the node's link lists, withdraws every request and deletes the candidates.
  void DropWalk();
  // Settles an answer that arrived later: false when the layer was not waiting for it. Withdraws
  // whatever else is still out; *failed tells whether this answer failed.
  bool TakeLateAnswer(int requestId, int value, bool* failed);
  JunctionTypeLayer* TypeLayer() const;
  MapDataServer* Server() const;

  int requestId_ = -1;
  int pendingCount_ = 0;  // link records of the current node still to come
  int currentNode_ = -1;
  IdList* nodeLinks_ = nullptr;  // links of the current node (a type-5 result)
  int failed_ = 0;
  ByteArray* nodeValues_ = nullptr;
  IntArray pendingInternal_;  // internal links still to follow, pointing away from where they were found
  IntArray doneInternal_;
  CandidateMap candidates_;
  PendingRequests requests_;
  LinkNodeRecord* nodeRecord_ = nullptr;
  // Nodes at link ends that were answered, by (link number, end flag), so that a walk carried on
  // after a wait asks for none of them again; and the one whose request is out.
  std::map<std::pair<std::int32_t, int>, std::uint32_t> knownNodes_;
  std::pair<std::int32_t, int> waitingNode_{-1, -1};
  int waitingNodeRequest_ = -1;
  bool walking_ = false;  // Expand has started the walk of this junction
  bool entered_ = false;  // the first node's links are known and taken

 private:
  // Steps 2 to 4 for the current node and the internal links after it.
  int ExpandNodes();
  bool Queued(std::int32_t link) const;
};
