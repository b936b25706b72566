// The TMC component: owns the TMC service and the RDS-TMC receiver. Create makes the receiver,
// opens it with the service as its listener and hands it to the service; Start makes the
// navigation component's TMC input adapter a listener of the service and its state observer;
// Destroy closes the receiver, removes the adapter and deletes the receiver. The program makes the
// service and says how a receiver is made (it needs the engine, which exists once the navigation
// component is created).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/frame/AppComponents.h"
#include "app/frame/TmcServiceInterface.h"

class TmcReceiver;

class RadioTmcComponent : public TmcComponent {
 public:
  // Null or empty: no receiver (the component still creates and starts).
  using ReceiverMaker = std::function<TmcReceiver*(AppCore&)>;

  RadioTmcComponent(std::unique_ptr<ITmcService> service, ReceiverMaker makeReceiver);
  ~RadioTmcComponent() override;

  // True whatever the receiver answered.
  bool Create(AppCore& core) override;
  void Destroy(AppCore& core) override;
  bool Start(AppCore& core) override;

  ITmcService* GetTmcService() override { return service_.get(); }
  bool IsReceiverOpen() override;
  std::uint32_t GetReceiverState() override;
  TmcReceiver* GetReceiver() const { return receiver_; }

 private:
  std::unique_ptr<ITmcService> service_;
  ReceiverMaker makeReceiver_;
  TmcReceiver* receiver_ = nullptr;
  TmcInputListener* adapter_ = nullptr;  // added to the service in Start
};
