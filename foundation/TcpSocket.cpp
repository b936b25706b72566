/*
 * Runs one TCP stream whose address, time-out and socket pointer are changed under a lock, while
 * waiting, connecting and transferring happen outside it. SetAddress must succeed before Connect
 * can, since Connect refuses an unresolved address. Each transfer takes its own shared_ptr through
 * CurrentSocket, so a Close on another thread can abort the socket without destroying it under the
 * running call.
 */
#include "foundation/TcpSocket.h"

#include <cstring>

#include "foundation/String.h"
#include "platform/DatagramSocket.h"
#include "platform/Network.h"

TcpSocket::TcpSocket() = default;

TcpSocket::~TcpSocket() { Close(); }

// Socket and time-out are read under one lock, so the caller gets a matching pair; the returned
// shared_ptr keeps the socket alive after the lock is released.
std::shared_ptr<ce::StreamSocket> TcpSocket::CurrentSocket(std::int32_t* timeout) {
  LockGuard guard(&lock_);
  if (timeout != nullptr) *timeout = timeoutMs_;
  return socket_;
}

int TcpSocket::SetAddress(const char* hostName, std::uint16_t port) {
  if (IsOpen()) return kStreamError;
  const char* name = hostName != nullptr ? hostName : "";
  bool dotted = *name != 0;
  for (const char* p = name; *p != 0; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == '.')) dotted = false;
  }
  // The address is found before the lock is taken, so a slow look-up does not hold up other
  // threads using the object.
  std::uint32_t address = kUnresolved;
  if (dotted) {
    address = ce::ParseDottedIpv4(name);
  } else if (*name == 0 || !ce::ResolveIpv4(name, &address)) {
    address = kUnresolved;
  }
  LockGuard guard(&lock_);
  address_ = address;
  // A failed look-up leaves port_ as it was but overwrites address_, so Connect fails until a
  // later SetAddress succeeds.
  if (address == kUnresolved) {
    hostName_[0] = 0;
    return kStreamError;
  }
  port_ = port;
  // Host names are ASCII; other bytes are taken one for one.
  int i = 0;
  for (; i < kMaxHostNameChars && name[i] != 0; ++i) hostName_[i] = static_cast<unsigned char>(name[i]);
  hostName_[i] = 0;
  return kStreamOk;
}

int TcpSocket::Connect(TimerManager* timers, std::int32_t timeoutMs, std::uint32_t connectLimitMs) {
  std::shared_ptr<ce::StreamSocket> socket;
  std::uint32_t address;
  std::uint16_t port;
  {
    LockGuard guard(&lock_);
    if (socket_) {
      socket_->Abort();
      socket_.reset();
    }
    if (address_ == kUnresolved) return kStreamError;
    socket = ce::StreamSocket::Create();
    if (!socket) return kStreamError;
    socket_ = socket;
    address = address_;
    port = port_;
  }
  const bool guarded = timers != nullptr && timeoutMs > 0;
  // The new time-out stays in force for later reads and sends; it does not bound the connect
  // itself.
  if (guarded) SetTimeout(static_cast<std::uint32_t>(timeoutMs));
  socket->DisableLinger();
  // The wait for the connection runs outside the lock; a Close meanwhile aborts it. A guarded
  // connect gives up after the guard time instead of depending on a timer closing the socket.
  ce::DWORD limit = guarded ? kConnectGuardMs : ce::INFINITE;
  // An explicit limit replaces either default: a guarded call with connectLimitMs 5000 waits 5000
  // ms, not 30000.
  if (connectLimitMs > 0) limit = connectLimitMs;
  if (socket->Connect(address, port, limit)) return kStreamOk;
  LockGuard guard(&lock_);
  // Another thread may have closed or reconnected meanwhile; the comparison keeps this failure
  // from dropping a newer socket.
  if (socket_ == socket) socket_.reset();
  return kStreamError;
}

int TcpSocket::Close() {
  std::shared_ptr<ce::StreamSocket> socket;
  {
    LockGuard guard(&lock_);
    socket.swap(socket_);
  }
  // Wakes a call in progress on another thread; the descriptor closes when it lets go.
  if (socket) socket->Abort();
  return 0;
}

bool TcpSocket::IsOpen() {
  std::shared_ptr<ce::StreamSocket> socket = CurrentSocket(nullptr);
  return socket && !socket->HasException();
}

void TcpSocket::GetName(String& name) {
  LockGuard guard(&lock_);
  name = String(hostName_);
}

int TcpSocket::SetTimeout(std::uint32_t milliseconds) {
  LockGuard guard(&lock_);
  timeoutMs_ = static_cast<std::int32_t>(milliseconds);
  return kStreamOk;
}

std::uint32_t TcpSocket::GetTimeout() {
  LockGuard guard(&lock_);
  return static_cast<std::uint32_t>(timeoutMs_);
}

int TcpSocket::Read(void* buffer, std::uint32_t length, std::uint32_t& count) {
  std::int32_t timeout = 0;
  std::shared_ptr<ce::StreamSocket> socket = CurrentSocket(&timeout);
  if (!socket) return kStreamNotOpen;
  // A negative time-out skips the wait, leaving any blocking to Receive.
  if (timeout >= 0) {
    const ce::SocketWait wait = socket->WaitReadable(timeout);
    if (wait == ce::SocketWait::kTimeout) return kStreamTimeout;
    if (wait != ce::SocketWait::kReady) {
      count = 0;
      return kStreamError;
    }
  }
  const int received = socket->Receive(buffer, length);
  if (received <= 0) {
    count = 0;
    return kStreamError;
  }
  count = static_cast<std::uint32_t>(received);
  return kStreamOk;
}

int TcpSocket::Send(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  std::int32_t timeout = 0;
  std::shared_ptr<ce::StreamSocket> socket = CurrentSocket(&timeout);
  if (!socket) return kStreamNotOpen;
  if (length == 0) return kStreamOk;
  const ce::SocketWait wait = socket->WaitWritable(timeout);
  if (wait == ce::SocketWait::kTimeout) return kStreamTimeout;
  if (wait != ce::SocketWait::kReady) return kStreamError;
  const int sent = socket->Send(buffer, length);
  if (sent < 0) return kStreamError;
  count = static_cast<std::uint32_t>(sent);
  return kStreamOk;
}

int TcpSocket::WriteAll(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  if (!CurrentSocket(nullptr)) return kStreamNotOpen;
  if (length == 0) return kStreamOk;
  count = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  // The time-out applies to each Send, so the whole write may take longer. On a failure count
  // keeps what went out before: 1000 of 3000 bytes sent, then a time-out, returns the time-out
  // result with count 1000.
  while (count < length) {
    std::uint32_t sent = 0;
    const int result = Send(bytes + count, length - count, sent);
    if (result != kStreamOk) return result;
    if (sent == 0) break;
    count += sent;
  }
  return kStreamOk;
}
