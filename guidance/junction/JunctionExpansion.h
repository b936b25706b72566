// The walk over a junction that may consist of several nodes joined by links inside it (links
// whose record carries the pass-over attribute): from the node at the end of the approach link,
// every link of the node is examined; links inside the junction are followed to their far node,
// every other link is an arm of the junction. The junction links layer collects the arms; the
// junction span layer only notes which nodes the walk reaches.
//
// The walk runs as far as the map data is at hand. A request that has to wait ends the walk: its
// answer finishes the layer through OnRequestDone with what the current node gave.
#pragma once

#include <cstdint>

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

 private:
  // Steps 2 to 4 for the current node and the internal links after it.
  int ExpandNodes();
  bool Queued(std::int32_t link) const;
};
