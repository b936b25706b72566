// Stand-in of the device services' position manager until they are built: hands every record of
// its current device to its listeners, on the device's thread. It keeps no last position and
// writes no track.
#pragma once

#include <mutex>
#include <vector>

#include "app/PositionRecord.h"

class DeviceStream;
class PositionDevice;

class PositionManager : public PositionListener {
 public:
  PositionManager() = default;
  ~PositionManager() override;
  PositionManager(const PositionManager&) = delete;
  PositionManager& operator=(const PositionManager&) = delete;

  // A listener added twice is told twice; removal takes one entry. Neither waits for a record
  // being handed out on a device thread: a listener is removed before it goes, and the record in
  // flight is handed out under the list's lock, so removal waits for it.
  void AddListener(PositionListener* listener);
  void RemoveListener(PositionListener* listener);

  // The device whose records are handed out (the stream is attached to it); the device is
  // stopped first when it is running. Null: none.
  void SetDevice(PositionDevice* device, DeviceStream* stream);
  PositionDevice* GetDevice() const { return device_; }
  // Starts and stops the current device.
  void Start();
  void Stop();
  bool IsRunning() const { return running_; }
  void SetSimulation(bool on) { simulation_ = on; }
  bool IsSimulation() const { return simulation_; }

  void OnPosition(const PositionRecord& record) override;

  // Copies taken under the lock: the latest record, and the latest with a valid fix (status 2).
  PositionRecord GetCurrentPosition();
  PositionRecord GetLastValidPosition();

 private:
  std::mutex mutex_;
  PositionRecord current_;
  PositionRecord lastValid_;
  std::vector<PositionListener*> listeners_;
  PositionDevice* device_ = nullptr;
  bool running_ = false;
  bool simulation_ = false;
};
