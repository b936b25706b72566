// Stand-in of the device services' RDS-TMC receiver until they are built. It opens when the
// device carries the receiver library, and then hands on what Deliver and Raise are given (on
// any thread, as the receiver's own thread would): data to its listener, events to its sink.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/TmcInput.h"
#include "platform/Types.h"

class TmcInputEvents;

// What the receiver tells its listener (the TMC service).
class TmcReceiverListener {
 public:
  virtual ~TmcReceiverListener() = default;
  // The receiver empties the list afterwards; its records are the listener's.
  virtual void OnReceiverData(TmcRecordList* records) = 0;
};

class RdsTmcReceiver {
 public:
  // The receiver's state while it is open.
  static constexpr std::uint32_t kTuned = 1;

  ~RdsTmcReceiver() { Close(); }

  // True when opened; the listener is kept while it is open.
  bool Open(TmcReceiverListener* listener);
  void Close();
  bool IsOpen();
  std::uint32_t GetState() { return IsOpen() ? kTuned : 0; }
  void SetEventSink(TmcInputEvents* sink);

  // What the radio received; nothing happens while the receiver is closed (the records stay the
  // caller's then).
  void Deliver(TmcRecordList* records);
  void Raise(std::uint32_t event, std::uint32_t param);

 private:
  std::mutex mutex_;
  ce::HMODULE library_ = nullptr;
  TmcReceiverListener* listener_ = nullptr;
  TmcInputEvents* sink_ = nullptr;
};
