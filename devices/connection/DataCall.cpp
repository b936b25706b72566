/*
 * Talks to the modem before and after a data call. Prepare resets it and runs the checks in order,
 * and HangUp brings it back to command mode, ends the call and notes the time for the next
 * Prepare. The flag resetDone_ says that the modem has been reset on its present stream; closing
 * the stream clears it, so the next operation resets again. A lock covers the operations, while
 * Abort works beside it.
 */
#include "devices/connection/DataCall.h"

#include "foundation/CommSettings.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/PhoneModem.h"
#include "foundation/Stream.h"
#include "platform/Clock.h"
#include "platform/Sync.h"

// A manual-reset event: once Abort sets it, it stays set until Prepare resets it, so an abort
// shortly before the settle wait still cuts that wait short.
DataCall::DataCall() : settle_(ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr)) {}

DataCall::~DataCall() {
  if (settle_ != nullptr) ce::CloseHandle(settle_);
}

void DataCall::SetModem(Modem* modem) {
  LockGuard guard(&lock_);
  modem_ = modem;
  stream_ = nullptr;
}

void DataCall::GiveStream(DeviceStream* port) {
  Modem* modem = modem_;
  if (modem->UsesSerialPort()) {
    modem->SetStream(port);
    stream_ = port;
  }
}

// Only the port last given to the modem is taken back. The stream is closed while the modem still
// has it, then removed.
void DataCall::ForgetStream(DeviceStream* port) {
  LockGuard guard(&lock_);
  Modem* modem = modem_;
  if (port == nullptr || stream_ != port || modem == nullptr) return;
  modem->CloseStream();
  modem->SetStream(nullptr);
  stream_ = nullptr;
  resetDone_ = 0;
}

// More than a translation: a failed write also closes the stream, so the next operation starts
// with a reset. An unlisted status counts as a port failure.
int DataCall::MapStatus(int status) {
  switch (status) {
    case kModemOk:
      return kReady;
    case kModemNoAnswer:
      return kNoAnswer;
    case kModemAborted:
      return kAborted;
    case kModemError:
      return kErrorAnswer;
    case kModemWriteFailed:
      CloseStreamLocked();
      return kWriteFailed;
    case kModemOtherOutcome:
      return kLayerFailure;
    default:
      return kPortFailed;
  }
}

// The first failed check ends the preparation with its code. An error answer is milder: the PIN
// and activity checks are then skipped, and an error from the registration query or a failed GPRS
// attach only clears gprsOk, so a dial-up call remains possible.
int DataCall::Prepare(DeviceStream* port, const char* initText, bool& gprsOk) {
  LockGuard guard(&lock_);
  gprsOk = true;
  Modem* modem = modem_;
  if (modem == nullptr) return kPortFailed;
  if (!resetDone_) {
    ce::ResetEvent(settle_);
    GiveStream(port);
    ResultStatus reset;
    modem->Reset(reset);
    resetDone_ = reset.status == kModemOk ? 1 : 0;
    if (!resetDone_) {
      const int code = MapStatus(reset.status);
      // An error answer to the reset gets its own code, to tell it from an error in a later step.
      return code == kErrorAnswer ? kResetError : code;
    }
  }
  if (SerialNumberListener* listener = listener_) {
    SerialNumberResult number;
    modem->QuerySerialNumber(number);
    if (number.status != kModemOk) return MapStatus(number.status);
    listener->OnSerialNumber(number.text);
  }
  // The PIN query has no answer on platform 7's module.
  if (GetPlatformId() != 7) {
    PinResult pin;
    modem->QueryPin(pin);
    if (pin.status != kModemError) {
      if (pin.status != kModemOk) return MapStatus(pin.status);
      if (pin.value != 1) return kSimNotReady;
    }
  }
  ActivityResult activity;
  modem->QueryActivity(activity);
  if (activity.status != kModemError) {
    if (activity.status != kModemOk) return MapStatus(activity.status);
    if (activity.value == 3 || activity.value == 4) return kBusy;
    if (activity.value == 1 || activity.value == 2 || activity.value == 5) return kUnavailable;
  }
  RegistrationResult registration;
  modem->QueryRegistration(registration);
  if (registration.status == kModemError) {
    gprsOk = false;
  } else if (registration.status != kModemOk) {
    return MapStatus(registration.status);
  } else if (registration.value != 1 && registration.value != 5) {
    gprsOk = false;
    return kNotRegistered;
  }
  if (gprsOk) {
    ResultStatus attach;
    modem->InitGprs(initText, attach);
    gprsOk = attach.status == kModemOk;
  }
  // The module needs its settle time between a hang-up and the next dial; the tick count may
  // have wrapped since the hang-up.
  const ce::DWORD now = ce::GetTickCount();
  const ce::DWORD last = lastHangUpTick_;
  const ce::DWORD elapsed = now >= last ? now - last : (0xFFFFFFFFu - last) + now;
  const int settle = modem->GetSettleTime();
  // With a settle time of 5000 ms and 2000 ms gone since the hang-up, the wait is 3000 ms. Abort
  // can end it early, and the result is kReady all the same.
  if (settle > 0 && elapsed < static_cast<ce::DWORD>(settle)) {
    ce::WaitForSingleObject(settle_, static_cast<ce::DWORD>(settle) - elapsed);
  }
  return kReady;
}

void DataCall::HangUp(DeviceStream* port) {
  LockGuard guard(&lock_);
  Modem* modem = modem_;
  if (port != nullptr && modem != nullptr) {
    bool resetHereFailed = false;
    if (!resetDone_) {
      GiveStream(port);
      ResultStatus reset;
      modem->Reset(reset);
      // Looser than in Prepare: a modem that gave no proper answer still counts as reset here, so
      // that it gets the escape sequence and the ATH. Only a port failure skips them.
      resetDone_ = reset.status != kModemPortFailed ? 1 : 0;
      resetHereFailed = reset.status != kModemOk;
    }
    if (resetDone_) {
      // A modem that did not answer the reset may still be in data mode: the escape sequence
      // between two guard times brings it back to commands.
      if (resetHereFailed) {
        ce::Sleep(kEscapeGuardMs);
        if (StreamWriter* writer = port->GetWriter()) {
          std::uint32_t written = 0;
          writer->Write("+++", 3, written);
        }
        ce::Sleep(kEscapeGuardMs);
      }
      ResultStatus hangUp;
      modem->SendCommand("ATH\r", 1, kHangUpTimeoutMs, hangUp);
    }
  }
  // Noted even when no command could be sent, so the settle time of the next Prepare runs from
  // here.
  lastHangUpTick_ = ce::GetTickCount();
}

// The stream is closed on success and on a failed reset alike. With a null port the modem keeps
// its own stream.
bool DataCall::QuerySerialNumber(DeviceStream* port) {
  LockGuard guard(&lock_);
  SerialNumberListener* listener = listener_;
  Modem* modem = modem_;
  if (listener == nullptr || modem == nullptr) return false;
  if (!resetDone_) {
    if (port != nullptr) GiveStream(port);
    ResultStatus reset;
    modem->Reset(reset);
    if (reset.status != kModemOk) {
      CloseStreamLocked();
      return false;
    }
  }
  SerialNumberResult number;
  modem->QuerySerialNumber(number);
  const bool got = number.status == kModemOk;
  if (got) listener->OnSerialNumber(number.text);
  CloseStreamLocked();
  return got;
}

void DataCall::CloseStream() {
  LockGuard guard(&lock_);
  CloseStreamLocked();
}

void DataCall::CloseStreamLocked() {
  if (Modem* modem = modem_) modem->CloseStream();
  resetDone_ = 0;
}

// Prepare holds the lock during its waits, so taking it here would block until they were over.
void DataCall::Abort() {
  if (Modem* modem = modem_) modem->Abort();
  ce::SetEvent(settle_);
}
