/*
 * Wraps an IPv4 UDP socket, taking and giving addresses and ports in host byte order and
 * converting them to network order only at the system calls. The address helpers turn text or a
 * host name into values that Bind and SendTo accept directly. A socket object is made only around
 * an open descriptor, which it closes when destroyed.
 */
#include "platform/DatagramSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace ce {
namespace {

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(address);
  in.sin_port = htons(port);
  return in;
}

}  // namespace

std::uint32_t ParseDottedIpv4(const char* text) {
  in_addr address{};
  if (!text || inet_pton(AF_INET, text, &address) != 1) return kInvalidIpv4;
  return ntohl(address.s_addr);
}

bool ResolveIpv4(const char* hostName, std::uint32_t* address) {
  if (!hostName || !address) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from repeating an address for each type; only the
  // first result is used.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(hostName, nullptr, &hints, &result) != 0 || !result) return false;
  *address = ntohl(reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(result);
  return true;
}

std::unique_ptr<DatagramSocket> DatagramSocket::Create() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return std::unique_ptr<DatagramSocket>(new DatagramSocket(fd));
}

DatagramSocket::~DatagramSocket() { close(fd_); }

bool DatagramSocket::Bind(std::uint32_t address, std::uint16_t port) {
  const sockaddr_in in = MakeAddress(address, port);
  return bind(fd_, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0;
}

// After a Bind to port 0 this gives the port the system picked.
std::uint16_t DatagramSocket::LocalPort() const {
  sockaddr_in in{};
  socklen_t length = sizeof in;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
  return ntohs(in.sin_port);
}

bool DatagramSocket::SendTo(std::uint32_t address, std::uint16_t port, const void* data, std::size_t size) {
  const sockaddr_in in = MakeAddress(address, port);
  return sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&in), sizeof in) ==
         static_cast<ssize_t>(size);
}

// Answers -1 for a timeout as well as an error; 0 is an empty datagram. Bytes beyond size are
// lost.
int DatagramSocket::Receive(void* buffer, std::size_t size, DWORD timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  const int timeout = timeoutMs == INFINITE ? -1 : static_cast<int>(timeoutMs);
  if (poll(&p, 1, timeout) <= 0) return -1;
  const ssize_t n = recv(fd_, buffer, size, 0);
  return n < 0 ? -1 : static_cast<int>(n);
}

}  // namespace ce
