// The state of the simulated device shared by the device, power and input-panel calls. Inside
// platform/ only.
#pragma once

#include <mutex>
#include <string>

#include "platform/Device.h"

namespace ce::device {

struct State {
  DeviceConfig config;
  bool explicitConfig = false;  // set by a test
  bool loaded = false;
  std::string loadedRoot;  // device root whose configuration file was read
  DeviceActivity activity;
  int backlightLevel = 5;
  int oemInfoFailuresLeft = 0;
  int deviceIdFailuresLeft = 0;
  DWORD sipFlags = 0;
};

// Locks the state, bringing the configuration up to date with the device root first.
class Access {
 public:
  Access();
  State* operator->() { return state_; }
  State& operator*() { return *state_; }

 private:
  std::unique_lock<std::mutex> lock_;
  State* state_;
};

}  // namespace ce::device
