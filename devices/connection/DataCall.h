// The modem side of a data call: the checks before a dial (reset, serial number, PIN, activity,
// registration, GPRS attach, the settle time after the last hang-up) and the hang-up afterwards.
//
// The modem's command channel and the radio interface layer's session serve one caller at a time,
// but the worker prepares and hangs up while the user-interface thread may ask for the serial
// number: one lock serialises the operations. Abort stays outside it, so that it can end a wait.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/CriticalSection.h"
#include "platform/Types.h"

class DeviceStream;
class Modem;
class SerialNumberListener;

class DataCall {
 public:
  // Results of Prepare.
  enum Result : int {
    kReady = 0,
    kSimNotReady = 1,
    kNotRegistered = 2,
    kAborted = 3,
    kPortFailed = 4,
    kNoAnswer = 5,
    kErrorAnswer = 6,
    kResetError = 7,
    kBusy = 8,
    kUnavailable = 9,
    kWriteFailed = 10,
    kLayerFailure = 11,
  };
  static constexpr ce::DWORD kEscapeGuardMs = 1500;
  static constexpr int kHangUpTimeoutMs = 500;

  DataCall();
  ~DataCall();
  DataCall(const DataCall&) = delete;
  DataCall& operator=(const DataCall&) = delete;

  // port may be null (the modem keeps the stream it had, or needs none). gprsOk tells whether
  // the modem attached to GPRS.
  int Prepare(DeviceStream* port, const char* initText, bool& gprsOk);
  void HangUp(DeviceStream* port);
  // True when the serial number listener got the number.
  bool QuerySerialNumber(DeviceStream* port);
  void CloseStream();
  void Abort();
  // The port is about to go away: the modem must not keep it as its stream.
  void ForgetStream(DeviceStream* port);

  void SetSerialNumberListener(SerialNumberListener* listener) { listener_ = listener; }
  void SetModem(Modem* modem);
  Modem* GetModem() const { return modem_; }
  bool IsResetDone() const { return resetDone_ != 0; }
  ce::DWORD GetLastHangUpTick() const { return lastHangUpTick_; }

 private:
  // Under the lock.
  int MapStatus(int status);
  void GiveStream(DeviceStream* port);
  void CloseStreamLocked();

  CriticalSection lock_;
  std::atomic<std::uint32_t> resetDone_{0};
  std::atomic<ce::DWORD> lastHangUpTick_{0};
  ce::HANDLE settle_ = nullptr;
  std::atomic<SerialNumberListener*> listener_{nullptr};
  std::atomic<Modem*> modem_{nullptr};
  DeviceStream* stream_ = nullptr;  // what the modem was last given
};
