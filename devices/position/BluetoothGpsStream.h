// The byte stream of a Bluetooth GPS receiver: an RFCOMM connection (channel 1) to the device
// whose address the Bluetooth position equipment stored, read by the NMEA device like a serial
// port.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/CriticalSection.h"
#include "foundation/DeviceStreamBase.h"
#include "platform/Winsock.h"

class BluetoothSocket;

class BluetoothGpsStream : public DeviceStreamBase {
 public:
  // Where the address is stored, below HKEY_CURRENT_USER, and the most bytes read of it.
  static constexpr const char16_t* kSettingsKey = u"Software\\KORVEX\\Velomar\\PosEquipmentConfig";
  static constexpr const char16_t* kAddressValue = u"00000000-SettingsString";
  static constexpr std::uint32_t kMaxAddressBytes = 40;
  static constexpr std::uint32_t kChannel = 1;
  // Open's result for a stored address that is not six hexadecimal numbers.
  static constexpr int kBadAddress = 10;

  BluetoothGpsStream();
  ~BluetoothGpsStream() override;
  BluetoothGpsStream(const BluetoothGpsStream&) = delete;
  BluetoothGpsStream& operator=(const BluetoothGpsStream&) = delete;

  // Connects to the stored address: 0, 4 when already open, when the address is missing or the
  // connection fails, 10 for a malformed address.
  int Open() override;
  int Close() override;
  bool IsOpen() override { return connected_; }
  int IoControl(std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t, std::uint32_t& returned) override {
    returned = 0;
    return kStreamError;
  }
  void GetName(String& name) override;

  // 0 with the bytes received, or with none when nothing came within the time-out; 4 without a
  // connection, on failure and when the receiver closed the connection.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override;
  // Any thread: ends a connect or a receive in progress.
  int Cancel() override;
  int SetTimeout(std::uint32_t milliseconds) override;
  std::uint32_t GetTimeout() override;
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override;

  // The address read from the stored text ("00 1A 7D 10 22 3B ", lowest byte first): true with
  // the six bytes when it has exactly six parts of hexadecimal digits.
  static bool ParseAddress(const char* text, std::uint8_t (&address)[6]);

 private:
  std::atomic<bool> connected_{false};
  BluetoothSocket* socket_ = nullptr;  // owned; changed on the reading thread under lock_
  std::atomic<std::uint32_t> timeoutMs_;
  ce::SOCKADDR_BTH address_{};
  CriticalSection lock_;
};
