// TCP over IPv4 on the host's sockets: connected stream sockets and a listening socket (the
// latter serves tests and the device's local peers). Addresses and ports are in host order;
// ParseDottedIpv4 and ResolveIpv4 (DatagramSocket.h) turn names into addresses.
//
// A socket is never closed under a thread that uses it: every wait also watches an abort signal,
// so Abort from another thread ends a connect, receive or send in progress at once, and the
// descriptor is closed only when the last owner lets go of the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/DatagramSocket.h"
#include "platform/Types.h"

namespace ce {

enum class SocketWait {
  kReady,
  kTimeout,
  kAborted,
  kError,
};

class StreamSocket {
 public:
  // A new unconnected socket, or null when the system has none left.
  static std::shared_ptr<StreamSocket> Create();
  // The same for another family of stream sockets of the host (the Bluetooth sockets'
  // RFCOMM back end): the host's domain, type and protocol numbers.
  static std::shared_ptr<StreamSocket> Create(int domain, int type, int protocol);
  ~StreamSocket();
  StreamSocket(const StreamSocket&) = delete;
  StreamSocket& operator=(const StreamSocket&) = delete;

  // Connects without blocking the descriptor and waits up to timeoutMs (INFINITE: no limit) for
  // the connection; true when it stands. False on refusal, time-out or Abort.
  bool Connect(std::uint32_t address, std::uint16_t port, DWORD timeoutMs);
  // The same with a host socket address of the socket's family.
  bool ConnectAddress(const void* address, unsigned length, DWORD timeoutMs);
  // Closing never lingers to deliver unsent data.
  bool DisableLinger();

  // Waits until the socket can be read (data or the peer's close) or written. timeoutMs < 0 waits
  // without limit.
  SocketWait WaitReadable(int timeoutMs);
  SocketWait WaitWritable(int timeoutMs);
  // Bytes received, 0 when the peer closed the connection, -1 on error (or after Abort).
  int Receive(void* buffer, std::size_t size);
  // Bytes sent (possibly fewer than size), -1 on error (or after Abort).
  int Send(const void* data, std::size_t size);
  // A zero-time check for an error or urgent condition on the socket.
  bool HasException();
  // Ends every wait in progress and every later call on this socket; safe from any thread.
  void Abort();
  bool IsAborted() const { return aborted_.load(); }

  std::uint16_t LocalPort() const;

 private:
  friend class ListeningSocket;
  StreamSocket(int fd, int abortFd) : fd_(fd), abortFd_(abortFd) {}
  static std::shared_ptr<StreamSocket> Adopt(int fd);
  SocketWait Wait(short events, int timeoutMs);

  int fd_;
  int abortFd_;
  std::atomic<bool> aborted_{false};
};

class ListeningSocket {
 public:
  // Listens on the address and port (port 0: a free port of the system).
  static std::unique_ptr<ListeningSocket> Create(std::uint32_t address, std::uint16_t port, int backlog = 8);
  ~ListeningSocket();
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  std::uint16_t LocalPort() const;
  // The next connection, or null when none arrived within timeoutMs (< 0: no limit).
  std::shared_ptr<StreamSocket> Accept(int timeoutMs);

 private:
  explicit ListeningSocket(int fd) : fd_(fd) {}
  int fd_;
};

constexpr std::uint32_t kLoopbackIpv4 = 0x7F000001u;

}  // namespace ce
