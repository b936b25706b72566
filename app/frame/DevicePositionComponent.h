// The position component: the position devices in the application core's device registry (the
// GPS driver device as id 1, the track replay as id 2, an NMEA receiver made in Create as id 4)
// and the position manager, which hands their fixes to the program's position listeners.
#pragma once

#include "app/frame/AppComponents.h"
#include "app/frame/standins/GpsPortDevice.h"
#include "app/frame/standins/GpsSimulationPlayer.h"
#include "app/frame/standins/PositionManager.h"

class NmeaGpsDevice;

class DevicePositionComponent : public PositionComponent {
 public:
  // Device registry ids.
  static constexpr int kGpsDriverId = 1;
  static constexpr int kSimulationId = 2;
  static constexpr int kNmeaId = 4;

  DevicePositionComponent();
  ~DevicePositionComponent() override;

  bool Create(AppCore& core) override;
  // Stops the position manager and deletes the NMEA receiver.
  void Destroy(AppCore& core) override;
  bool Start(AppCore&) override { return true; }

  PositionManager* GetPositionManager() override { return &manager_; }
  void StartTrackReplay(const char* trackFile, int value, int interval) override;

  GpsSimulationPlayer& GetTrackReplay() { return replay_; }
  NmeaGpsDevice* GetNmeaDevice() const { return nmea_; }

 private:
  GpsPortDevice driverDevice_;
  PositionManager manager_;
  GpsSimulationPlayer replay_;
  NmeaGpsDevice* nmea_ = nullptr;
  PositionDevice* secondDevice_ = nullptr;  // never set here; deleted in Destroy when set
};
