// The node at the end of the approach link and the junction type that selects the rule sequence:
// the node's kind (0-9), refined at roundabout nodes (kinds 3 and 4) by whether the approach and
// the next link run on the roundabout, and overridden by the kinds of the nodes that the route
// passes inside a junction of several nodes.
#pragma once

#include <cstdint>

#include "engine/mapserver/MapRequestResults.h"
#include "engine/mapserver/RouteLinkInfo.h"
#include "foundation/GrowableArray.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/context/JunctionQueries.h"
#include "guidance/junction/PendingRequests.h"

class JunctionTypeLayer : public GuidanceLayer, public JunctionTypeQuery {
 public:
  // Junction types besides the node kinds 0-9.
  static constexpr int kThroughRoundabout = 10;
  static constexpr int kLeavingRoundabout3 = 11;
  static constexpr int kLeavingRoundabout4 = 12;

  explicit JunctionTypeLayer(GuidanceContext* context) : GuidanceLayer(context) {}
  ~JunctionTypeLayer() override;

  // The type of a node kind: kinds 3 and 4 (roundabout nodes) become entering (3, 4), through
  // (10) or leaving (11, 12) by the two roundabout flags; -1 for kinds above 9.
  static int TypeOfKind(int kind, bool approachOnRoundabout, bool nextOnRoundabout);

  // Status; on 2 the type (the one fixed by the internal links, else the node's).
  int Calculate(int* type) override;
  // Status; on 2 the node id. Mode 0 asks for the node afresh and skips the internal links.
  int GetNode(int* node, int mode);
  // Folds one node kind into the type fixed by the internal links: 3 and 4 always win, 2 wins
  // over 1, the other kinds only set a type where there is none.
  void AdjustType(int kind);
  void AddInternalLink(int link) override { internalLinks_.Add(link); }
  void ClearInternalLinks() override { internalLinks_.RemoveAll(); }
  // Drops the node so that the next calculation asks for it again.
  void Invalidate();
  // Replaces the junction type that the next calculations report (the rules retype a junction
  // whose approach and next link are one road).
  void OverrideType(int type) { cachedType_ = type; }

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

  int GetCachedType() const { return cachedType_; }
  const IntArray& GetInternalLinks() const { return internalLinks_; }

 private:
  // Asks for the node at the end of the approach link and, in mode 1, the nodes of the internal
  // links.
  void Examine();
  // The type of a node kind with the roundabout flags of the approach and the next link.
  int TypeOfNodeKind(int kind);
  // Whether a link runs on the roundabout: 1 yes, 0 no, -1 its record could not be read at once.
  int IsOnRoundabout(int link);
  void DropNode();

  int requestId_ = -1;
  std::uint8_t mode_ = 1;
  LinkNodeRecord* nodeRecord_ = nullptr;   // node at the end of the approach link
  LinkNodeRecord* scanRecord_ = nullptr;   // node at one end of an internal link
  int failed_ = 0;
  IntArray internalLinks_;
  int cachedType_ = -1;
  RouteLinkInfo linkInfo_;
  PendingRequests pending_;
};
