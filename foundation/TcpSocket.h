// The byte channel of the online services: a TCP connection to a host name or dotted IPv4
// address, with reads and sends that wait for readiness at most a time-out.
//
// The socket and the time-out are guarded by the object's lock, so another thread may close or
// reconfigure the channel while a call is in progress; such a close ends the call at once (result
// 4), and the descriptor is released only after the call has let go of it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/CriticalSection.h"
#include "foundation/DeviceStreamBase.h"

namespace ce {
class StreamSocket;
}
class TimerManager;

class TcpSocket : public DeviceStreamBase {
 public:
  // A guarded connect gives up after this long.
  static constexpr std::uint32_t kConnectGuardMs = 30000;
  // Shared by reads and sends; negative waits without limit.
  static constexpr std::int32_t kDefaultTimeoutMs = 45000;
  // Characters of the host name kept for GetName.
  static constexpr int kMaxHostNameChars = 253;
  static constexpr std::uint32_t kUnresolved = 0xFFFFFFFFu;

  TcpSocket();
  ~TcpSocket() override;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // 4 while open. A name of digits and dots is taken as an IPv4 address without a look-up; other
  // names are resolved (first address). 0 when the address is known, else 4 with the name cleared.
  int SetAddress(const char* hostName, std::uint16_t port);
  // Connects to the address: 0 connected, 4 failed. With a timer manager and timeoutMs > 0 the
  // stream's time-out becomes timeoutMs and the connect gives up after kConnectGuardMs. A non-zero
  // connectLimitMs bounds the wait for the connection on its own, with or without timer manager.
  int Connect(TimerManager* timers, std::int32_t timeoutMs, std::uint32_t connectLimitMs = 0);

  // Device part.
  int Open() override { return Connect(nullptr, 0); }
  int Close() override;
  // A socket exists and shows no error condition.
  bool IsOpen() override;
  void GetName(String& name) override;

  // Reader part: 3 without socket, 2 when nothing arrived within the time-out, 4 on error or
  // when the peer closed the connection, else 0 with the bytes received.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override;
  int SetTimeout(std::uint32_t milliseconds) override;
  std::uint32_t GetTimeout() override;

  // Writer part: WriteAll.
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    return WriteAll(buffer, length, count);
  }
  // Sends until every byte is out (0), a send sends nothing (0 with the count so far), or a send
  // fails (its result).
  int WriteAll(const void* buffer, std::uint32_t length, std::uint32_t& count);
  // One send after waiting for room: 3 without socket, 0 for 0 bytes, 2 when no room in time, 4
  // on error, else 0 with the bytes sent.
  int Send(const void* buffer, std::uint32_t length, std::uint32_t& count);

  // The connect guard's expiry: closes the socket.
  void OnGuardTimer() { Close(); }

  std::uint32_t GetAddress() const { return address_; }
  std::uint16_t GetPort() const { return port_; }

 private:
  std::shared_ptr<ce::StreamSocket> CurrentSocket(std::int32_t* timeout);

  CriticalSection lock_;
  std::shared_ptr<ce::StreamSocket> socket_;
  std::uint32_t address_ = kUnresolved;
  std::uint16_t port_ = 0;
  char16_t hostName_[kMaxHostNameChars + 1] = {};
  std::int32_t timeoutMs_ = kDefaultTimeoutMs;
};
