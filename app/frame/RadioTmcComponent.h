// The TMC component: opens the RDS-TMC receiver with the TMC service as its listener and, once
// the components start, lets the TMC service feed the navigation component's TMC input adapter
// (data as a listener, events as the receiver's sink).
#pragma once

#include <cstdint>

#include "app/frame/AppComponents.h"
#include "app/frame/standins/TmcService.h"

class RdsTmcReceiver;

class RadioTmcComponent : public TmcComponent {
 public:
  RadioTmcComponent();
  ~RadioTmcComponent() override;

  // Makes and opens the receiver; true whatever the receiver answered.
  bool Create(AppCore& core) override;
  // Closes the receiver and removes the TMC input adapter from the service.
  void Destroy(AppCore& core) override;
  bool Start(AppCore& core) override;

  TmcService* GetTmcService() override { return &service_; }
  bool IsReceiverOpen() override;
  // The receiver's state while it is open, 0 when it is not; without a receiver the stored open
  // result.
  std::uint32_t GetReceiverState() override;
  RdsTmcReceiver* GetReceiver() const { return receiver_; }

 private:
  std::uint8_t opened_ = 0;
  RdsTmcReceiver* receiver_ = nullptr;
  TmcService service_;
  TmcInputListener* adapter_ = nullptr;  // added to the service in Start
};
