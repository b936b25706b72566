/*
 * Wraps a device handle whose invalid value doubles as the closed state. Reads of that state guard
 * every operation, so calls on a closed port answer a stream code without reaching the device.
 */
#include "app/frame/ControlPort.h"

#include "foundation/Stream.h"
#include "platform/Serial.h"
#include "platform/Sync.h"

ControlPort::ControlPort(const char* prefix, int number) {
  // Widens character by character, which suits plain ASCII prefixes: "BTU" and 4 give "BTU4:".
  for (const char* c = prefix; *c != 0; ++c) name_.push_back(static_cast<char16_t>(*c));
  for (char c : std::to_string(number)) name_.push_back(static_cast<char16_t>(c));
  name_.push_back(u':');
}

ControlPort::~ControlPort() { Close(); }

int ControlPort::Open() {
  if (IsOpen()) return kStreamAlreadyOpen;
  handle_ = ce::CreateCommFile(name_.c_str(), 0xC0000000u, 0, 3);
  return IsOpen() ? kStreamOk : kStreamOpenFailed;
}

int ControlPort::Close() {
  if (!IsOpen()) return kStreamNotOpen;
  ce::CloseHandle(handle_);
  handle_ = ce::INVALID_HANDLE_VALUE;
  return kStreamOk;
}

int ControlPort::Write(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  // Cleared first, so a closed port or a failed write reports 0 bytes.
  count = 0;
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD written = 0;
  if (!ce::WriteComm(handle_, buffer, length, &written)) return kStreamError;
  count = written;
  return kStreamOk;
}

int ControlPort::IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                           std::uint32_t& returned) {
  returned = 0;
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD got = 0;
  const bool ok = ce::CommDeviceIoControl(handle_, code, in, inSize, out, outSize, &got) != 0;
  // Unlike Write, the byte count is passed on even when the call fails.
  returned = got;
  return ok ? kStreamOk : kStreamError;
}
