// Stand-in of the device services' Bluetooth GPS stream until they are built: a byte channel
// that never opens.
#pragma once

#include "foundation/DeviceStreamBase.h"
#include "foundation/String.h"

class BluetoothGpsStream : public DeviceStreamBase {
 public:
  int Open() override { return 1; }
  int Close() override { return kStreamNotOpen; }
  bool IsOpen() override { return false; }
  void GetName(String& name) override { name = String("Bluetooth GPS"); }
  int Read(void*, std::uint32_t, std::uint32_t& count) override {
    count = 0;
    return kStreamNotOpen;
  }
  int Write(const void*, std::uint32_t, std::uint32_t& count) override {
    count = 0;
    return kStreamNotOpen;
  }
};
