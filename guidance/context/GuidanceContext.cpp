/*
 * Works through one junction of the route in two stages. PrepareLink fixes where the junction ends
 * and which link follows it, resets the layers with that pair and selects the first rule; Run then
 * executes rules until none is left or one needs map data. The link map steers the walks along the
 * route, and links with no entry are asked for by probes. While a probe is out, PrepareLink
 * answers kLinkInfoPending and has to be called again once OnRequestDone has emptied the list.
 */
#include "guidance/context/GuidanceContext.h"

#include <algorithm>

#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/RouteLinkInfo.h"
#include "guidance/context/JunctionQueries.h"
#include "guidance/context/ManoeuvreRule.h"
#include "guidance/context/ManoeuvreRuleTable.h"
#include "guidance/controller/GuidanceController.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "routing/Route.h"

// A pass-over probe whose link information request is still out: the server writes into the
// record when it ends, so the record lives until then.
struct PassOverProbe {
  int requestId = -1;
  std::int32_t linkNumber = 0;
  int failed = 0;
  RouteLinkInfo info;
};

GuidanceContext::GuidanceContext(GuidanceController* controller, GuidanceComponents* components)
    : controller_(controller), ruleTable_(std::make_unique<ManoeuvreRuleTable>(components)) {
  if (components != nullptr) {
    for (int k = 0; k < kLayerKindCount; ++k) {
      owned_[k].reset(components->CreateLayer(static_cast<GuidanceLayerKind>(k), this));
      if (k < kRegisteredLayerCount && owned_[k]) layers_.push_back(owned_[k].get());
    }
  }
  // The query interfaces are not bases of GuidanceLayer, so a static cast cannot reach them. An
  // empty position or a layer without the interface gives null, which the later uses check for.
  junctionType_ = dynamic_cast<JunctionTypeQuery*>(GetLayer(GuidanceLayerKind::kJunctionType));
  junctionLinks_ = dynamic_cast<JunctionInsideLinkSink*>(GetLayer(GuidanceLayerKind::kJunctionLinks));
  junctionSpan_ = dynamic_cast<JunctionSpanQuery*>(GetLayer(GuidanceLayerKind::kJunctionSpan));
}

GuidanceContext::~GuidanceContext() {
  // The server writes into the probes' records until their requests are withdrawn.
  if (!probes_.empty()) CancelRequests();
  probes_.clear();
  // layers_ holds bare pointers to what owned_ owns, so it is emptied before the layers are
  // destroyed.
  layers_.clear();
  for (std::unique_ptr<GuidanceLayer>& layer : owned_) layer.reset();
  ruleTable_.reset();
  linkMap_.RemoveAll();
}

GuidanceLayer* GuidanceContext::GetLayer(GuidanceLayerKind kind) const {
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= kLayerKindCount) return nullptr;
  return owned_[k].get();
}

NavJobCallback* GuidanceContext::GetControllerInterface() const {
  return controller_ != nullptr ? static_cast<NavJobCallback*>(controller_) : nullptr;
}

ManoeuvreQueue* GuidanceContext::GetQueue() const {
  return controller_ != nullptr ? controller_->GetQueue() : nullptr;
}

Route* GuidanceContext::GetRoute() const { return controller_ != nullptr ? controller_->GetRoute() : nullptr; }

bool GuidanceContext::IsRouteComplete() const { return controller_ != nullptr && controller_->IsRouteComplete(); }

std::int32_t GuidanceContext::LinkAt(int index) const {
  const Route* route = GetRoute();
  if (route == nullptr) return -1;
  const RouteSegment* segment = route->GetSegmentAt(index);
  return segment != nullptr ? static_cast<std::int32_t>(segment->linkId) : -1;
}

int GuidanceContext::SpanAt(int index) const {
  const Route* route = GetRoute();
  if (route == nullptr) return -1;
  const RouteSegment* segment = route->GetSegmentAt(index);
  return segment != nullptr ? segment->GetPartCount() : -1;
}

// ---- Link map and the pass-over probe.

void GuidanceContext::StorePassOver(std::int32_t link, int value) {
  const std::int32_t number = LinkNumber(link);
  std::int32_t existing = 0;
  // A late answer must not replace the 1 that PrepareLink has set for a link inside the junction.
  if (!linkMap_.Lookup(number, existing)) linkMap_[number] = value;
}

void GuidanceContext::SetPassOver(std::int32_t link, int value) { linkMap_[LinkNumber(link)] = value; }

void GuidanceContext::ClearLinkMap() { linkMap_.RemoveAll(); }

int GuidanceContext::IsPassOver(std::int32_t link) {
  const std::int32_t number = LinkNumber(link);
  std::int32_t value = 0;
  if (linkMap_.Lookup(number, value)) return value;

  // The record is on the heap because the server writes to its address while the request is out;
  // growing probes_ moves only the pointers.
  auto probe = std::make_unique<PassOverProbe>();
  probe->linkNumber = number;
  if (RequestLinkInfo(static_cast<std::uint32_t>(number), &probe->failed, &probe->info, &probe->requestId) == 0) {
    // A failed answer leaves no entry, so the link counts as passed over for this call and is
    // asked for again by the next.
    if (probe->failed == 0) StorePassOver(number, probe->info.passOver);
  } else {
    // The answer is not at hand: the link counts as passed over for now, and the record stays
    // with the server until the request ends (its answer then fills the link map).
    probes_.push_back(std::move(probe));
  }
  return linkMap_.Lookup(number, value) ? value : 1;
}

void GuidanceContext::OnRequestDone(int requestId, int /*unused*/, int /*value*/) {
  auto it = std::find_if(probes_.begin(), probes_.end(),
                         [requestId](const std::unique_ptr<PassOverProbe>& p) { return p->requestId == requestId; });
  if (it == probes_.end()) return;
  StorePassOver((*it)->linkNumber, (*it)->failed == 0 ? (*it)->info.passOver : 1);
  probes_.erase(it);
}

int GuidanceContext::RequestLinkInfo(std::uint32_t linkNumber, int* failed, RouteLinkInfo* info, int* requestId) {
  if (linkInfoSource_ != nullptr) return linkInfoSource_->RequestLinkInfo(linkNumber, failed, info, requestId);
  if (mapServer_ == nullptr) {
    *failed = 1;
    return 0;
  }
  return mapServer_->SubmitType8(linkNumber, 0, failed, info, GetControllerInterface(), requestId, RequesterValue(), 0);
}

void GuidanceContext::CancelRequests() {
  if (linkInfoSource_ != nullptr) linkInfoSource_->CancelAll();
  if (mapServer_ != nullptr) mapServer_->CancelAll();
}

void GuidanceContext::DropProbes() {
  // Only after the server's requests were withdrawn: nothing writes into the records any more.
  probes_.clear();
}

// ---- Link walks.

bool GuidanceContext::FindLinkFrom(int index, std::int32_t* link) {
  *link = -1;
  const Route* route = GetRoute();
  if (route == nullptr || controller_ == nullptr || index < 0 || index > controller_->GetLastSegmentIndex()) {
    return false;
  }
  const int count = route->GetSegmentCount();
  for (int i = index; i < count; ++i) {
    const std::int32_t id = LinkAt(i);
    if (IsPassOver(id) == 0) {
      *link = id;
      return true;
    }
  }
  return false;
}

bool GuidanceContext::FindNextLink(std::int32_t* link) {
  *link = -1;
  // Cleared before the checks below, so that a walk that fails early does not leave the links of
  // an earlier one behind.
  if (junctionType_ != nullptr) junctionType_->ClearInternalLinks();
  const Route* route = GetRoute();
  const int start = junctionEnd_ + 1;
  if (route == nullptr || controller_ == nullptr || start < 0 || start > controller_->GetLastSegmentIndex()) {
    return false;
  }
  const int count = route->GetSegmentCount();
  for (int i = start; i < count; ++i) {
    const std::int32_t id = LinkAt(i);
    if (IsPassOver(id) == 0) {
      *link = id;
      return true;
    }
    if (junctionType_ != nullptr) junctionType_->AddInternalLink(id);
  }
  return false;
}

int GuidanceContext::NextJunctionStep(int index, int* next) {
  std::int32_t here = -1;
  std::int32_t after = -1;
  const bool hereLeads = FindLinkFrom(index, &here);
  const bool afterLeads = FindLinkFrom(index + 1, &after);
  *next = index + 1;
  // With index 4 and a span of 3 at segment 5, next is 4 + 3 = 7, the last of the segments 5, 6
  // and 7 that belong together.
  if (hereLeads && afterLeads) *next = index + SpanAt(index + 1);
  if (afterLeads) return kStepLink;
  return IsRouteComplete() ? kStepRouteComplete : kStepNoLink;
}

// ---- Junctions.

void GuidanceContext::SignalRouteEnd() {
  ManoeuvreQueue* queue = GetQueue();
  if (queue == nullptr) return;
  queue->SetEndReached(true);
  queue->WakeWaiters();  // held back until the controller's step has released its locks
}

int GuidanceContext::PrepareLink(int index) {
  if (junctionType_ != nullptr) junctionType_->ClearInternalLinks();
  const std::int32_t link = LinkAt(index);
  if (link == -1) {
    // No segment at the index (a position beyond the route as built): nothing to generate.
    SignalRouteEnd();
    return kRouteEnd;
  }
  // A link whose record is not at hand would count as passed over, and the junction would be lost
  // for good: the junction waits for the records instead (the probes stay out until they answer).
  const int passOver = IsPassOver(link);
  if (!probes_.empty()) return kLinkInfoPending;
  if (passOver != 0) return kPassOver;

  int end = index;
  const int span = SpanAt(index);
  // A span of 3 at index 4 covers segments 4 to 6, so end becomes 6. It is kept only if the first
  // link not passed over from 6 on has the same number as the one from 4 on; otherwise the
  // junction ends at 4.
  if (span >= 2) {
    end = index + span - 1;
    std::int32_t first = -1;
    std::int32_t last = -1;
    FindLinkFrom(index, &first);
    FindLinkFrom(end, &last);
    if (LinkNumber(first) != LinkNumber(last)) end = index;
  }
  junctionEnd_ = end;
  manoeuvreIndex_ = end;

  std::int32_t next = -1;
  const bool hasNext = FindNextLink(&next);
  // Checked before the end of the route, since a link with an unknown value was skipped as passed
  // over and hasNext may be false only for that reason. It also has to precede Reset, which would
  // cancel the request and drop the probe.
  if (!probes_.empty()) return kLinkInfoPending;
  if (!hasNext && !IsRouteComplete()) {
    SignalRouteEnd();
    return kRouteEnd;
  }

  Reset();
  if (next != -1 && junctionSpan_ != nullptr) {
    junctionSpan_->Calculate();
    if (!junctionSpan_->IsOutsideJunction()) {
      // Both ends of the next link belong to the junction: it lies inside, and the junction
      // reaches to the link after it.
      if (junctionLinks_ != nullptr) junctionLinks_->SetInsideLink(next);
      // FindNextLink has just found this link with a 0 in the map, which StorePassOver would keep.
      // With the 1 in its place, the walk below skips the link and notes it as an internal one.
      SetPassOver(next, 1);
      const bool hasFurther = FindNextLink(&next);
      if (!probes_.empty()) return kLinkInfoPending;
      if (!hasFurther && !IsRouteComplete()) {
        SignalRouteEnd();
        return kRouteEnd;
      }
      Reset();
    }
  }

  std::int32_t approach = -1;
  FindLinkFrom(junctionEnd_, &approach);
  // Reset() leaves the span layer alone when no link follows; here it gets its links in that case
  // too, with next at -1.
  if (GuidanceLayer* span = GetLayer(GuidanceLayerKind::kJunctionSpan)) span->Reset(approach, next);
  // Reset has set sequenceStarted_ to 0, so Run goes on to the sequence of the junction type once
  // this rule is done. If slot 0 is empty, Run has nothing to execute and returns true.
  currentRule_ = ruleTable_->GetRule(ManoeuvreRuleTable::kCalculateManoeuvreType);
  return kRulesStarted;
}

void GuidanceContext::Reset() {
  currentRule_ = nullptr;
  sequenceStarted_ = 0;
  CancelRequests();
  DropProbes();
  std::int32_t approach = -1;
  std::int32_t next = -1;
  FindLinkFrom(junctionEnd_, &approach);
  const bool hasNext = FindNextLink(&next);
  for (GuidanceLayer* layer : layers_) layer->Reset(approach, hasNext ? next : -1);
  if (hasNext) {
    if (GuidanceLayer* span = GetLayer(GuidanceLayerKind::kJunctionSpan)) span->Reset(approach, next);
  }
}

// Each turn executes the current rule and picks the next from its result. If all rules answer
// kDone, a junction of type 2 runs slot 0, finds pass 0 empty, runs slot 3 in pass 1 and slots 11
// and 7 in pass 2; then NextPass refuses and the result is true.
bool GuidanceContext::Run(int* junctionEnd) {
  bool complete = true;
  for (;;) {
    if (currentRule_ == nullptr) break;
    const int result = currentRule_->Execute(this);
    if (result == ManoeuvreRule::kFailed) {
      ManoeuvreRule* legs = ruleTable_->GetRule(ManoeuvreRuleTable::kCreateLegs);
      // A failing fallback would only run itself again.
      if (legs == nullptr || legs == currentRule_) break;
      // The table keeps its step, so if the fallback answers kDone, a started sequence goes on
      // after the rule that failed.
      currentRule_ = legs;
      continue;
    }
    if (result == ManoeuvreRule::kDone) {
      ManoeuvreRule* rule = nullptr;
      bool found = false;
      if (sequenceStarted_ == 0) {
        int type = -1;
        // Without a calculated type, -1 is used, for which all three passes are empty: the
        // junction then counts as finished without another rule.
        if (junctionType_ == nullptr || junctionType_->Calculate(&type) != GuidanceLayer::kCalculated) type = -1;
        sequenceStarted_ = 1;
        found = ruleTable_->Start(type, 0, &rule);
      } else {
        found = ruleTable_->Next(&rule);
      }
      while (!found) {
        int pass = ruleTable_->GetPass();
        if (!ManoeuvreRuleTable::NextPass(&pass)) break;
        found = ruleTable_->Start(ruleTable_->GetJunctionType(), pass, &rule);
      }
      if (!found) break;
      currentRule_ = rule;
      continue;
    }
    if (result == ManoeuvreRule::kNotReady) {
      // currentRule_ stays set, so the next Run repeats this rule instead of starting the sequence
      // anew.
      complete = false;
      break;
    }
    if (result == ManoeuvreRule::kNotApplicable) break;
    // Any other value: the same rule runs again.
  }
  if (junctionEnd != nullptr) *junctionEnd = junctionEnd_;
  return complete;
}
