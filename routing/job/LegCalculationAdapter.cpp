/*
 * Turns a leg's calculation requests into calls on the route calculation service, adding the via
 * links in the pointer form the service takes. Without a service, requests and cancels return
 * false, a discard does nothing and the service value is 0.
 */
#include "routing/job/LegCalculationAdapter.h"

#include "routing/calc/RouteCalculationService.h"

WaypointLinks LegCalculationAdapter::Links(const std::vector<TraceRoutePoint>* vias) {
  // Built once, from the first call's vias; later calls get the same links whatever they pass. The
  // flag also keeps an empty result from being built again.
  if (!linksMade_) {
    linksMade_ = true;
    if (vias != nullptr) {
      for (const TraceRoutePoint& via : *vias) entries_.push_back({via.percent, via.kind, via.link});
    }
    // Pointers are taken only once entries_ is complete, since growth could move the entries.
    for (const WaypointLinkEntry& entry : entries_) pointers_.push_back(&entry);
  }
  WaypointLinks links;
  links.entries = pointers_.empty() ? nullptr : pointers_.data();
  links.count = static_cast<int>(pointers_.size());
  return links;
}

bool LegCalculationAdapter::RequestRoute(const LegCalculationRequest& request, int* id) {
  if (service_ == nullptr) return false;
  // The leg passes the job's calculation kind unchanged as its value: that is the type of a
  // route's first calculation. Without one, the leg's own first type holds.
  const int calcType = request.value > 0 ? request.value : request.calcType;
  // With value 3 and calcType 1 the service gets 3; with value 0 it gets 1.
  return service_->RequestRoute(request.priority, request.from, request.to, calcType, Links(request.vias),
                                request.options, request.startSource, request.progress, request.result, id);
}

bool LegCalculationAdapter::RequestRecalculation(const LegCalculationRequest& request, int* id) {
  if (service_ == nullptr) return false;
  // Here calcType goes through as it is and the request's value is not looked at.
  return service_->RequestRecalculation(request.priority, request.from, request.to, request.calcType,
                                        Links(request.vias), request.options, request.startSource, request.progress,
                                        request.result, id);
}

bool LegCalculationAdapter::Cancel(int id, bool silent) { return service_ != nullptr && service_->Cancel(id, silent); }

void LegCalculationAdapter::DiscardRoute(RouteTraceRegistry* route) {
  if (service_ != nullptr) service_->DiscardRoute(route);
}

std::int32_t LegCalculationAdapter::GetServiceValue() {
  return service_ != nullptr ? service_->GetLastNaviMode() : 0;
}
