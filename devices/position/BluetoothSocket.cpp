#include "devices/position/BluetoothSocket.h"

#include <algorithm>
#include <mutex>

#include "platform/Clock.h"

namespace {

// Winsock is started once per program; a device that offers another version than asked for
// gets no Bluetooth connection at all.
std::once_flag gWinsockOnce;
bool gWinsockUsable = false;

}  // namespace

BluetoothSocket::~BluetoothSocket() { Close(); }

bool BluetoothSocket::StartWinsock() {
  std::call_once(gWinsockOnce, [] {
    ce::WSADATA data{};
    if (ce::WSAStartup(kWinsockVersion, &data) != 0) return;
    if (data.wVersion != kWinsockVersion) {
      ce::WSACleanup();
      return;
    }
    gWinsockUsable = true;
  });
  return gWinsockUsable;
}

void BluetoothSocket::CloseHandle() {
  const ce::SOCKET handle = handle_.exchange(ce::INVALID_SOCKET);
  if (handle != ce::INVALID_SOCKET) ce::closesocket(handle);
}

ce::timeval BluetoothSocket::Timeout() const {
  const std::uint32_t ms = timeoutMs_;
  return ce::timeval{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
}

bool BluetoothSocket::Connect() {
  if (!StartWinsock()) return false;
  LockGuard guard(&lock_);
  CloseHandle();
  if (address_ == nullptr) return false;
  const ce::SOCKET handle = ce::socket(ce::AF_BTH, ce::WSA_SOCK_STREAM, ce::BTHPROTO_RFCOMM);
  if (handle == ce::INVALID_SOCKET) return false;
  handle_ = handle;
  // An abort that came while the socket was made must not be lost.
  if (closing_) {
    CloseHandle();
    return false;
  }
  const ce::BOOL on = 1;
  ce::setsockopt(handle, ce::WSA_SOL_SOCKET, ce::SO_DONTLINGER, reinterpret_cast<const char*>(&on), sizeof on);
  if (ce::connect(handle, address_, sizeof(ce::SOCKADDR_BTH)) != 0) {
    CloseHandle();
    return false;
  }
  return true;
}

int BluetoothSocket::WaitReady(ce::SOCKET handle, bool readable) const {
  ce::fd_set set{};
  set.fd_count = 1;
  set.fd_array[0] = handle;
  const ce::timeval timeout = Timeout();
  return ce::select(0, readable ? &set : nullptr, readable ? nullptr : &set, nullptr, &timeout);
}

bool BluetoothSocket::Receive(void* buffer, std::uint32_t size, std::uint32_t& count) {
  count = 0;
  const ce::SOCKET handle = handle_;
  const int ready = WaitReady(handle, true);
  if (ready == ce::SOCKET_ERROR) return false;
  if (ready == 0) {
    // Nothing within the time-out: the caller reads that as a quiet link, not as a failure.
    ce::Sleep(timeoutMs_);
    ce::WSASetLastError(0);
    return false;
  }
  const int n = ce::recv(handle, static_cast<char*>(buffer), static_cast<int>(std::min<std::uint32_t>(size, 1u << 30)), 0);
  if (n == ce::SOCKET_ERROR) return false;
  if (n == 0) {
    // A readable socket without bytes: the receiver closed the connection.
    ce::WSASetLastError(ce::WSAEDISCON);
    return false;
  }
  count = static_cast<std::uint32_t>(n);
  return true;
}

bool BluetoothSocket::Send(const void* buffer, std::uint32_t size, std::uint32_t& count) {
  count = 0;
  const ce::SOCKET handle = handle_;
  const int ready = WaitReady(handle, false);
  if (ready == ce::SOCKET_ERROR) return false;
  if (ready == 0) {
    ce::WSASetLastError(ce::WSAETIMEDOUT);
    return false;
  }
  const int n =
      ce::send(handle, static_cast<const char*>(buffer), static_cast<int>(std::min<std::uint32_t>(size, 1u << 30)), 0);
  if (n == ce::SOCKET_ERROR) return false;
  count = static_cast<std::uint32_t>(n);
  return true;
}

bool BluetoothSocket::SendAll(const void* buffer, std::uint32_t size, std::uint32_t& count) {
  count = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (count < size) {
    std::uint32_t sent = 0;
    if (!Send(bytes + count, size - count, sent)) return false;
    if (sent == 0) break;
    count += sent;
  }
  return true;
}

void BluetoothSocket::Close() {
  LockGuard guard(&lock_);
  closing_ = false;
  CloseHandle();
}

void BluetoothSocket::Abort() {
  // Without the lock: a connect in progress holds it.
  closing_ = true;
  CloseHandle();
}
