// Whether the route's next link lies inside the junction: it does when the walk over the junction
// reaches both of its nodes. The guidance context then counts it as part of the junction.
#pragma once

#include <cstdint>

#include "guidance/context/JunctionQueries.h"
#include "guidance/junction/JunctionExpansion.h"

class JunctionSpanLayer : public JunctionExpansion, public JunctionSpanQuery {
 public:
  explicit JunctionSpanLayer(GuidanceContext* context) : JunctionExpansion(context) {}
  ~JunctionSpanLayer() override = default;

  int Calculate() override;
  // True unless both nodes of the next link were reached.
  bool IsOutsideJunction() override { return reachedA_ == 0 || reachedB_ == 0; }

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  bool EnterFirstNode() override;
  bool IsInternal(std::int32_t link, const ManoeuvreCandidate& candidate) const override;
  Answer OnArm(std::int32_t link, std::uint32_t endNode) override;
  void OnInternalEnd(std::uint32_t node) override { Reach(node); }
  void Reach(std::uint32_t node);

  bool hasNodes_ = false;  // the next link's nodes are known
  std::uint32_t nodeA_ = 0;
  std::uint32_t nodeB_ = 0;
  std::uint8_t reachedA_ = 0;
  std::uint8_t reachedB_ = 0;
};
