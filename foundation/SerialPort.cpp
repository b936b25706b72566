/*
 * Drives a serial port through the platform's comm calls and turns their outcomes into stream
 * status codes. BuildPortName prepares the device name and line settings while the port is closed,
 * and Open applies them, followed by the timeouts and queue sizes. The transfer, event and control
 * methods need an open port and otherwise return kStreamNotOpen. The destructor closes a port that
 * is still open.
 */
#include "foundation/SerialPort.h"

#include <string>

#include "foundation/File.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Sync.h"

SerialPort::SerialPort(int number, const String& prefix) { BuildPortName(number, prefix, kDefaultBaudRate); }

SerialPort::~SerialPort() {
  if (IsOpen()) Close();
}

bool SerialPort::BuildPortName(int number, const String& prefix, std::uint32_t baudRate) {
  // Name and settings take effect only in Open, so they may not change under an open port.
  if (IsOpen()) return false;
  // An empty prefix falls back to "COM", so number 4 gives "COM4:".
  std::u16string name = WideText(prefix);
  if (name.empty()) name = u"COM";
  for (char c : std::to_string(number)) name += static_cast<char16_t>(c);
  name += u':';
  if (name.size() > kMaxNameChars) name.resize(kMaxNameChars);
  name.copy(name_, name.size());
  name_[name.size()] = 0;

  // Starts from zeros, so every setting not named below is off, flow control included.
  dcb_ = ce::DCB{};
  dcb_.DCBlength = sizeof(ce::DCB);
  dcb_.BaudRate = baudRate;
  dcb_.fBinary = 1;
  dcb_.fDtrControl = ce::DTR_CONTROL_ENABLE;
  dcb_.fTXContinueOnXoff = 1;
  // RTS starts low while DTR is raised; SetRts and SetDtr change them on the open port.
  dcb_.fRtsControl = ce::RTS_CONTROL_DISABLE;
  dcb_.ByteSize = 8;
  dcb_.Parity = ce::NOPARITY;
  dcb_.StopBits = ce::ONESTOPBIT;
  return true;
}

int SerialPort::Open() {
  if (IsOpen()) return kStreamAlreadyOpen;
  ce::HANDLE handle = ce::CreateCommFile(name_, ce::GENERIC_READ | ce::GENERIC_WRITE, 0, ce::OPEN_EXISTING);
  if (handle == ce::INVALID_HANDLE_VALUE) return kStreamOpenFailed;
  // Stored only after success, so a failed open leaves the object closed and Open can be tried
  // again.
  handle_ = handle;
  // The set-up calls' results are not checked: a port that refuses a setting still works with its own.
  ce::SetCommState(handle_, &dcb_);
  ce::Sleep(kSettleMs);
  ce::COMMTIMEOUTS timeouts{};
  ce::GetCommTimeouts(handle_, &timeouts);
  // With no interval or per-byte limit, a read ends when the buffer is full or the constant time
  // has passed, whatever length was asked for.
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = kReadTotalConstantMs;
  // The time allowed for a write grows with its length: bytes times the multiplier, plus the
  // constant.
  timeouts.WriteTotalTimeoutMultiplier = kWriteTotalMultiplierMs;
  timeouts.WriteTotalTimeoutConstant = kWriteTotalConstantMs;
  ce::SetCommTimeouts(handle_, &timeouts);
  ce::SetupComm(handle_, kInQueueBytes, kOutQueueBytes);
  ResetInput();
  return kStreamOk;
}

int SerialPort::Close() {
  if (!IsOpen()) return kStreamNotOpen;
  const int result = ce::CloseHandle(handle_);
  handle_ = ce::INVALID_HANDLE_VALUE;
  return result;
}

int SerialPort::IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                          std::uint32_t& returned) {
  returned = 0;
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD got = 0;
  const bool ok = ce::CommDeviceIoControl(handle_, code, in, inSize, out, outSize, &got) != 0;
  returned = got;
  return ok ? kStreamOk : kStreamError;
}

void SerialPort::GetName(String& name) { name = String(name_); }

int SerialPort::Read(void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD got = 0;
  if (!ce::ReadComm(handle_, buffer, length, &got)) return kStreamError;
  // A read that succeeds with no bytes means that the time ran out, which callers can tell from a
  // failure.
  if (got == 0) return kStreamTimeout;
  if (got > length) {
    // A driver that reports more than was asked for is not trusted.
    ce::Sleep(100);
    return kStreamError;
  }
  count = got;
  return kStreamOk;
}

int SerialPort::Write(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD written = 0;
  const bool ok = ce::WriteComm(handle_, buffer, length, &written) != 0;
  if (!ok) return kStreamError;
  // A write cut short by the timeout can still return kStreamOk, so callers must compare the count
  // with the length.
  count = written;
  return kStreamOk;
}

int SerialPort::SetEventMask(std::uint32_t mask) {
  if (!IsOpen()) return kStreamNotOpen;
  ce::SetCommMask(handle_, mask);
  return kStreamOk;
}

int SerialPort::GetEventMask(std::uint32_t& mask) {
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD value = 0;
  if (!ce::GetCommMask(handle_, &value)) return kStreamError;
  // The caller's mask is written only on success.
  mask = value;
  return kStreamOk;
}

int SerialPort::WaitEvent(std::uint32_t& events) {
  events = 0;
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD value = 0;
  // Without an overlapped structure this blocks the calling thread until an event of the current
  // mask occurs. Changing the mask meanwhile also ends the wait, with no event reported, so
  // kStreamOk can come with events 0.
  if (!ce::WaitCommEvent(handle_, &value, nullptr)) return kStreamEventWaitFailed;
  events = value;
  return kStreamOk;
}

int SerialPort::GetModemStatus(std::uint32_t& status) {
  if (!IsOpen()) return kStreamNotOpen;
  ce::DWORD value = 0;
  if (!ce::GetCommModemStatus(handle_, &value)) return kStreamError;
  status = value;
  return kStreamOk;
}

// Passes a line control code to the driver; SetRts and SetDtr are built on it.
int SerialPort::Escape(std::uint32_t function) {
  if (!IsOpen()) return kStreamNotOpen;
  return ce::EscapeCommFunction(handle_, function) ? kStreamOk : kStreamError;
}

int SerialPort::SetRts(bool on) { return Escape(on ? ce::SETRTS : ce::CLRRTS); }
int SerialPort::SetDtr(bool on) { return Escape(on ? ce::SETDTR : ce::CLRDTR); }
