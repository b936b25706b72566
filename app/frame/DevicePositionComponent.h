// The position component: the position devices in the application core's device registry (the
// GPS driver device as id 1, the track replay as id 2, the receiver as id 4) and the position
// manager, which hands their fixes to the program's position listeners. The GPS driver device,
// the receiver (an NMEA device), the track replay and the route simulation are made in devices/
// by the makers the program hands in.
#pragma once

#include <functional>
#include <memory>

#include "app/frame/AppComponents.h"
#include "app/frame/PositionManager.h"

class RouteSimulation;
class SettingsAccess;
class TrackReplay;

class DevicePositionComponent : public PositionComponent {
 public:
  // Device registry ids.
  static constexpr int kGpsDriverId = 1;
  static constexpr int kSimulationId = 2;
  static constexpr int kReceiverId = 4;

  // Each makes its device with the global allocation operator; null when it cannot be made. A
  // missing maker makes nothing: that device is absent (its registry id holds null).
  struct DeviceMakers {
    std::function<PositionDevice*()> gpsDriver;
    std::function<PositionDevice*()> receiver;
    std::function<TrackReplay*()> trackReplay;
    std::function<RouteSimulation*()> routeSimulation;
  };

  explicit DevicePositionComponent(DeviceMakers makers = {});
  ~DevicePositionComponent() override;

  // Makes the devices and publishes them; the position manager reads and writes the program's
  // settings.
  bool Create(AppCore& core) override;
  // Stops the position manager (which saves the last valid position) and deletes the devices.
  void Destroy(AppCore& core) override;
  bool Start(AppCore&) override { return true; }

  PositionManager* GetPositionManager() override { return &manager_; }
  // Stops the manager's device, makes the track replay the device (without a stream) with the
  // interval and the track, and starts it.
  void StartTrackReplay(const char* trackFile, int value, int interval) override;

  TrackReplay* GetTrackReplay() const { return replay_; }
  PositionDevice* GetReceiver() const { return receiver_; }
  PositionDevice* GetGpsDriverDevice() const { return driverDevice_; }

 private:
  DeviceMakers makers_;
  std::unique_ptr<SettingsAccess> settings_;
  PositionManager manager_;
  PositionDevice* driverDevice_ = nullptr;
  TrackReplay* replay_ = nullptr;
  PositionDevice* receiver_ = nullptr;
};
