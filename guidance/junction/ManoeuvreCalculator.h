// Explores the road network from a link through the links inside a complex junction (roundabouts,
// junctions made of several short links) and collects every link that leaves the junction, with
// the node at which it leaves.
//
// The exploration runs as far as the map data is at hand. A request that has to wait leaves it
// standing (status 1); its answer, delivered through OnRequestDone, carries it on from there, so
// the calculator finds the exits with a cold block cache too. Keep it until it reports 2 or 3;
// resetting or deleting it withdraws whatever is still out.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mapserver/MapRequestResults.h"
#include "foundation/GrowableArray.h"
#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/ManoeuvreCandidate.h"
#include "guidance/junction/PendingRequests.h"

class ManoeuvreCalculator : public GuidanceLayer {
 public:
  explicit ManoeuvreCalculator(GuidanceContext* context);
  ~ManoeuvreCalculator() override;

  // Status: 2 all exits known, 1 waiting for map data, 3 failed (the exits found so far stay).
  int Calculate();
  // The node at which the link leaves the junction; false when it is no exit found so far.
  bool FindExit(std::int32_t link, int* node) const;
  // Exit link -> node.
  const IntMap& GetExits() const { return exits_; }
  int GetCurrentNode() const { return currentNode_; }
  int GetPendingRequestCount() const { return requests_.Count(); }

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  enum Phase { kIdle, kStart, kExpand, kAwaitInfo, kClassify, kNextPending, kFollow };
  enum Answer { kAnswered, kWaiting, kFailed };
  enum Wait { kNoWait, kWaitNode, kWaitSuccessors };

  // Carries the exploration on from its phase until it waits, fails or ends.
  int Run();
  // The successor links of a link, or the answer that arrived for them.
  Answer RequestSuccessors(std::int32_t link);
  // The node at one end of a link, or the answer that arrived for it.
  Answer RequestNode(std::int32_t link, std::uint8_t end, std::uint32_t* node);
  bool Known(std::int32_t link) const;
  void Drop();

  int outstanding_ = 0;  // link records of the expansion still to come
  int currentNode_ = -1;
  int failed_ = 0;
  CandidateMap candidates_;
  IntMap exits_;
  IntArray pending_;
  IdList* successors_ = nullptr;
  ByteArray* weights_ = nullptr;
  IntArray done_;

  Phase phase_ = kIdle;
  Wait waiting_ = kNoWait;
  bool answered_ = false;  // the awaited node or successors have arrived
  int requestId_ = -1;
  LinkNodeRecord* nodeRecord_ = nullptr;
  std::vector<std::int32_t> order_;  // the candidates in map order, while they are classified
  std::size_t classified_ = 0;
  std::uint8_t startNodeStep_ = 0;  // the end node did not touch the junction: ask for the start node
  PendingRequests requests_;
};
