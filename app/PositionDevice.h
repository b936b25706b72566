// A source of positions: it delivers one PositionRecord per fix to its one listener, on its own
// thread, from Start until Stop.
#pragma once

#include "app/PositionRecord.h"

class DeviceStream;
class String;

class PositionDevice {
 public:
  virtual ~PositionDevice() = default;
  // Remembers the listener and begins delivering; a device already started keeps its listener.
  virtual void Start(PositionListener* listener) = 0;
  // Stops delivering: no OnPosition call follows the return. Answers the stream's close result
  // (0 for devices without stream).
  virtual int Stop() = 0;
  // The byte stream the device reads (devices without stream ignore it); answers 0 or the
  // stream's error.
  virtual int AttachStream(DeviceStream* stream) = 0;
  // The device's display name.
  virtual void GetName(String& name) = 0;
};
