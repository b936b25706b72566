// One link record per arm of the junction, with its lane data: how traffic may use the arm
// relative to the junction (its flow class), the arm's direction sector at the junction, and a
// summary of the junction's road classes and one-way arms for the rules.
#pragma once

#include <cstdint>

#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/ManoeuvreCandidate.h"
#include "guidance/junction/PendingRequests.h"

class JunctionLinksLayer;

struct JunctionSummary {
  std::uint8_t approachClass = 255;     // road class of the approach link
  std::uint8_t nextClass = 255;         // road class of the next link
  std::uint8_t lowestClass = 255;       // smallest road class over all arms
  std::uint8_t lowestOtherClass = 255;  // smallest over the arms of another class than the approach
  std::uint8_t enterableCount = 0;      // arms of the approach class that lead into the junction
  std::uint8_t leavableCount = 0;       // arms of the approach class that lead out of it
  std::uint8_t oneWayPresent = 0;       // one of those arms is one-way

  friend bool operator==(const JunctionSummary&, const JunctionSummary&) = default;
};

std::ostream& operator<<(std::ostream& os, const JunctionSummary& s);

class ArmAttributeLayer : public GuidanceLayer {
 public:
  // Passability of a link record: 0 closed, 1 both ways, 2 only from its first node to its
  // second, 3 only from its second to its first.
  static int Passability(const RouteLinkInfo& info);
  // The flow class of an arm whose link has this record and meets the junction at attachNode.
  static int FlowClass(const RouteLinkInfo& info, int attachNode);
  // The direction sector of the link at attachNode (0 when it is neither of its nodes).
  static std::uint8_t DirectionSector(const RouteLinkInfo& info, int attachNode);

  explicit ArmAttributeLayer(GuidanceContext* context) : GuidanceLayer(context) {}
  ~ArmAttributeLayer() override;

  int Calculate();
  // Each query calculates first and answers only with status 2; each returns the status. A link
  // without candidate leaves the outputs as they were.
  int GetSummary(JunctionSummary* summary);
  int GetRoadClass(std::int32_t link, std::uint8_t* roadClass);
  int GetAttributeFlag(std::int32_t link, std::uint8_t* flag);
  int GetDirectionSector(std::int32_t link, std::uint8_t* sector);
  // True when the arm, in its own direction, leads away from the junction.
  int IsForwardFromJunction(std::int32_t link, bool* forward);
  // True unless the arm's flow class forbids leaving the junction on it.
  int IsExitAllowed(std::int32_t link, bool* allowed);
  // The arm's candidate, or null.
  ManoeuvreCandidate* FindCandidate(std::int32_t link) const;
  const CandidateMap& GetCandidates() const { return candidates_; }

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  void Classify(std::int32_t link, ManoeuvreCandidate* candidate);
  // Fills the summary from the classified candidates; false (status 3) when it cannot.
  bool Summarise();
  void Finish();
  JunctionLinksLayer* LinksLayer() const;

  std::uint8_t step_ = 0;
  int pending_ = 0;
  JunctionSummary summary_;
  CandidateMap candidates_;
  PendingRequests requests_;
};
