// A device port that carries no serial line: the status device BTU0: (asked by DeviceIoControl)
// and the output switch BTU4: (single bytes). Opened by name without a line set-up, so opening
// never waits on the user-interface thread for a line to settle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

class ControlPort {
 public:
  // The device "<prefix><number>:".
  ControlPort(const char* prefix, int number);
  ~ControlPort();
  ControlPort(const ControlPort&) = delete;
  ControlPort& operator=(const ControlPort&) = delete;

  // 0 opened, 5 already open, 1 when the device cannot be opened.
  int Open();
  // 3 when not open, else 0.
  int Close();
  bool IsOpen() const { return handle_ != ce::INVALID_HANDLE_VALUE; }
  // 3 closed, 4 on failure, else 0 with the count written.
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count);
  // 3 closed, 4 on failure, else 0 with the bytes returned.
  int IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                std::uint32_t& returned);
  const std::u16string& GetName() const { return name_; }

 private:
  std::u16string name_;
  ce::HANDLE handle_ = ce::INVALID_HANDLE_VALUE;
};
