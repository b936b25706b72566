// Test helper: a one-connection TCP server on 127.0.0.1 (an ephemeral port) whose behaviour the
// test gives as a function running on the server's thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Network.h"

class LoopbackServer {
 public:
  using Handler = std::function<void(ce::StreamSocket& connection)>;

  explicit LoopbackServer(Handler handler, int backlog = 8)
      : listener_(ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0, backlog)) {
    if (!listener_) return;
    port_ = listener_->LocalPort();
    thread_ = std::thread([this, handler] {
      std::shared_ptr<ce::StreamSocket> connection = listener_->Accept(10000);
      if (!connection) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        connection_ = connection;
      }
      handler(*connection);
    });
  }
  ~LoopbackServer() { Stop(); }

  // Ends the handler's waits and joins the thread.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      if (connection_) connection_->Abort();
    }
    if (thread_.joinable()) thread_.join();
  }

  std::uint16_t Port() const { return port_; }
  ce::ListeningSocket* Listener() { return listener_.get(); }

  // Sends every byte (false when the peer went away).
  static bool SendAll(ce::StreamSocket& socket, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      if (socket.WaitWritable(5000) != ce::SocketWait::kReady) return false;
      const int n = socket.Send(bytes.data() + done, bytes.size() - done);
      if (n < 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads up to and including the empty line that ends a request head.
  static std::string ReadHead(ce::StreamSocket& socket) {
    std::string head;
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
      if (socket.WaitReadable(5000) != ce::SocketWait::kReady) break;
      char c = 0;
      if (socket.Receive(&c, 1) != 1) break;
      head += c;
    }
    return head;
  }

  // Blocks until the peer closes the connection (or the server stops).
  static void WaitForClose(ce::StreamSocket& socket) {
    char buffer[256];
    while (socket.WaitReadable(10000) == ce::SocketWait::kReady && socket.Receive(buffer, sizeof buffer) > 0) {
    }
  }

 private:
  std::unique_ptr<ce::ListeningSocket> listener_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  bool stopping_ = false;
  std::shared_ptr<ce::StreamSocket> connection_;
  std::thread thread_;
};
