// The phone modem: one interface to the device's GSM/GPRS module, whatever the device offers (AT
// commands over a serial port, or the platform's radio interface layer). The connection set-up
// checks the phone through it before each dial; device services implement it.
#pragma once

#include <cstdint>

class DeviceStream;

// Status codes of a modem operation (also the operation's result unless said otherwise).
enum ModemStatus : std::int32_t {
  kModemOk = 0,            // final answer "OK", or success of the radio interface layer
  kModemNoAnswer = 1,      // no final answer in time, or the radio interface layer's error
  kModemAborted = 2,       // the answer was cut off by an abort
  kModemPortFailed = 3,    // the serial port could not be opened
  kModemError = 4,         // "ERROR" / "+CME ERROR:", or not supported, or no access point text
  kModemWriteFailed = 5,   // the command could not be written completely
  kModemOtherOutcome = 6,  // any other outcome of the radio interface layer
};

// The answer record every modem operation fills. Its kind says which question it answers; the
// modem fills a value only for an answer of the record's own kind.
class ResultStatus {
 public:
  enum Kind : std::int32_t { kNone = 0, kRegistration = 1, kPin = 2, kActivity = 3 };

  ResultStatus() = default;
  virtual ~ResultStatus() = default;

  std::int32_t status = kModemNoAnswer;
  std::int32_t kind = kNone;
  std::int32_t value = 0;

 protected:
  ResultStatus(std::int32_t recordKind, std::int32_t initialValue) : kind(recordKind), value(initialValue) {}
};

// Registration state in the codes of the "+CREG" answer: 0 not registered, 1 home, 2 searching,
// 3 denied, 4 unknown, 5 roaming; 255 for any other number.
class RegistrationResult : public ResultStatus {
 public:
  RegistrationResult() : ResultStatus(kRegistration, 0) {}
};

// 1 when the SIM is ready, else 0.
class PinResult : public ResultStatus {
 public:
  PinResult() : ResultStatus(kPin, 0) {}
};

// Phone activity in the codes of the "+CPAS" answer: 0 ready, 1 unavailable, 2 unknown,
// 3 ringing, 4 call in progress, 5 asleep.
class ActivityResult : public ResultStatus {
 public:
  ActivityResult() : ResultStatus(kActivity, 2) {}
};

class SerialNumberResult : public ResultStatus {
 public:
  static constexpr int kTextBytes = 255;
  SerialNumberResult() : ResultStatus(kNone, 0) {}
  char text[kTextBytes] = {};  // at most 254 characters and the terminator
};

class Modem {
 public:
  virtual ~Modem() = default;
  virtual int Reset(ResultStatus& result) = 0;
  virtual int QueryPin(PinResult& result) = 0;
  virtual int QueryRegistration(RegistrationResult& result) = 0;
  virtual int QueryActivity(ActivityResult& result) = 0;
  virtual int QuerySerialNumber(SerialNumberResult& result) = 0;
  // The text carries its own line end. Returns the attempts made (AT) or the status.
  virtual int SendCommand(const char* text, int retries, int timeoutMs, ResultStatus& result) = 0;
  virtual void InitGprs(const char* text, ResultStatus& result) = 0;
  virtual bool UsesSerialPort() = 0;
  virtual void SetStream(DeviceStream* stream) = 0;
  virtual void CloseStream() = 0;
  // May come from another thread: ends the operation in progress.
  virtual void Abort() = 0;
  // False when the modem cannot be used (the RIL one where no radio interface layer is present).
  virtual bool Open() = 0;
  // Called once at shutdown.
  virtual void Close() = 0;
  // Milliseconds that must pass between a hang-up and the next dial.
  virtual int GetSettleTime() = 0;
};
