// The route calculation service as a route leg asks it. The leg's first request carries the job's
// calculation kind as its calculation type (4 for routes the request manager starts), its
// recalculations carry their own type (2 requested, 3 cannot continue, 4 departure); the leg's
// route-point references become the calculation's waypoint links; the leg's priority is passed on
// as it is (0 for a guided leg and for every recalculation, 2 for a leg planned ahead without
// guidance, so that the driver never waits behind the planning of later legs).
#pragma once

#include <cstdint>
#include <vector>

#include "routing/calc/RouteCalcJob.h"
#include "routing/leg/RouteLeg.h"

class RouteCalculationService;

class LegCalculationAdapter : public LegCalculationService {
 public:
  explicit LegCalculationAdapter(RouteCalculationService* service) : service_(service) {}
  LegCalculationAdapter(const LegCalculationAdapter&) = delete;
  LegCalculationAdapter& operator=(const LegCalculationAdapter&) = delete;

  bool RequestRoute(const LegCalculationRequest& request, int* id) override;
  bool RequestRecalculation(const LegCalculationRequest& request, int* id) override;
  bool Cancel(int id, bool silent) override;
  void DiscardRoute(RouteTraceRegistry* route) override;
  // The navigation mode of the service's last calculation.
  std::int32_t GetServiceValue() override;

  // The waypoint links of the leg's requests (made from the first request's vias).
  const std::vector<WaypointLinkEntry>& GetLinkEntries() const { return entries_; }

 private:
  // The service keeps pointers to the entries while a request waits, so they are made once: a
  // leg's vias are copied at its construction and never change.
  WaypointLinks Links(const std::vector<TraceRoutePoint>* vias);

  RouteCalculationService* service_;
  bool linksMade_ = false;
  std::vector<WaypointLinkEntry> entries_;
  std::vector<const WaypointLinkEntry*> pointers_;
};
