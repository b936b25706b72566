// Sends log lines as datagrams (ANSI code page text) to a host on the log port.
#pragma once

#include <cstdint>
#include <memory>

namespace ce {
class DatagramSocket;
}

class UtUdpSender {
 public:
  // A host text that begins with a letter is resolved as a host name (an unknown name leaves the
  // sender without destination); any other is read as a dotted address. Null when no socket can
  // be made.
  static std::unique_ptr<UtUdpSender> Create(const char* host);
  ~UtUdpSender();

  bool Send(const char16_t* line);
  std::uint32_t Address() const { return address_; }
  std::uint16_t Port() const { return port_; }

  // The port of new senders: 514, the system log port. Tests use another (514 needs privileges).
  static std::uint16_t DefaultPort();
  static void SetDefaultPort(std::uint16_t port);

 private:
  UtUdpSender() = default;
  std::unique_ptr<ce::DatagramSocket> socket_;
  std::uint32_t address_ = 0xFFFFFFFFu;
  std::uint16_t port_ = 514;
};
