// Where a route calculation component reports a calculation status (the route calculator's
// status codes: 3 a block of a route point missing, 7 search failed, ...): the route calculator
// (RouteCalculator::ReportStatus).
#pragma once

class RouteCalcStatusSink {
 public:
  virtual ~RouteCalcStatusSink() = default;
  virtual void ReportStatus(int status) = 0;
};
