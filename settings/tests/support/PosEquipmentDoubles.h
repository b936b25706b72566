// Doubles of the position equipment for the provider configuration's tests: a device that counts
// its starts and stops, a discovery that finds what the test tells it, and a provider that
// configures as the real ones do, refuses, or answers later.
#pragma once

#include "app/PositionDevice.h"
#include "devices/position/PosDeviceDiscovery.h"
#include "devices/position/PosProvider.h"

// Counts its starts and stops; delivers records only while started.
class CountingDevice : public PositionDevice {
 public:
  void Start(PositionListener* listener) override {
    ++starts;
    listener_ = listener;
  }
  int Stop() override {
    ++stops;
    listener_ = nullptr;
    return 0;
  }
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String&) override {}
  void Emit() {
    if (listener_ != nullptr) listener_->OnPosition(PositionRecord{});
  }
  int starts = 0;
  int stops = 0;

 private:
  PositionListener* listener_ = nullptr;
};

class ScriptedDiscovery : public PosDeviceDiscovery {
 public:
  int Discover() override {
    ++discovers;
    return 1;
  }
  void Stop() override { ++stops; }
  void Find(const PosEquipmentDescriptor& descriptor, bool done) {
    Add(descriptor);
    if (done) SetDone();
    Notify();
  }
  // The discovery ends without having found anything (more).
  void Finish() {
    SetDone();
    Notify();
  }
  int discovers = 0;
  int stops = 0;
};

// Configures as the providers do, or refuses, or answers later.
class ScriptedProvider : public ConfigPosProvider {
 public:
  bool Configure(const PosEquipmentDescriptor& descriptor, bool keepPersisted, PosConfigListener* listener) override {
    ++configures;
    if (refuse) return false;
    if (answerLater) {
      pending = listener;
      return true;
    }
    return PosProvider::Configure(descriptor, keepPersisted, listener);
  }
  int Select() override {
    ++selects;
    return PosProvider::Select();
  }
  int configures = 0;
  int selects = 0;
  bool refuse = false;
  bool answerLater = false;
  PosConfigListener* pending = nullptr;
};
