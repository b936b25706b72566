// Works out the manoeuvre of one junction of the route at a time for its guidance controller:
// decides which route segments form the junction and which link follows it, keeps a cache of the
// links that are passed over (links inside junctions, which need no manoeuvre of their own), owns
// the guidance layers and the rule table, and runs the rules until the junction is finished or a
// rule waits for map data.
//
// Everything here runs on the controller's worker inside its step (controller lock and the route's
// read lock held). Link ids carry the direction of travel in bit 27; the link map and every link
// comparison use the link number (id & 0xE7FFFFFF).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/HashMap.h"
#include "guidance/context/GuidanceComponents.h"
#include "guidance/context/GuidanceLayer.h"

class GuidanceController;
class JunctionInsideLinkSink;
class JunctionSpanQuery;
class JunctionTypeQuery;
class ManoeuvreQueue;
class ManoeuvreRule;
class ManoeuvreRuleTable;
class MapDataServer;
class NavJobCallback;
class Route;
class RouteLinkInfo;
struct PassOverProbe;

// Answers the context's own map-data requests (the pass-over probe) in place of the controller's
// server; tests hand one in.
class LinkInfoSource {
 public:
  virtual ~LinkInfoSource() = default;
  // The link information record of a link number without lane data: 0 when answered at once
  // (failed set to 1 when the link's map data is missing), else pending; the answer then comes
  // as GuidanceContext::OnRequestDone with the request id, unless CancelAll withdrew it.
  virtual int RequestLinkInfo(std::uint32_t linkNumber, int* failed, RouteLinkInfo* info, int* requestId) = 0;
  // Withdraws every request.
  virtual void CancelAll() = 0;
};

class GuidanceContext : public GuidanceRequester {
 public:
  static constexpr std::uint32_t kLinkNumberMask = 0xE7FFFFFFu;

  // PrepareLink results.
  enum PrepareResult : int {
    kRulesStarted = 0,
    kRouteEnd = 1,  // nothing more to generate on the route as built
    kPassOver = 2,  // the segment is one to pass over
    // The record of a link that decides the junction is on its way (the map data was not at
    // hand): call again once its answer has arrived (GetPendingProbeCount 0).
    kLinkInfoPending = 3,
  };
  // NextJunctionStep results.
  enum StepResult : int {
    kStepNoLink = 1,         // index + 1 leads to no link and the route is still being built
    kStepLink = 2,           // index + 1 leads to a link that is not passed over
    kStepRouteComplete = 3,  // index + 1 leads to no link on the complete route
  };

  static std::int32_t LinkNumber(std::int32_t link) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(link) & kLinkNumberMask);
  }

  // Makes the rule table, then the layers 0 to 14 in order (see GuidanceLayerKind); components
  // null makes neither (a context without layers and rules).
  GuidanceContext(GuidanceController* controller, GuidanceComponents* components);
  ~GuidanceContext() override;
  GuidanceContext(const GuidanceContext&) = delete;
  GuidanceContext& operator=(const GuidanceContext&) = delete;

  // Prepares the junction that starts at a route segment index; see PrepareResult.
  int PrepareLink(int index);
  // Runs the rules. True when the junction is finished, false when a rule waits for map data;
  // junctionEnd gets the junction end index in both cases.
  bool Run(int* junctionEnd);
  // Makes every layer ready for the current junction: cancels the server's requests and resets
  // the layers with (approach link, next link).
  void Reset();

  // The first link at or after a route segment index that is not passed over; false when there is
  // none (link -1).
  bool FindLinkFrom(int index, std::int32_t* link);
  // The first link after the junction end index that is not passed over; the passed-over links
  // on the way are handed to the junction type layer as internal links.
  bool FindNextLink(std::int32_t* link);
  // Walks one junction along the route (see StepResult); next gets index + 1, or index + the span
  // at index + 1 when the segments at index and index + 1 both lead to links.
  int NextJunctionStep(int index, int* next);
  // The span count of the route segment at an index; -1 beyond the segment array or without route.
  int SpanAt(int index) const;
  bool IsRouteComplete() const;
  // 1 when the link is passed over, 0 when not. Answered from the link map, else from the link's
  // information record when the map data is at hand; a link that cannot be read at once counts as
  // passed over.
  int IsPassOver(std::int32_t link);
  // Stores a pass-over byte for a link number (the first entry wins).
  void StorePassOver(std::int32_t link, int value);
  // Sets the pass-over byte of a link number, replacing an entry.
  void SetPassOver(std::int32_t link, int value);
  void ClearLinkMap();
  int GetLinkMapCount() const { return linkMap_.GetCount(); }

  // The answer of a pass-over probe that could not be answered at once: its pass-over byte is
  // stored (the first entry wins; a link whose map data is missing is stored as passed over, so
  // that it is not asked for again and again) and its record released.
  void OnRequestDone(int requestId, int unused, int value) override;
  // Pass-over probes whose request is still out.
  int GetPendingProbeCount() const { return static_cast<int>(probes_.size()); }

  // The controller's request-callback interface, which layers hand to the server with every
  // request (with their RequesterValue() as the user value, so that the answer comes back to them
  // as OnRequestDone on the controller's worker); null without controller.
  NavJobCallback* GetControllerInterface() const;
  GuidanceController* GetController() const { return controller_; }
  ManoeuvreQueue* GetQueue() const;
  Route* GetRoute() const;
  MapDataServer* GetMapServer() const { return mapServer_; }
  void SetMapServer(MapDataServer* server) { mapServer_ = server; }
  // Not owned; null returns the probe to the map-data server.
  void SetLinkInfoSource(LinkInfoSource* source) { linkInfoSource_ = source; }
  ManoeuvreRuleTable* GetRuleTable() const { return ruleTable_.get(); }

  // The layer of a position (null when empty). LayerAs casts it to the layer's own class.
  GuidanceLayer* GetLayer(GuidanceLayerKind kind) const;
  template <typename L>
  L* LayerAs(GuidanceLayerKind kind) const {
    return static_cast<L*>(GetLayer(kind));
  }
  // The registered layers (positions 0 to 13 that are not empty) in creation order.
  const std::vector<GuidanceLayer*>& GetLayers() const { return layers_; }

  ManoeuvreRule* GetCurrentRule() const { return currentRule_; }
  bool IsSequenceStarted() const { return sequenceStarted_ != 0; }
  int GetJunctionEndIndex() const { return junctionEnd_; }
  void SetJunctionEndIndex(int index) { junctionEnd_ = index; }
  int GetManoeuvreIndex() const { return manoeuvreIndex_; }
  bool IsNewRoute() const { return newRoute_ != 0; }
  void SetNewRoute(bool flag) { newRoute_ = flag ? 1 : 0; }

 private:
  // The pass-over probe's request: through the link info source when one is set, else through
  // the map-data server (without a server: answered at once, failed).
  int RequestLinkInfo(std::uint32_t linkNumber, int* failed, RouteLinkInfo* info, int* requestId);
  // Withdraws every request of the server (and of the link info source).
  void CancelRequests();

  // The link id of the route segment at an index; -1 beyond the array or without route.
  std::int32_t LinkAt(int index) const;
  // Sets the queue's end-reached flag and wakes its waiters (deferred while a component lock is
  // held).
  void SignalRouteEnd();
  void DropProbes();

  ManoeuvreRule* currentRule_ = nullptr;
  std::uint8_t sequenceStarted_ = 0;
  int junctionEnd_ = -1;
  int manoeuvreIndex_ = -1;
  std::uint8_t newRoute_ = 1;
  GuidanceController* controller_;
  std::unique_ptr<ManoeuvreRuleTable> ruleTable_;
  MapDataServer* mapServer_ = nullptr;
  LinkInfoSource* linkInfoSource_ = nullptr;
  std::unique_ptr<GuidanceLayer> owned_[kLayerKindCount];
  std::vector<GuidanceLayer*> layers_;
  IntMap linkMap_;  // link number -> pass-over byte
  JunctionTypeQuery* junctionType_ = nullptr;
  JunctionInsideLinkSink* junctionLinks_ = nullptr;
  JunctionSpanQuery* junctionSpan_ = nullptr;
  // Probes whose map request is still out: each keeps the record the server writes into until
  // the request ends.
  std::vector<std::unique_ptr<PassOverProbe>> probes_;
};
