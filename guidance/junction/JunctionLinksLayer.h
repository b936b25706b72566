// The arms of the junction: every link that leaves the node at the end of the approach link, or
// leaves one of the nodes joined to it by links inside the junction, with the node at which it
// meets the junction (its attach node). The approach link is an arm too.
#pragma once

#include <cstdint>

#include "foundation/HashMap.h"
#include "guidance/context/JunctionQueries.h"
#include "guidance/junction/JunctionExpansion.h"

class JunctionLinksLayer : public JunctionExpansion, public JunctionInsideLinkSink {
 public:
  explicit JunctionLinksLayer(GuidanceContext* context);
  ~JunctionLinksLayer() override = default;

  // Status (1 while waiting for map data).
  int Calculate();
  // Arm link number -> attach node.
  const IntMap& GetArms() const { return arms_; }
  // The attach node of an arm, without calculation; false when the link is no arm.
  bool GetAttachNode(std::int32_t link, int* node) const;
  // Link id at an index of the first node's links; -1 beyond the end.
  int GetFirstNodeLink(int index) const;
  int GetFirstNodeLinkCount() const { return firstNodeLinks_.GetSize(); }
  void SetInsideLink(int link) override;
  int GetInsideLink() const { return insideLink_; }
  // Makes the given arms the junction's arms (status 2); when the layer already has arms it only
  // resets itself.
  void AdoptArms(const IntMap& arms);

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  bool EnterFirstNode() override;
  bool IsInternal(std::int32_t link, const ManoeuvreCandidate& candidate) const override;
  Answer OnArm(std::int32_t link, std::uint32_t endNode) override;
  void CopyFirstNodeLinks();

  int insideLink_ = -1;
  IntMap arms_;
  IntArray firstNodeLinks_;
};
