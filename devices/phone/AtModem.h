// The modem that speaks AT commands over a serial port. The port is opened by Reset and closed by
// CloseStream, so that it is free for the data connection in between.
#pragma once

#include <memory>

#include "devices/phone/AtChannel.h"
#include "foundation/PhoneModem.h"

class AtModem : public Modem {
 public:
  static constexpr std::uint32_t kChannelBytes = 2048;
  static constexpr int kGprsInitTimeoutMs = 2000;
  static constexpr int kGprsAttachTimeoutMs = 6000;
  static constexpr int kSettleTimeMs = 4000;

  AtModem();
  ~AtModem() override;

  int Reset(ResultStatus& result) override;
  int QueryPin(PinResult& result) override;
  int QueryRegistration(RegistrationResult& result) override;
  int QueryActivity(ActivityResult& result) override;
  int QuerySerialNumber(SerialNumberResult& result) override;
  int SendCommand(const char* text, int retries, int timeoutMs, ResultStatus& result) override;
  void InitGprs(const char* text, ResultStatus& result) override;
  bool UsesSerialPort() override { return true; }
  void SetStream(DeviceStream* stream) override { stream_ = stream; }
  void CloseStream() override;
  void Abort() override { channel_.Abort(); }
  bool Open() override { return true; }
  void Close() override {}
  int GetSettleTime() override { return kSettleTimeMs; }

 protected:
  virtual void CreateCommands();

 private:
  // Sends through the channel with the stream's writer; status 5 when there is no stream.
  int Send(const AtCommand& command, ResultStatus& result);

  DeviceStream* stream_ = nullptr;
  AtChannel channel_;
  std::unique_ptr<AtCommand> reset_;
  std::unique_ptr<AtCommand> registration_;
  std::unique_ptr<AtCommand> pin_;
  std::unique_ptr<AtCommand> activity_;
};
