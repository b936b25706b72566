/*
 * Stands between a route job and its RouteLeg. Commands from the job are forwarded to the leg with
 * links and flags converted, and the leg's events come back through the LegListener methods, which
 * pass this object, not the RouteLeg, to the job's listener. The leg's questions to its owner go
 * on to the host, except the owner value, which is the job number. Calculation requests leave
 * through the adapter held here, so the adapter has to be in place before the leg can calculate.
 */
#include "routing/job/JobRouteLeg.h"

#include <vector>

#include "routing/blocks/RouteTraceRegistry.h"
#include "routing/job/RouteLegListener.h"

namespace {

std::vector<TraceRoutePoint> ViasOf(const RouteJobLegSetup& setup) {
  std::vector<TraceRoutePoint> vias;
  for (const MapReference& reference : setup.endReferences) {
    TraceRoutePoint via;
    via.percent = static_cast<std::uint8_t>(reference.a);
    via.kind = reference.b;
    via.link = static_cast<std::uint32_t>(reference.c);
    vias.push_back(via);
  }
  return vias;
}

}  // namespace

// The leg receives this object as its owner while the constructor still runs. The members declared
// before leg_ are already set by then, but leg_ stays null until make_unique returns, so an owner
// method the leg might call that early must not use it.
JobRouteLeg::JobRouteLeg(const RouteJobLegSetup& setup, RouteLegListener* listener, LegOwner* host,
                         RouteCalculationService* service)
    : listener_(listener), host_(host), end_(setup.endPosition), jobNumber_(setup.jobNumber), calculation_(service) {
  const RouteOptions defaults;
  const RouteOptions& options = setup.options != nullptr ? *setup.options : defaults;
  const std::vector<TraceRoutePoint> vias = ViasOf(setup);
  // A leg without a start is built from its end alone; SetStart or SetStartLink can supply the
  // start afterwards.
  if (setup.hasStart) {
    leg_ = std::make_unique<RouteLeg>(this, setup.startPosition, static_cast<std::uint32_t>(setup.startLink),
                                      setup.endPosition, vias, options, setup.kind);
  } else {
    leg_ = std::make_unique<RouteLeg>(this, setup.endPosition, vias, options, setup.kind);
  }
  // The destination link is the end point's first reference, as the calculation targets it.
  if (!vias.empty()) leg_->SetDestinationLink(vias.front().link);
  leg_->SetStartPercent(setup.startPercent);
  leg_->SetCalculationService(&calculation_);
  // Registered last, so listener events raised by the setup calls above would not reach the job.
  leg_->AddListener(this);
}

// The leg goes while calculation_ and host_ are still usable. reset() nulls leg_ before it runs
// the leg's destructor, so a callback arriving meanwhile must not go through leg_.
JobRouteLeg::~JobRouteLeg() { leg_.reset(); }

void JobRouteLeg::SetStart(const MapPoint& position, std::int32_t link) {
  leg_->SetStart(position, static_cast<std::uint32_t>(link));
}

void JobRouteLeg::SetStartLink(std::int32_t link) { leg_->SetStartLink(static_cast<std::uint32_t>(link)); }

bool JobRouteLeg::StartCalculation(bool startRequested, bool attachGuidance, GuidanceController* controller) {
  // Cleared before the leg starts, so that a change flagged during the call is not lost.
  startChanged_ = false;
  return leg_->StartCalculation(startRequested, attachGuidance, controller);
}

bool JobRouteLeg::IsGuidanceAttached() const { return leg_->IsGuidanceAttached(); }

void JobRouteLeg::AttachGuidance(GuidanceController* controller) { leg_->AttachGuidance(controller); }

void JobRouteLeg::DetachGuidance() { leg_->DetachGuidance(); }

void JobRouteLeg::Reset() { leg_->Reset(); }

bool JobRouteLeg::GetEndLink(std::int32_t* link) {
  std::uint32_t end = 0;
  // The link is read into a local first, so the caller's value stays untouched when there is no
  // end link.
  if (link == nullptr || !leg_->GetEndLink(&end)) return false;
  *link = static_cast<std::int32_t>(end);
  return true;
}

bool JobRouteLeg::HasResult() const { return leg_->HasResult(); }

// The sample itself is not handed on; the leg can ask for the latest one through GetLatestSample.
void JobRouteLeg::OnPosition(const PositionSample& /*sample*/) { leg_->Step(); }

void JobRouteLeg::RequestRecalculation(std::int32_t value) { leg_->RequestRecalculation(value); }

void JobRouteLeg::SetOptions(const RouteOptions& options) { leg_->SetOptions(options); }

bool JobRouteLeg::TakeRoute(Route** route, RouteHolder* holder, int flag) {
  if (route == nullptr) return false;
  Route* taken = leg_->AcquireRoute(holder, flag != 0);
  // On failure *route keeps its old value, so callers must go by the result.
  if (taken == nullptr) return false;
  *route = taken;
  return true;
}

// The leg gets the address of this method's own copy of the pointer; whatever it writes there does
// not change the caller's pointer.
void JobRouteLeg::ReleaseRoute(Route* route, RouteHolder* holder) { leg_->ReleaseRoute(&route, holder); }

bool JobRouteLeg::IsKnownRoute(const Route* route) { return leg_->IsKnownRoute(route); }

void JobRouteLeg::OnCalculationStarted(RouteLeg* /*leg*/) {
  if (listener_ != nullptr) listener_->OnLegValue(this, 0);
}

void JobRouteLeg::OnProgress(RouteLeg* /*leg*/, int percent) {
  // Negative values are dropped, as the cast would turn -1 into 4294967295.
  if (listener_ != nullptr && percent >= 0) listener_->OnLegProgress(this, static_cast<std::uint32_t>(percent));
}

void JobRouteLeg::OnCalculationEnded(RouteLeg* /*leg*/, int code) {
  if (listener_ != nullptr) listener_->OnLegCalculated(this, code);
}

void JobRouteLeg::OnRecalculationStarted(RouteLeg* /*leg*/, int kind) {
  if (listener_ != nullptr) listener_->OnLegValue(this, kind);
}

void JobRouteLeg::OnRecalculationEnded(RouteLeg* /*leg*/, int kind, int code) {
  if (listener_ != nullptr) listener_->OnLegValuePair(this, kind, code);
}

void JobRouteLeg::OnRoutePublished(RouteLeg* /*leg*/) {
  if (listener_ != nullptr) listener_->OnLegRouteReady(this);
}

void JobRouteLeg::OnRouteComplete(RouteLeg* /*leg*/) {
  if (listener_ != nullptr) listener_->OnLegRouteEnd(this);
}

void JobRouteLeg::OnLegStopped(RouteLeg* /*leg*/) {
  if (listener_ != nullptr) listener_->OnLegFinished(this);
}

LockFactory* JobRouteLeg::GetLockFactory() { return host_ != nullptr ? host_->GetLockFactory() : nullptr; }

bool JobRouteLeg::GetLatestSample(PositionSample* sample) {
  return host_ != nullptr && host_->GetLatestSample(sample);
}

bool JobRouteLeg::GetVehicleLink(std::uint32_t* link) { return host_ != nullptr && host_->GetVehicleLink(link); }

LegMapAccess* JobRouteLeg::GetMapAccess(RouteLeg* leg) {
  return host_ != nullptr ? host_->GetMapAccess(leg) : nullptr;
}

void JobRouteLeg::ReleaseMapAccess(RouteLeg* leg, LegMapAccess* access) {
  if (host_ != nullptr) host_->ReleaseMapAccess(leg, access);
}

// Host and service are passed on as plain pointers and not owned, so both must outlive the legs
// made here.
std::unique_ptr<RouteJobLeg> RouteLegFactory::CreateLeg(const RouteJobLegSetup& setup, RouteLegListener* listener) {
  return std::make_unique<JobRouteLeg>(setup, listener, host_, service_);
}
