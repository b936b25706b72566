// Test helper: a byte channel that never opens, standing for a stream the test does not read (the
// Bluetooth stream the program hands in, for example).
#pragma once

#include <cstdint>

#include "foundation/DeviceStreamBase.h"
#include "foundation/String.h"

class ClosedStream : public DeviceStreamBase {
 public:
  int Open() override { return kStreamOpenFailed; }
  int Close() override { return kStreamNotOpen; }
  bool IsOpen() override { return false; }
  void GetName(String& name) override { name = String("closed"); }
  int Read(void*, std::uint32_t, std::uint32_t& count) override {
    count = 0;
    return kStreamNotOpen;
  }
  int Write(const void*, std::uint32_t, std::uint32_t& count) override {
    count = 0;
    return kStreamNotOpen;
  }
};
