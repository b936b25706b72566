// The modem that asks the platform's radio interface layer. It needs no serial port and sends no
// AT commands; Open binds the layer's library and fails where the device has none.
#pragma once

#include "devices/phone/RilSession.h"
#include "foundation/PhoneModem.h"

class RilModem : public Modem {
 public:
  static constexpr int kSettleTimeMs = 5000;

  int Reset(ResultStatus& result) override;
  int QueryPin(PinResult& result) override;
  int QueryRegistration(RegistrationResult& result) override;
  int QueryActivity(ActivityResult& result) override;
  int QuerySerialNumber(SerialNumberResult& result) override;
  int SendCommand(const char* text, int retries, int timeoutMs, ResultStatus& result) override;
  void InitGprs(const char* text, ResultStatus& result) override;
  bool UsesSerialPort() override { return false; }
  void SetStream(DeviceStream*) override {}
  void CloseStream() override {}
  void Abort() override { RilSession::Abort(); }
  bool Open() override { return session_.Bind(handle_); }
  void Close() override;
  int GetSettleTime() override { return kSettleTimeMs; }

 private:
  HRIL handle_ = 0;
  RilSession session_;
};
