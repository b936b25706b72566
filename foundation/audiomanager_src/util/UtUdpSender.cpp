/*
 * Sends log lines as datagrams in the ANSI code page. Create settles address and port once, so a
 * later change of the default port reaches new senders only; Send then converts each line and
 * sends it without its terminator.
 */
#include "foundation/audiomanager_src/util/UtUdpSender.h"

#include <atomic>
#include <string>

#include "platform/DatagramSocket.h"
#include "platform/Text.h"

namespace {
std::atomic<std::uint16_t> gDefaultPort{514};
}  // namespace

std::uint16_t UtUdpSender::DefaultPort() { return gDefaultPort.load(); }
void UtUdpSender::SetDefaultPort(std::uint16_t port) { gDefaultPort.store(port); }

std::unique_ptr<UtUdpSender> UtUdpSender::Create(const char* host) {
  std::unique_ptr<UtUdpSender> sender(new UtUdpSender);
  sender->socket_ = ce::DatagramSocket::Create();
  if (!sender->socket_) return nullptr;
  sender->port_ = DefaultPort();
  if (host) {
    const char first = *host;
    const bool isName = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    if (isName) {
      // A failed lookup still yields a sender, but its Send returns false.
      if (!ce::ResolveIpv4(host, &sender->address_)) sender->address_ = ce::kInvalidIpv4;
    } else {
      sender->address_ = ce::ParseDottedIpv4(host);
    }
  }
  return sender;
}

UtUdpSender::~UtUdpSender() = default;

bool UtUdpSender::Send(const char16_t* line) {
  // Without a destination nothing is sent (rather than a broadcast to 255.255.255.255).
  if (!line || address_ == ce::kInvalidIpv4) return false;
  // With length -1 the count includes the terminator: "abc" needs 4 bytes and 3 are sent.
  const int needed = ce::WideCharToMultiByte(ce::CP_ACP, 0, line, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  std::string text(static_cast<std::size_t>(needed), '\0');
  if (ce::WideCharToMultiByte(ce::CP_ACP, 0, line, -1, text.data(), needed, nullptr, nullptr) <= 0) return false;
  text.resize(static_cast<std::size_t>(needed - 1));  // without the terminator
  return socket_->SendTo(address_, port_, text.data(), text.size());
}
