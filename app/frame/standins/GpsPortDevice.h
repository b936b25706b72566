// Stand-in of the device services' GPS driver device until they are built: a position device
// that delivers nothing.
#pragma once

#include "app/PositionDevice.h"
#include "foundation/String.h"

class GpsPortDevice : public PositionDevice {
 public:
  void Start(PositionListener*) override {}
  int Stop() override { return 0; }
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String& name) override { name = String("GPS driver"); }
};
