#include "app/frame/GpsComponent.h"

#include <utility>

#include "app/frame/AppCore.h"
#include "foundation/String.h"

GpsComponent::GpsComponent(std::unique_ptr<DeviceStream> bluetooth)
    : gpsPort_(1, String("GPS")), bluetooth_(std::move(bluetooth)), comPort_(new SerialPort(1, String())) {}

GpsComponent::~GpsComponent() { delete comPort_; }

bool GpsComponent::Create(AppCore& core) {
  ServiceRegistry& streams = core.GetStreamRegistry();
  streams.Add(kGpsPortId, static_cast<DeviceStream*>(&gpsPort_));
  streams.Add(kGpsPortAliasId, static_cast<DeviceStream*>(&gpsPort_));
  streams.Add(kBluetoothId, bluetooth_.get());
  return true;
}

void GpsComponent::Destroy(AppCore&) {
  // The registry keeps plain pointers for as long as the component lives; the ports close here.
  if (gpsPort_.IsOpen()) gpsPort_.Close();
  if (bluetooth_ != nullptr && bluetooth_->IsOpen()) bluetooth_->Close();
}
