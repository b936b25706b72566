#include "app/frame/GpsComponent.h"

#include "app/frame/AppCore.h"
#include "foundation/String.h"

GpsComponent::GpsComponent() : gpsPort_(1, String("GPS")), comPort_(new SerialPort(1, String())) {}

GpsComponent::~GpsComponent() { delete comPort_; }

bool GpsComponent::Create(AppCore& core) {
  ServiceRegistry& streams = core.GetStreamRegistry();
  streams.Add(kGpsPortId, static_cast<DeviceStream*>(&gpsPort_));
  streams.Add(kGpsPortAliasId, static_cast<DeviceStream*>(&gpsPort_));
  streams.Add(kBluetoothId, static_cast<DeviceStream*>(&bluetooth_));
  return true;
}

void GpsComponent::Destroy(AppCore&) {
  // The registry keeps plain pointers for as long as the component lives; the ports close here.
  if (gpsPort_.IsOpen()) gpsPort_.Close();
}
