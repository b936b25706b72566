// Test helper: a track replay that keeps what it is told (track, interval, rewinds, starts and
// stops) and delivers nothing.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/TrackReplay.h"
#include "foundation/String.h"

// The atomics and the mutex let one thread drive the replay while the test reads from another.
// Each value is consistent by itself, but two getters called in turn may see different moments.
class RecordingTrackReplay : public TrackReplay {
 public:
  // The listener is stored before the count rises, so a test that waits for the count finds the
  // listener in place.
  void Start(PositionListener* listener) override {
    listener_ = listener;
    ++starts_;
  }
  int Stop() override {
    listener_ = nullptr;
    ++stops_;
    return 0;
  }
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String& name) override { name = String("GPS Simulation"); }

  // Null clears the track; assigning a null pointer to a std::string is undefined.
  void SetTrackFile(const char* path) override {
    std::lock_guard<std::mutex> guard(mutex_);
    track_ = path != nullptr ? path : "";
  }
  std::string GetTrackName() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return track_;
  }
  void SetInterval(int milliseconds) override { interval_ = milliseconds; }
  int GetInterval() override { return interval_; }
  void Rewind() override { ++rewinds_; }

  PositionListener* GetListener() const { return listener_; }
  int GetRewindCount() const { return rewinds_; }
  int GetStartCount() const { return starts_; }
  int GetStopCount() const { return stops_; }

 private:
  std::mutex mutex_;
  std::string track_;
  std::atomic<PositionListener*> listener_{nullptr};
  // Reported until the first SetInterval.
  std::atomic<int> interval_{1000};
  std::atomic<int> rewinds_{0};
  std::atomic<int> starts_{0};
  std::atomic<int> stops_{0};
};
