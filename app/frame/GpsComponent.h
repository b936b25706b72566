// Publishes the byte channels of the position devices in the application core's stream
// registry: the receiver port GPS1: (ids 0 and 5) and the Bluetooth GPS stream (id 3), which the
// program hands in from devices/ (without it id 3 holds null). It also holds the port COM1:,
// which nothing opens or publishes.
#pragma once

#include <memory>

#include "app/frame/AppComponents.h"
#include "foundation/SerialPort.h"

class GpsComponent : public IAppComponent {
 public:
  // Stream registry ids.
  static constexpr int kGpsPortId = 0;
  static constexpr int kGpsPortAliasId = 5;
  static constexpr int kBluetoothId = 3;

  explicit GpsComponent(std::unique_ptr<DeviceStream> bluetooth = nullptr);
  ~GpsComponent() override;

  bool Create(AppCore& core) override;
  void Destroy(AppCore& core) override;
  bool Start(AppCore&) override { return true; }

  SerialPort& GetGpsPort() { return gpsPort_; }
  DeviceStream* GetBluetoothStream() { return bluetooth_.get(); }

 private:
  SerialPort gpsPort_;
  std::unique_ptr<DeviceStream> bluetooth_;
  SerialPort* comPort_;
};
