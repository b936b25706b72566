// Stand-in of the device services' track replay until they are built: a position device that
// keeps the track file and interval it is given and the number of rewinds, and delivers nothing.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/PositionDevice.h"
#include "foundation/String.h"

class GpsSimulationPlayer : public PositionDevice {
 public:
  void Start(PositionListener*) override {}
  int Stop() override { return 0; }
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String& name) override { name = String("GPS simulation"); }

  // The track file (an 8-bit path) to replay from its start.
  void SetTrackFile(const char* path) {
    std::lock_guard<std::mutex> guard(mutex_);
    trackFile_ = path != nullptr ? path : "";
  }
  std::string GetTrackFile() {
    std::lock_guard<std::mutex> guard(mutex_);
    return trackFile_;
  }
  void SetInterval(int milliseconds) { interval_ = milliseconds; }
  int GetInterval() const { return interval_; }
  // Closes and reopens the current track from its start.
  void Rewind() { ++rewinds_; }
  int GetRewindCount() const { return rewinds_; }

 private:
  std::mutex mutex_;
  std::string trackFile_;
  std::atomic<int> interval_{1000};
  std::atomic<int> rewinds_{0};
};
