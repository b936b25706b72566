// The position component: the position devices in the application core's device registry (the
// GPS driver device as id 1, the track replay as id 2, the receiver made in Create as id 4) and
// the position manager, which hands their fixes to the program's position listeners. The receiver
// (an NMEA device of devices/) comes from the maker the program hands in.
#pragma once

#include <functional>

#include "app/frame/AppComponents.h"
#include "app/frame/standins/GpsPortDevice.h"
#include "app/frame/standins/GpsSimulationPlayer.h"
#include "app/frame/standins/PositionManager.h"

class DevicePositionComponent : public PositionComponent {
 public:
  // Device registry ids.
  static constexpr int kGpsDriverId = 1;
  static constexpr int kSimulationId = 2;
  static constexpr int kReceiverId = 4;

  // Makes the receiver with the global allocation operator; null when it cannot be made.
  using ReceiverMaker = std::function<PositionDevice*()>;

  // Without a maker no receiver is made (id 4 stays null).
  explicit DevicePositionComponent(ReceiverMaker makeReceiver = {});
  ~DevicePositionComponent() override;

  bool Create(AppCore& core) override;
  // Stops the position manager and deletes the receiver.
  void Destroy(AppCore& core) override;
  bool Start(AppCore&) override { return true; }

  PositionManager* GetPositionManager() override { return &manager_; }
  void StartTrackReplay(const char* trackFile, int value, int interval) override;

  GpsSimulationPlayer& GetTrackReplay() { return replay_; }
  PositionDevice* GetReceiver() const { return receiver_; }

 private:
  ReceiverMaker makeReceiver_;
  GpsPortDevice driverDevice_;
  PositionManager manager_;
  GpsSimulationPlayer replay_;
  PositionDevice* receiver_ = nullptr;
  PositionDevice* secondDevice_ = nullptr;  // never set here; deleted in Destroy when set
};
