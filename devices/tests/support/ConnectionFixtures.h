// Connection entries of the simulated device for the connection settings' tests: phone-book
// entries on the simulated modem with their device configuration and dial parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/PhoneModem.h"
#include "platform/Types.h"

// The device configuration blob of an AT-modem entry as the connection settings read it.
std::vector<ce::BYTE> ConnectionDevCfg(std::uint32_t baud, std::uint32_t flowFlags, const std::string& init);
// A phone-book entry on the modem "Sim Modem", with its device configuration and dial parameters.
void ConnectionBookEntry(const std::u16string& name, const std::string& init, const std::u16string& user,
                         const std::u16string& password, std::uint32_t baud = 115200, std::uint32_t flow = 0x10);
// The simulated device reports the platform id; it carries the cellular core library.
void UseConnectionPlatform(int id);

// A modem without a port that answers every check at once: SIM ready, idle, registered at home.
class ConnectionTestModem : public Modem {
 public:
  explicit ConnectionTestModem(int settleMs) : settle_(settleMs) {}
  int Reset(ResultStatus& r) override { return r.status = resetStatus; }
  int QueryPin(PinResult& r) override {
    r.value = 1;
    return r.status = kModemOk;
  }
  int QueryRegistration(RegistrationResult& r) override {
    r.value = 1;
    return r.status = kModemOk;
  }
  int QueryActivity(ActivityResult& r) override {
    r.value = 0;
    return r.status = kModemOk;
  }
  int QuerySerialNumber(SerialNumberResult& r) override { return r.status = kModemOk; }
  int SendCommand(const char*, int, int, ResultStatus& r) override { return r.status = kModemOk; }
  void InitGprs(const char*, ResultStatus& r) override { r.status = kModemOk; }
  bool UsesSerialPort() override { return false; }
  void SetStream(DeviceStream*) override {}
  void CloseStream() override {}
  void Abort() override {}
  bool Open() override { return true; }
  void Close() override {}
  int GetSettleTime() override { return settle_; }
  int resetStatus = kModemOk;

 private:
  int settle_;
};

