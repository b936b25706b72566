// A wave-out device for tests: while it exists every stream opens on it. It keeps what was
// written, sets done bits only when the test says so (or at once with autoFinish), records each
// call, and refuses open, prepare, write, reset or the volume query as often as the test asks.
// One at a time; used on the test's threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WaveOut.h"

namespace ce {

class WaveOutTestDevice {
 public:
  WaveOutTestDevice();
  ~WaveOutTestDevice();
  WaveOutTestDevice(const WaveOutTestDevice&) = delete;
  WaveOutTestDevice& operator=(const WaveOutTestDevice&) = delete;

  static WaveOutTestDevice* Current();

  // Number of the next calls of each kind that fail; -1: every call.
  struct Failures {
    int open = 0;
    int prepare = 0;
    int write = 0;
    int reset = 0;
    int volumeQuery = 0;
  };
  void SetFailures(const Failures& failures);
  // Headers done as soon as they are written.
  void SetAutoFinish(bool on);

  struct Written {
    const WAVEHDR* header;  // for identity only: the program may have freed it
    std::vector<BYTE> bytes;
    WAVEFORMATEX format;
    DWORD_PTR instance;  // the stream's open instance value
    DWORD tick;          // when it was written
    DWORD volume;        // the stream's effective volume then (0 to 0xFFFF)
  };
  // Every header written since construction, in writing order.
  std::vector<Written> WrittenBuffers() const;
  // Marks the oldest written header that is not done yet done; false when there is none.
  bool FinishNext();
  void FinishAll();
  // Headers held by the device (written, not done).
  int Held() const;

  // The calls in order, e.g. "open 22050/16/1 #0", "write 3000", "reset", "close",
  // "device volume 0x0000FFFF", "stream volume 0x12341234", "open failed"; and ClearCalls.
  std::vector<std::string> Calls() const;
  void ClearCalls();
  int OpenStreams() const;
  // The effective volume of the open stream (0 to 0xFFFF), or -1 when none is open.
  int EffectiveVolume() const;

  // For the wave-out calls.
  bool Fail(int Failures::*which);
  void Record(const std::string& call);
  std::unique_ptr<WaveOutBackend> MakeBackend();

 private:
  class Stream;
  mutable std::mutex mutex_;
  Failures failures_;
  bool autoFinish_ = false;
  std::vector<Written> written_;
  std::vector<WAVEHDR*> held_;  // written and not done, oldest first (one stream at a time)
  std::vector<std::string> calls_;
  int openStreams_ = 0;
  int effective_ = -1;
};

}  // namespace ce
