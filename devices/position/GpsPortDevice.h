// The position device of a GPS port driver: the driver decodes the receiver itself and hands out
// ready fixes through a device control of its port ("GPS1:"), announced by the port's data event.
// The same driver takes a mode record that tells it where the receiver is connected.
#pragma once

#include <cstdint>

#include "app/PositionDevice.h"
#include "foundation/CriticalSection.h"
#include "foundation/Runnable.h"

class Thread;

class GpsPortDevice : public PositionDevice, private Runnable {
 public:
  // The driver's controls and its records.
  static constexpr std::uint32_t kGetFixCode = 0xC1B1200C;
  static constexpr std::uint32_t kSetModeCode = 0xC1B12014;
  static constexpr std::uint32_t kFixRecordBytes = 152;
  static constexpr std::uint32_t kModeRecordBytes = 8;
  // The driver's state 6 is reported as this status.
  static constexpr std::int32_t kDriverState6Status = 7;
  static constexpr std::uint32_t kRetryMs = 1000;
  static constexpr int kThreadPriority = 2;

  GpsPortDevice() = default;
  ~GpsPortDevice() override;
  GpsPortDevice(const GpsPortDevice&) = delete;
  GpsPortDevice& operator=(const GpsPortDevice&) = delete;

  // PositionDevice.
  void Start(PositionListener* listener) override;
  // Stops the worker (a wait for the driver's data event ends at once) and closes the stream.
  int Stop() override;
  int AttachStream(DeviceStream* stream) override;
  void GetName(String& name) override;

  // Maps a fix record of kFixRecordBytes into the record: the UTC time without a date, position,
  // course and speed with their flags (a flag byte other than 1, or a value beyond the receivers'
  // limits, is not valid), the moving state and the status from the driver's state.
  static void MapFixRecord(const std::uint8_t* fix, PositionRecord& record);
  // Sends the mode record (receiver in use, COM port of the receiver), opening the stream when it
  // is closed and closing it in every case; true when the driver took all 8 bytes.
  static bool SendMode(DeviceStream& stream, std::int32_t inUse, std::int32_t port);

  bool HasThread() const { return thread_ != nullptr; }

 private:
  void Step(Thread* thread) override;
  // Another thread asks the worker to stop: a wait for the data event must not hold it.
  void OnStopRequest() override;
  // Opens and arms the stream when needed, waits for the data event and reads one fix.
  bool ReadFix(PositionRecord& record);
  bool Stopping() const;

  PositionListener* listener_ = nullptr;
  DeviceStream* stream_ = nullptr;
  Thread* thread_ = nullptr;
  // Orders the worker's open, arm and close against the stopping thread's disarm.
  CriticalSection streamLock_;
  bool stopRequested_ = false;  // under streamLock_
};
