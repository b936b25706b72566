// A stream socket of the Bluetooth address family (RFCOMM) to one receiver: connect, receive and
// send with a time-out, and an abort that another thread may call to end a connect or receive in
// progress.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/CriticalSection.h"
#include "platform/Winsock.h"

class BluetoothSocket {
 public:
  static constexpr std::uint32_t kDefaultTimeoutMs = 45000;
  // The Winsock version the sockets are started with.
  static constexpr ce::WORD kWinsockVersion = ce::MAKEWORD(1, 1);

  BluetoothSocket() = default;
  ~BluetoothSocket();
  BluetoothSocket(const BluetoothSocket&) = delete;
  BluetoothSocket& operator=(const BluetoothSocket&) = delete;

  void SetTimeout(std::uint32_t milliseconds) { timeoutMs_ = milliseconds; }
  std::uint32_t GetTimeout() const { return timeoutMs_; }
  // The address to connect to; kept by pointer (the stream owns it).
  void SetAddress(const ce::SOCKADDR_BTH* address) { address_ = address; }

  // Starts Winsock on first use; closes an earlier connection; true when connected.
  bool Connect();
  // Waits at most the time-out for data and receives once. Nothing within the time-out: waits the
  // time-out once more and fails with the Winsock error 0. The peer's orderly close fails with
  // WSAEDISCON.
  bool Receive(void* buffer, std::uint32_t size, std::uint32_t& count);
  // Waits at most the time-out for room and sends once.
  bool Send(const void* buffer, std::uint32_t size, std::uint32_t& count);
  // Sends until everything went out; stops early when a send takes nothing.
  bool SendAll(const void* buffer, std::uint32_t size, std::uint32_t& count);
  void Close();
  // Any thread: ends a connect, receive or send in progress, and the connect being made.
  void Abort();

 private:
  static bool StartWinsock();
  // Closes the handle once, whoever gets to it first.
  void CloseHandle();
  ce::timeval Timeout() const;
  // select for readability or writability within the time-out: its result.
  int WaitReady(ce::SOCKET handle, bool readable) const;

  std::atomic<ce::SOCKET> handle_{ce::INVALID_SOCKET};
  CriticalSection lock_;
  std::atomic<std::uint32_t> timeoutMs_{kDefaultTimeoutMs};
  const ce::SOCKADDR_BTH* address_ = nullptr;
  std::atomic<bool> closing_{false};
};
