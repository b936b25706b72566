// What a route calculation component wakes when map data it waited for has arrived: the route
// calculator, which wakes its worker (RouteCalculator::WakeWorker).
#pragma once

class WorkerWakeTarget {
 public:
  virtual ~WorkerWakeTarget() = default;
  virtual void WakeWorker() = 0;
};
