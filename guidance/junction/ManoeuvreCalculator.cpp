/*
 * Walks outward from firstLink_ as a state machine: it takes a link's successors, reads their
 * records and end nodes, and files each as an exit or as an inner link to follow later. Run steps
 * through the phases until data is missing; phase_ and its companions keep the place, and
 * OnRequestDone enters Run again in the same phase. Requests write straight into members and
 * heap-allocated candidates, so these must live until the request is taken or withdrawn. A
 * finished or failed result is handed back without a new walk.
 */
#include "guidance/junction/ManoeuvreCalculator.h"

#include <cstdio>

#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
constexpr std::uint32_t kExitBuckets = 19;
}

ManoeuvreCalculator::ManoeuvreCalculator(GuidanceContext* context) : GuidanceLayer(context) {
  exits_.InitHashTable(kExitBuckets, false);
}

ManoeuvreCalculator::~ManoeuvreCalculator() { Drop(); }

// Requests are withdrawn first, because one still out could write into the results and candidates
// freed below.
void ManoeuvreCalculator::Drop() {
  requests_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr);
  MapDataServer::FreeLinkShapeResults(successors_, weights_);
  MapDataServer::FreeResultArray(nodeRecord_);
  DeleteCandidates(candidates_);
  waiting_ = kNoWait;
  answered_ = false;
}

// Called twice when the answer has to wait: the first call submits and returns kWaiting, the
// second finds answered_ set and hands out what arrived without a new request.
ManoeuvreCalculator::Answer ManoeuvreCalculator::RequestSuccessors(std::int32_t link) {
  if (answered_ && waiting_ == kWaitSuccessors) {
    answered_ = false;
    waiting_ = kNoWait;
    return failed_ != 0 || successors_ == nullptr ? kFailed : kAnswered;
  }
  MapDataServer::FreeLinkShapeResults(successors_, weights_);
  MapDataServer* server = context_->GetMapServer();
  if (server == nullptr) return kFailed;
  failed_ = 0;
  if (server->SubmitLinkShape(static_cast<std::uint32_t>(ArmKey(link)), TravelEndFlag(link), &successors_, &weights_,
                              nullptr, &failed_, context_->GetControllerInterface(), &requestId_, RequesterValue(),
                              0) != 0) {
    requests_.Add(requestId_);
    waiting_ = kWaitSuccessors;
    return kWaiting;
  }
  return failed_ != 0 || successors_ == nullptr ? kFailed : kAnswered;
}

ManoeuvreCalculator::Answer ManoeuvreCalculator::RequestNode(std::int32_t link, std::uint8_t end,
                                                             std::uint32_t* node) {
  // An arrived answer skips the submit, and link and end are then not looked at, so the caller
  // must repeat the call it made before the wait.
  if (!(answered_ && waiting_ == kWaitNode)) {
    MapDataServer::FreeResultArray(nodeRecord_);
    MapDataServer* server = context_->GetMapServer();
    if (server == nullptr) return kFailed;
    failed_ = 0;
    if (server->SubmitLinkRequest(static_cast<std::uint32_t>(ArmKey(link)), end, &failed_,
                                  context_->GetControllerInterface(), &requestId_, &nodeRecord_, RequesterValue(),
                                  0) != 0) {
      requests_.Add(requestId_);
      waiting_ = kWaitNode;
      return kWaiting;
    }
  }
  answered_ = false;
  waiting_ = kNoWait;
  if (failed_ != 0 || nodeRecord_ == nullptr) return kFailed;
  *node = nodeRecord_->nodeId;
  MapDataServer::FreeResultArray(nodeRecord_);
  return kAnswered;
}

// Compares without the direction bit, so an inner link already queued or followed one way is not
// taken up again the other way.
bool ManoeuvreCalculator::Known(std::int32_t link) const {
  const std::int32_t key = ArmKey(link);
  for (const IntArray* list : {&done_, &pending_}) {
    for (int i = 0; i < list->GetSize(); ++i) {
      if (ArmKey((*list)[i]) == key) return true;
    }
  }
  return false;
}

int ManoeuvreCalculator::Run() {
  MapDataServer* server = context_->GetMapServer();
  for (;;) {
    switch (phase_) {
      case kIdle:
        return status_;

      case kStart: {
        const Answer answer = RequestSuccessors(firstLink_);
        if (answer == kWaiting) return status_ = kCalculating;
        if (answer == kFailed) return status_ = kError;
        int node = -1;
        if (context_->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType)->GetNode(&node, 1) == kCalculated) {
          currentNode_ = node;
        }
        status_ = kCalculating;
        phase_ = kExpand;
        break;
      }

      case kExpand: {
        const int count = successors_ != nullptr ? successors_->GetSize() : 0;
        // Counts down to zero as records arrive. With 4 successors, one a duplicate and one
        // answered at once, 2 are left to wait for.
        outstanding_ = count;
        DeleteCandidates(candidates_);
        candidates_.InitHashTable(static_cast<std::uint32_t>(count + count / 2), false);
        for (int i = 0; i < count; ++i) {
          const std::int32_t link = ArmKey(static_cast<std::int32_t>((*successors_)[i]));
          ManoeuvreCandidate* known = nullptr;
          if (candidates_.Lookup(link, known) || server == nullptr) {
            --outstanding_;
            continue;
          }
          auto* candidate = new ManoeuvreCandidate;
          // The candidate enters the map before the submit, so that OnRequestDone can find it by
          // link number and DeleteCandidates can free it if the walk fails.
          candidates_[link] = candidate;
          if (server->SubmitType8(static_cast<std::uint32_t>(link), 0, &candidate->failed, &candidate->info,
                                  context_->GetControllerInterface(), &candidate->requestId, RequesterValue(),
                                  static_cast<std::uintptr_t>(link)) != 0) {
            requests_.Add(candidate->requestId);
          } else if (candidate->failed != 0) {
            phase_ = kIdle;
            return status_ = kError;
          } else {
            --outstanding_;
          }
        }
        phase_ = kAwaitInfo;
        break;
      }

      case kAwaitInfo: {
        if (outstanding_ != 0) return status_ = kCalculating;
        // Classifying may stop for a node request at any link, so the links are copied to a list
        // and classified_ keeps the place across calls.
        order_.clear();
        MapPosition position = candidates_.GetStartPosition();
        while (position != nullptr) {
          std::int32_t link = 0;
          ManoeuvreCandidate* candidate = nullptr;
          candidates_.GetNextAssoc(position, link, candidate);
          order_.push_back(link);
        }
        classified_ = 0;
        startNodeStep_ = 0;
        phase_ = kClassify;
        break;
      }

      case kClassify: {
        while (classified_ < order_.size()) {
          const std::int32_t link = order_[classified_];
          ManoeuvreCandidate* candidate = nullptr;
          candidates_.Lookup(link, candidate);
          std::uint32_t node = 0;
          // These links carry no direction bit, so the first question is for the second node and,
          // with startNodeStep_ set, for the first.
          const Answer answer = RequestNode(link, startNodeStep_ != 0 ? TravelStartFlag(link) : TravelEndFlag(link), &node);
          if (answer == kWaiting) return status_ = kCalculating;
          if (answer == kFailed) {
            phase_ = kIdle;
            return status_ = kError;
          }
          // Example with currentNode_ 20: a link 10-20 that leaves the junction is stored as an
          // exit at 20 after one request. A link 20-30 ends at 30, so the loop takes it again,
          // asks for its start and stores 20.
          if (startNodeStep_ != 0) {
            // The link's end lies away from the junction: it touches the junction at its start.
            exits_[link] = static_cast<std::int32_t>(node);
          } else if (candidate != nullptr && candidate->info.passOver != 0) {
            // Inside the junction: explored later, pointing away from the current node.
            const std::int32_t oriented = static_cast<int>(node) == currentNode_ ? TurnRound(link) : link;
            // Without this check a ring of inner links would be queued again and again and the
            // walk would not end.
            if (!Known(link)) pending_.Add(oriented);
          } else if (static_cast<int>(node) == currentNode_) {
            exits_[link] = currentNode_;
          } else {
            startNodeStep_ = 1;
            continue;
          }
          startNodeStep_ = 0;
          ++classified_;
        }
        phase_ = kNextPending;
        break;
      }

      case kNextPending: {
        MapDataServer::FreeLinkShapeResults(successors_, weights_);
        const int last = pending_.GetSize() - 1;
        if (last < 0) {
          phase_ = kIdle;
          return status_ = kCalculated;
        }
        // The newest link is taken first, and it stays in pending_ until its node is known, since
        // a resumed call reads the same entry again.
        const std::int32_t link = pending_[last];
        std::uint32_t node = 0;
        const Answer answer = RequestNode(link, TravelEndFlag(link), &node);
        if (answer == kWaiting) return status_ = kCalculating;
        if (answer == kFailed) {
          phase_ = kIdle;
          return status_ = kError;
        }
        // The successors fetched in kFollow are sought at this node, and kClassify compares their
        // ends with it.
        currentNode_ = static_cast<int>(node);
        pending_.RemoveAt(last);
        done_.Add(link);
        phase_ = kFollow;
        break;
      }

      case kFollow: {
        const Answer answer = RequestSuccessors(done_[done_.GetSize() - 1]);
        if (answer == kWaiting) return status_ = kCalculating;
        if (answer == kFailed) {
          phase_ = kIdle;
          return status_ = kError;
        }
        status_ = kCalculating;
        phase_ = kExpand;
        break;
      }
    }
  }
}

int ManoeuvreCalculator::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  // Waiting: the answers carry the exploration on.
  if (!requests_.IsEmpty()) return status_;
  pending_.RemoveAll();
  done_.RemoveAll();
  status_ = kError;
  if (firstLink_ == -1) return status_;
  status_ = kCalculating;
  phase_ = kStart;
  return Run();
}

// Sorts an answer by its value and id: a candidate's record lowers outstanding_, while another
// answer is the node or successor list that Run is waiting for.
void ManoeuvreCalculator::OnRequestDone(int requestId, int /*unused*/, int value) {
  if (!requests_.Take(requestId)) return;
  ManoeuvreCandidate* candidate = nullptr;
  if (candidates_.Lookup(ArmKey(value), candidate) && candidate->requestId == requestId) {
    if (outstanding_ > 0) --outstanding_;
    if (candidate->failed != 0) {
      requests_.Withdraw(context_->GetMapServer());
      phase_ = kIdle;
      status_ = kError;
      return;
    }
    // Run is entered once the last record is in; during kExpand the submit loop is still at work
    // and goes on by itself.
    if (phase_ == kAwaitInfo && outstanding_ == 0) Run();
    return;
  }
  answered_ = true;
  Run();
}

// Leaves node untouched when the link is no exit, so a caller can preset a fallback.
bool ManoeuvreCalculator::FindExit(std::int32_t link, int* node) const {
  std::int32_t value = 0;
  if (!exits_.Lookup(ArmKey(link), value)) return false;
  *node = value;
  return true;
}

// classified_ and startNodeStep_ need no clearing here, because kAwaitInfo sets both before
// kClassify reads them.
void ManoeuvreCalculator::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  Drop();
  exits_.RemoveAll();
  pending_.RemoveAll();
  done_.RemoveAll();
  order_.clear();
  phase_ = kIdle;
  currentNode_ = -1;
  outstanding_ = 0;
}

void ManoeuvreCalculator::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d exits", GetStatusName(status_), exits_.GetCount());
}
