// The replay of a recorded track file (GPS simulation): the file, its path and the replay
// interval under one lock, and the reading of the next fix. The position device that runs it on a
// worker thread is GpsSimulationPlayer.
#pragma once

#include <string>

#include "app/TrackReplay.h"
#include "foundation/CriticalSection.h"

class File;

class GpsSimulationDevice : public TrackReplay {
 public:
  static constexpr int kDefaultIntervalMs = 1000;

  GpsSimulationDevice() = default;
  ~GpsSimulationDevice() override;
  GpsSimulationDevice(const GpsSimulationDevice&) = delete;
  GpsSimulationDevice& operator=(const GpsSimulationDevice&) = delete;

  // TrackReplay; each under the lock.
  void SetTrackFile(const char* path) override;
  std::string GetTrackName() override;
  void SetInterval(int milliseconds) override;
  int GetInterval() override;
  void Rewind() override;

  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String& name) override;

  // Under the lock: opens the file when needed (false when it cannot be opened) and reads the next
  // line into the record. At the end of the file it rewinds and answers true with the record
  // untouched, so that each pass ends with one empty record. False for a line without a fix.
  bool ReadNextFix(PositionRecord& record);

 protected:
  CriticalSection lock_;

 private:
  File* file_ = nullptr;
  std::string path_;
  int interval_ = kDefaultIntervalMs;
};
