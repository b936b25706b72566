// The route request manager's view of the online traffic source's request interface: requests are
// started, cancelled and retried there, and the source's reports go on to the request manager.
#pragma once

#include <atomic>
#include <cstdint>

#include "routing/request/RouteRequestPorts.h"
#include "traffic/sources/OnlineServiceRequest.h"

class OnlineServiceRequestPort : public OnlineRouteService, public ServiceRequestListener {
 public:
  explicit OnlineServiceRequestPort(OnlineServiceRequest* service) : service_(service) {}

  // OnlineRouteService.
  void SetListener(RouteRequestManager* listener) override;
  void Start(std::int32_t value) override;
  void Cancel() override;
  void PrepareRetry() override;
  bool NeedsConfirmation() override;
  bool NeedsServiceConfirmation() override;
  bool GetLastAnswerTime(std::uint32_t& time) override;

  // ServiceRequestListener.
  void OnServiceEvent(const ServiceEventRecord& event) override;
  void OnServiceProgress(std::int32_t percent) override;

 private:
  OnlineServiceRequest* service_;
  std::atomic<RouteRequestManager*> listener_{nullptr};
};
