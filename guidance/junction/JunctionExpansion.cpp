/*
 * Walks a junction node by node while map requests may be answered at once or later. Expand asks
 * for the links at the end of the approach link and hands over to ExpandNodes, which sorts the
 * links of one node into arms and internal links, then moves to the far node of an internal link
 * until none is left. When a request has to wait, the walk's state stays in the members and the
 * status is kCalculating. A derived class then either keeps the answer with KeepLateAnswer and
 * calls Resume, or finishes with TakeLateAnswer.
 */
#include "guidance/junction/JunctionExpansion.h"

#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"

JunctionExpansion::~JunctionExpansion() { DropWalk(); }

JunctionTypeLayer* JunctionExpansion::TypeLayer() const {
  return context_->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
}

MapDataServer* JunctionExpansion::Server() const { return context_ != nullptr ? context_->GetMapServer() : nullptr; }

// Requests are withdrawn before anything is freed, because those still out hold pointers to
// nodeLinks_, nodeRecord_ and the candidates. The two internal link lists and currentNode_ are
// left as they are; whoever starts afresh clears them.
void JunctionExpansion::DropWalk() {
  requests_.Withdraw(Server());
  MapDataServer::FreeLinkShapeResults(nodeLinks_, nodeValues_);
  MapDataServer::FreeResultArray(nodeRecord_);
  DeleteCandidates(candidates_);
  knownNodes_.clear();
  waitingNodeRequest_ = -1;
  walking_ = false;
  entered_ = false;
}

// On kWaiting and kFailed *node is not written. The walk stops at kWaiting, so one such request is
// out at a time and a single nodeRecord_ and waitingNode_ are enough.
JunctionExpansion::Answer JunctionExpansion::RequestNode(std::int32_t link, std::uint8_t end, std::uint32_t* node) {
  const std::pair<std::int32_t, int> key{ArmKey(link), end};
  const auto known = knownNodes_.find(key);
  if (known != knownNodes_.end()) {
    *node = known->second;
    return kAnswered;
  }
  MapDataServer::FreeResultArray(nodeRecord_);
  failed_ = 0;
  if (Server()->SubmitLinkRequest(static_cast<std::uint32_t>(ArmKey(link)), end, &failed_,
                                  context_->GetControllerInterface(), &requestId_, &nodeRecord_, RequesterValue(),
                                  0) != 0) {
    requests_.Add(requestId_);
    waitingNode_ = key;
    waitingNodeRequest_ = requestId_;
    return kWaiting;
  }
  if (failed_ != 0 || nodeRecord_ == nullptr) return kFailed;
  *node = nodeRecord_->nodeId;
  knownNodes_[key] = *node;
  MapDataServer::FreeResultArray(nodeRecord_);
  return kAnswered;
}

// Compares link numbers without their direction and looks in both lists. A link met again from its
// far node is therefore not followed back, and a ring of internal links comes to an end.
bool JunctionExpansion::Queued(std::int32_t link) const {
  const std::int32_t key = ArmKey(link);
  for (const IntArray* list : {&doneInternal_, &pendingInternal_}) {
    for (int i = 0; i < list->GetSize(); ++i) {
      if (ArmKey((*list)[i]) == key) return true;
    }
  }
  return false;
}

int JunctionExpansion::Expand() {
  // Set in advance, so that the early returns below report a failure unless a wait is noted first.
  status_ = kError;
  MapDataServer* server = Server();
  if (firstLink_ == -1 || server == nullptr) return status_;
  DropWalk();
  walking_ = true;
  pendingInternal_.RemoveAll();
  doneInternal_.RemoveAll();
  currentNode_ = -1;
  failed_ = 0;
  if (server->SubmitLinkShape(static_cast<std::uint32_t>(ArmKey(firstLink_)), TravelEndFlag(firstLink_), &nodeLinks_,
                              &nodeValues_, nullptr, &failed_, context_->GetControllerInterface(), &requestId_,
                              RequesterValue(), 0) != 0) {
    requests_.Add(requestId_);
    status_ = kCalculating;
    return status_;
  }
  if (failed_ != 0 || nodeLinks_ == nullptr) return status_;
  if (!EnterFirstNode()) return status_;
  entered_ = true;
  status_ = kCalculating;
  return ExpandNodes();
}

int JunctionExpansion::ExpandNodes() {
  MapDataServer* server = Server();
  NavJobCallback* callback = context_->GetControllerInterface();
  for (;;) {
    // The link records of the current node's links.
    // (Carried on after a wait, the records already asked for are not asked for again.)
    const int count = nodeLinks_ != nullptr ? nodeLinks_->GetSize() : 0;
    // Starts at the full count and drops by one for each record at hand: with 4 links, 3 at hand
    // and 1 waiting, it ends at 1 and the walk stops below. A new request that fails at once is
    // not subtracted either, so it stops the walk with kError.
    pendingCount_ = count;
    if (candidates_.IsEmpty()) candidates_.InitHashTable(static_cast<std::uint32_t>(count + count / 2), false);
    for (int i = 0; i < count; ++i) {
      const std::int32_t link = ArmKey(static_cast<std::int32_t>((*nodeLinks_)[i]));
      ManoeuvreCandidate* known = nullptr;
      if (candidates_.Lookup(link, known)) {  // asked already, or a link that meets the node with both ends
        if (known->failed != 0) status_ = kError;
        --pendingCount_;
        continue;
      }
      // Allocated singly and held by pointer, since a waiting request writes into this record
      // later and its address must not move. It enters the map before the request so that a
      // repeated link finds it.
      auto* candidate = new ManoeuvreCandidate;
      candidates_[link] = candidate;
      if (server->SubmitType8(static_cast<std::uint32_t>(link), 0, &candidate->failed, &candidate->info, callback,
                              &candidate->requestId, RequesterValue(), static_cast<std::uintptr_t>(link)) != 0) {
        requests_.Add(candidate->requestId);
        continue;
      }
      if (candidate->failed != 0) {
        status_ = kError;
      } else {
        --pendingCount_;
      }
    }
    if (pendingCount_ != 0) return status_;

    // Links inside the junction are queued to be followed; the others are arms.
    MapPosition position = candidates_.GetStartPosition();
    // After a wait this loop starts again at the first candidate. Node ends then come from
    // knownNodes_ and Queued stops a second entry, but OnArm and OnInternalEnd are called again
    // and must bear the repetition.
    while (position != nullptr) {
      std::int32_t link = 0;
      ManoeuvreCandidate* candidate = nullptr;
      candidates_.GetNextAssoc(position, link, candidate);
      std::uint32_t end = 0;
      Answer answer = RequestNode(link, TravelEndFlag(link), &end);
      if (answer == kAnswered) {
        if (IsInternal(link, *candidate)) {
          OnInternalEnd(end);
          // Internal links point away from the node where they were found.
          const std::int32_t oriented = static_cast<int>(end) == currentNode_ ? TurnRound(link) : link;
          if (!Queued(link)) pendingInternal_.Add(oriented);
        } else {
          answer = OnArm(link, end);
        }
      }
      if (answer == kWaiting) {
        status_ = kCalculating;
        return status_;
      }
      if (answer == kFailed) {
        status_ = kError;
        return status_;
      }
    }

    if (status_ == kError) return status_;

    // On to the far node of the next internal link (taken from the list once that node is known).
    MapDataServer::FreeLinkShapeResults(nodeLinks_, nodeValues_);
    const int last = pendingInternal_.GetSize() - 1;
    if (last < 0) {
      status_ = kCalculated;
      return status_;
    }
    const std::int32_t link = pendingInternal_[last];
    std::uint32_t node = 0;
    const Answer answer = RequestNode(link, TravelEndFlag(link), &node);
    // On a wait the link stays in the list. Since nodeLinks_ is already freed, the resumed walk
    // counts 0 links, passes the old candidates once more and arrives at the same link with its
    // node known.
    if (answer != kAnswered) {
      status_ = answer == kWaiting ? kCalculating : kError;
      return status_;
    }
    pendingInternal_.RemoveAt(last);
    doneInternal_.Add(link);
    // Left in the map, the old candidates would be taken for links of the new node.
    DeleteCandidates(candidates_);
    currentNode_ = static_cast<int>(node);
    failed_ = 0;
    if (server->SubmitLinkShape(static_cast<std::uint32_t>(ArmKey(link)), TravelEndFlag(link), &nodeLinks_,
                                &nodeValues_, nullptr, &failed_, callback, &requestId_, RequesterValue(), 0) != 0) {
      requests_.Add(requestId_);
      status_ = kCalculating;
      return status_;
    }
    if (failed_ != 0 || nodeLinks_ == nullptr) {
      status_ = kError;
      return status_;
    }
    status_ = kCalculating;
  }
}

int JunctionExpansion::Resume() {
  // The walk must not go on while a request is out: ExpandNodes treats a candidate in the map as
  // answered and would read a record that is not filled yet.
  if (status_ == kCalculated || status_ == kError || !requests_.IsEmpty()) return status_;
  if (!walking_) return Expand();
  if (!entered_) {
    // The first node's links arrived.
    if (failed_ != 0 || nodeLinks_ == nullptr || !EnterFirstNode()) {
      status_ = kError;
      return status_;
    }
    entered_ = true;
  }
  status_ = kCalculating;
  return ExpandNodes();
}

bool JunctionExpansion::KeepLateAnswer(int requestId, int value, bool* failed) {
  if (!requests_.Take(requestId)) return false;
  bool answerFailed = false;
  ManoeuvreCandidate* candidate = nullptr;
  // Link record requests are submitted with their link number and the others with 0, so the value
  // leads to the candidate; comparing the request id rules out a chance match.
  if (candidates_.Lookup(ArmKey(value), candidate) && candidate->requestId == requestId) {
    answerFailed = candidate->failed != 0;
  } else if (requestId == waitingNodeRequest_) {
    waitingNodeRequest_ = -1;
    answerFailed = failed_ != 0 || nodeRecord_ == nullptr;
    // Stored under the key noted when the request was made, where RequestNode finds it once the
    // walk is carried on.
    if (!answerFailed) knownNodes_[waitingNode_] = nodeRecord_->nodeId;
    MapDataServer::FreeResultArray(nodeRecord_);
  } else {
    answerFailed = failed_ != 0 || nodeLinks_ == nullptr;  // the links of a node
  }
  if (answerFailed) {
    requests_.Withdraw(Server());
    status_ = kError;
  }
  *failed = answerFailed;
  return true;
}

// Node and link list requests report through failed_, a link record through its candidate's own
// flag. The result is also false when the status is already kError, so that the caller leaves that
// status alone.
bool JunctionExpansion::TakeLateAnswer(int requestId, int value, bool* failed) {
  if (!requests_.Take(requestId)) return false;
  bool answerFailed = failed_ != 0;
  ManoeuvreCandidate* candidate = nullptr;
  if (candidates_.Lookup(ArmKey(value), candidate) && candidate->requestId == requestId) {
    answerFailed = candidate->failed != 0;
  }
  // The layer finishes with this answer: nothing else may still write into its records.
  requests_.Withdraw(Server());
  if (status_ == kError) return false;
  *failed = answerFailed;
  return true;
}
