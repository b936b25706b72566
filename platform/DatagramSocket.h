// UDP datagrams over IPv4 (the device's datagram sockets). Addresses and ports are in host order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Types.h"

namespace ce {

constexpr std::uint32_t kInvalidIpv4 = 0xFFFFFFFFu;

// A dotted IPv4 address ("127.0.0.1"), or kInvalidIpv4 when the text is not one.
std::uint32_t ParseDottedIpv4(const char* text);
// The first IPv4 address of a host name, false when it cannot be resolved.
bool ResolveIpv4(const char* hostName, std::uint32_t* address);

class DatagramSocket {
 public:
  static std::unique_ptr<DatagramSocket> Create();
  ~DatagramSocket();
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;

  // Binds to a local address and port (port 0: any free port).
  bool Bind(std::uint32_t address, std::uint16_t port);
  std::uint16_t LocalPort() const;

  bool SendTo(std::uint32_t address, std::uint16_t port, const void* data, std::size_t size);
  // Bytes of the next datagram (cut to `size`), or -1 when none arrived within timeoutMs.
  int Receive(void* buffer, std::size_t size, DWORD timeoutMs);

 private:
  explicit DatagramSocket(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace ce
