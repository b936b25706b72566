// The byte channel of the GPS receivers, the modem and other serial devices: one port opened by
// number, with a fixed line set-up (9600 8N1, DTR on, RTS off) and short read time-outs, and the
// port controls (event mask and wait, modem status, RTS and DTR) after the reader operations.
#pragma once

#include <cstdint>

#include "foundation/DeviceStreamBase.h"
#include "platform/Serial.h"

class String;

class SerialPort : public DeviceStreamBase {
 public:
  static constexpr std::uint32_t kDefaultBaudRate = 9600;
  // Characters of the device name, without the terminator.
  static constexpr int kMaxNameChars = 15;
  // Time-outs applied at open: a read with nothing to deliver ends after 30 ms.
  static constexpr std::uint32_t kReadTotalConstantMs = 30;
  static constexpr std::uint32_t kWriteTotalMultiplierMs = 1;
  static constexpr std::uint32_t kWriteTotalConstantMs = 100;
  static constexpr std::uint32_t kInQueueBytes = 4098;
  static constexpr std::uint32_t kOutQueueBytes = 1024;
  // The line set-up needs this long before the time-outs are applied.
  static constexpr std::uint32_t kSettleMs = 50;

  // The port "COM<number>:", or "<prefix><number>:" with a non-empty prefix.
  SerialPort(int number, const String& prefix);
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Names the port and resets the line set-up; false and no change while the port is open.
  bool BuildPortName(int number, const String& prefix, std::uint32_t baudRate);

  // Device part: 5 already open, 1 when the port cannot be opened, else 0.
  int Open() override;
  // The system's close result; 3 when not open.
  int Close() override;
  bool IsOpen() override { return handle_ != ce::INVALID_HANDLE_VALUE; }
  // 3 closed, 4 on failure, else 0.
  int IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                std::uint32_t& returned) override;
  void GetName(String& name) override;
  // The baud rate the line is set up with at the next open.
  std::uint32_t GetBaudRate() const { return dcb_.BaudRate; }

  // Reader part: 3 closed, 4 on failure, 2 when nothing arrived within the read time-out, else 0.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override;
  int ArmDataEvent() override { return SetEventMask(ce::EV_RXCHAR); }
  int WaitDataEvent() override {
    std::uint32_t events = 0;
    return WaitEvent(events);
  }
  // Also releases a wait in progress on another thread.
  int DisarmDataEvent() override { return SetEventMask(0); }

  // Writer part: 3 closed, 4 on failure, else 0 with the count written.
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override;

  // The port's own operations.
  void GetDcb(ce::DCB& dcb) const { dcb = dcb_; }
  // Takes effect at the next open.
  void SetLineSettings(const ce::DCB& dcb) { dcb_ = dcb; }
  // 3 closed, else 0.
  int SetEventMask(std::uint32_t mask);
  // 3 closed, 4 on failure, else 0.
  int GetEventMask(std::uint32_t& mask);
  // Waits for a masked event: 3 closed, 6 when the wait fails, else 0 (events 0 when released).
  int WaitEvent(std::uint32_t& events);
  int GetModemStatus(std::uint32_t& status);
  int SetRts(bool on);
  int SetDtr(bool on);

 private:
  int Escape(std::uint32_t function);

  char16_t name_[kMaxNameChars + 1] = {};
  ce::HANDLE handle_ = ce::INVALID_HANDLE_VALUE;
  ce::DCB dcb_{};
};
